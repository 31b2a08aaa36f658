// A factory registered by a static object, as the DirectX emulation
// registers its classes before main.
#include "com_test_support.h"

namespace win32test {
namespace {

struct StaticRegistration {
  StaticRegistration() {
    Wyndle::CoRegister([](const GUID&) -> Wyndle::IUnknown* { return new CountedObject; }, kStaticallyRegisteredId);
  }
} gRegistration;

}  // namespace
}  // namespace win32test
