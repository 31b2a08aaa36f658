// COM objects of the tests and a factory registered before main.
#pragma once

#include "WinCOM.h"

namespace win32test {

// Counts its live instances.
class CountedObject : public Wyndle::IUnknown {
 public:
  CountedObject() { ++sLive; }
  ~CountedObject() override { --sLive; }
  static inline int sLive = 0;
};

constexpr GUID kStaticallyRegisteredId = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

}  // namespace win32test
