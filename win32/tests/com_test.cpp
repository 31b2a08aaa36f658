/*
 * Checks the COM emulation through its public calls: reference counts, factory registration and
 * lookup, GUID order and new GUIDs. A factory is registered under an interface identifier and
 * CoCreateInstance runs the one it finds there, while CountedObject::sLive shows whether an object
 * was left alive. The factory map is shared by the whole program, so the static registration made
 * before main is visible to these tests.
 */
#include <gtest/gtest.h>

#include "com_test_support.h"

namespace win32test {
namespace {

// Identifiers alike except in the last byte, so a lookup that compared less than the whole GUID
// would find the wrong factory.
GUID Guid(std::uint8_t last) { return GUID{0xA0000001, 2, 3, {4, 5, 6, 7, 8, 9, 10, last}}; }

Wyndle::IUnknown* MakeCounted(const GUID&) { return new CountedObject; }
Wyndle::IUnknown* MakeNothing(const GUID&) { return nullptr; }
Wyndle::IUnknown* MakeSecond(const GUID&) {
  ADD_FAILURE() << "the second registration was used";
  return nullptr;
}

TEST(Win32ComTest, ReferenceCountStartsAtZeroAndTheLastReleaseDeletes) {
  auto* object = new CountedObject;
  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(CountedObject::sLive, 1);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(CountedObject::sLive, 0);
}

TEST(Win32ComTest, BaseAnswersNoInterface) {
  CountedObject object;
  void* answer = &object;
  EXPECT_EQ(object.QueryInterface(Guid(1), &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(E_NOINTERFACE, static_cast<HRESULT>(0x80000004));
}

TEST(Win32ComTest, FactoryRegisteredBeforeMainMakesItsObject) {
  ASSERT_NE(Wyndle::gCreateMap, nullptr);
  void* made = nullptr;
  EXPECT_EQ(CoCreateInstance(Guid(0), nullptr, 1, kStaticallyRegisteredId, &made), S_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CountedObject::sLive, 1);
  // The object arrives with a count of zero, so this pair takes it to 1 and back to 0, which
  // deletes it.
  static_cast<Wyndle::IUnknown*>(made)->AddRef();
  static_cast<Wyndle::IUnknown*>(made)->Release();
  EXPECT_EQ(CountedObject::sLive, 0);
}

TEST(Win32ComTest, LookupsByInterfaceIdentifier) {
  Wyndle::CoRegister(MakeCounted, Guid(0x10));
  Wyndle::CoRegister(MakeSecond, Guid(0x10));  // the first registration stays
  Wyndle::CoRegister(MakeNothing, Guid(0x11));  // differs in the last byte only
  Wyndle::CoRegister(nullptr, Guid(0x12));
  // Non-null before each call that ends in E_NOINTERFACE, so the null checks prove that the call
  // cleared it.
  void* made = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(Guid(0x99), nullptr, 0, Guid(0x10), &made), S_OK);
  ASSERT_NE(made, nullptr);
  static_cast<Wyndle::IUnknown*>(made)->AddRef();
  static_cast<Wyndle::IUnknown*>(made)->Release();
  made = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(Guid(0), nullptr, 0, Guid(0x11), &made), E_NOINTERFACE);
  EXPECT_EQ(made, nullptr);
  made = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(Guid(0), nullptr, 0, Guid(0x12), &made), E_NOINTERFACE);
  EXPECT_EQ(made, nullptr);
  made = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(Guid(0), nullptr, 0, Guid(0x13), &made), E_NOINTERFACE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(CoCreateInstance(Guid(0), nullptr, 0, Guid(0x10), nullptr), E_POINTER);
  EXPECT_EQ(CountedObject::sLive, 0);
}

TEST(Win32ComTest, GuidOrderIsFieldByFieldUnsigned) {
  // The first field decides although the later fields of low are larger. Compared as signed,
  // 0x80000000 would be negative and the order would turn round, as it would for the last bytes
  // 0x7F and 0x80 below.
  const GUID low{0x00000001, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  const GUID high{0x80000000, 0, 0, {}};
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);
  EXPECT_TRUE(Guid(0x7F) < Guid(0x80));
  EXPECT_FALSE(Guid(0x80) == Guid(0x81));
  EXPECT_TRUE(Guid(0x80) == Guid(0x80));
}

TEST(Win32ComTest, NewGuidsAreRandomVersion4Identifiers) {
  GUID first{}, second{};
  EXPECT_EQ(CoCreateGuid(&first), S_OK);
  EXPECT_EQ(CoCreateGuid(&second), S_OK);
  EXPECT_FALSE(first == second);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&first);
  // Read in storage order: the high four bits of byte 6 hold the version, 4, and the top two bits
  // of byte 8 the variant, binary 10.
  EXPECT_EQ(bytes[6] >> 4, 4);
  EXPECT_EQ(bytes[8] >> 6, 2);
  EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

}  // namespace
}  // namespace win32test
