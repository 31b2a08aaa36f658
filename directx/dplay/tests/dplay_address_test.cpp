// DirectPlay 8 addresses through their COM face: components by name and by
// index, replacement of a component, buffers that are too small, and
// duplicates.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "DirectPlayAddress.h"
#include "DirectPlayIdentifiers.h"

namespace {

// Exercises a single address object through its interface pointer, checking the return codes and
// also what is written to the caller's buffers. SetUp makes a fresh address for each test and
// TearDown releases it; AddPort, AddHost and PortOf wrap the usual calls. Lengths work both ways:
// they go in as capacity and come back as the size needed. Names are counted in WCHAR units with
// their terminator, data in bytes. Buffers are often filled with a marker first, so that an
// unwanted write shows.
constexpr WCHAR kHostText[] = {'1', '2', '7', '.', '0', '.', '0', '.', '1', 0};
constexpr GUID kProvider{0xEBFE7BA0, 0x628D, 0x11D2, {0xAE, 0x0F, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};

class AddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Wyndle::IUnknown* object = Vexilon::MakeDirectPlay8Address(IID_IDirectPlay8Address);
    // Takes the reference that TearDown gives back.
    object->AddRef();
    // A plain cast, because QueryInterface on this object reports not implemented and could not
    // supply the pointer.
    mAddress = static_cast<IDirectPlay8Address*>(object);
  }
  void TearDown() override { mAddress->Release(); }

  void AddPort(DWORD port) {
    ASSERT_EQ(mAddress->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD), S_OK);
  }
  void AddHost() {
    // sizeof takes in the terminator, so the stored string is 10 units long and comes back with
    // it.
    ASSERT_EQ(mAddress->AddComponent(DPNA_KEY_HOSTNAME, kHostText, sizeof kHostText, DPNA_DATATYPE_STRING), S_OK);
  }
  // Takes the address as a parameter so that a duplicate can be read as well. A function that
  // returns a value cannot use ASSERT, so a failed lookup is reported and yields 0.
  DWORD PortOf(IDirectPlay8Address* address) {
    DWORD port = 0, size = sizeof port, type = 0;
    EXPECT_EQ(address->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type), S_OK);
    EXPECT_EQ(type, DPNA_DATATYPE_DWORD);
    return port;
  }

  IDirectPlay8Address* mAddress = nullptr;
};

TEST_F(AddressTest, ComponentsAreFoundByNameAndByIndexInTheOrderAdded) {
  AddPort(2302);
  AddHost();
  DWORD count = 0;
  ASSERT_EQ(mAddress->GetNumComponents(&count), S_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(PortOf(mAddress), 2302u);

  std::array<WCHAR, 16> name{};
  std::array<WCHAR, 16> host{};
  DWORD nameLength = name.size(), size = sizeof host, type = 0;
  ASSERT_EQ(mAddress->GetComponentByIndex(1, name.data(), &nameLength, host.data(), &size, &type), S_OK);
  // Eight letters of the key and its terminator.
  EXPECT_EQ(nameLength, 9u);
  EXPECT_EQ(std::memcmp(name.data(), DPNA_KEY_HOSTNAME, sizeof DPNA_KEY_HOSTNAME), 0);
  EXPECT_EQ(size, sizeof kHostText);
  EXPECT_EQ(type, DPNA_DATATYPE_STRING);
  EXPECT_EQ(std::memcmp(host.data(), kHostText, sizeof kHostText), 0);

  const WCHAR missing[] = {'d', 'e', 'v', 'i', 'c', 'e', 0};
  DWORD ignored = 0;
  EXPECT_EQ(mAddress->GetComponentByName(missing, nullptr, &size, &ignored), DPNERR_DOESNOTEXIST);
}

TEST_F(AddressTest, PortAddedTwiceIsKeptOnceLastInTheListWithTheNewValue) {
  AddPort(2302);
  AddHost();
  // The old port is removed and the new one appended, so the order changes from port, host to
  // host, port, and index 1 is now the port.
  AddPort(47624);
  DWORD count = 0;
  mAddress->GetNumComponents(&count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(PortOf(mAddress), 47624u);
  std::array<WCHAR, 8> name{};
  DWORD nameLength = name.size(), port = 0, size = sizeof port, type = 0;
  ASSERT_EQ(mAddress->GetComponentByIndex(1, name.data(), &nameLength, &port, &size, &type), S_OK);
  EXPECT_EQ(std::memcmp(name.data(), DPNA_KEY_PORT, sizeof DPNA_KEY_PORT), 0);
}

TEST_F(AddressTest, SmallDataBufferReportsSizeAndTypeAndCopiesNothing) {
  AddHost();
  // Four units where the text needs ten. The marker in host[0] shows that not even a part is
  // copied.
  std::array<WCHAR, 4> host{0x7777, 0x7777, 0x7777, 0x7777};
  DWORD size = sizeof host, type = 0;
  EXPECT_EQ(mAddress->GetComponentByName(DPNA_KEY_HOSTNAME, host.data(), &size, &type), DPNERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, sizeof kHostText);
  EXPECT_EQ(type, DPNA_DATATYPE_STRING);
  EXPECT_EQ(host[0], 0x7777);
  // The usual way to ask for the size: no buffer and a capacity of 0. It too answers with the
  // too-small code, so callers must not take that for a failure.
  size = 0;
  EXPECT_EQ(mAddress->GetComponentByName(DPNA_KEY_HOSTNAME, nullptr, &size, &type), DPNERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, sizeof kHostText);
}

TEST_F(AddressTest, ComponentByIndexNameBuffers) {
  AddPort(2302);
  DWORD port = 0, size = sizeof port, type = 0;

  // One past the end: no such component, and the empty name's length.
  std::array<WCHAR, 8> name{};
  DWORD nameLength = name.size();
  EXPECT_EQ(mAddress->GetComponentByIndex(1, name.data(), &nameLength, &port, &size, &type), DPNERR_DOESNOTEXIST);
  EXPECT_EQ(nameLength, 1u);

  // No name buffer and no length: the buffer is too small.
  nameLength = 0;
  // The name buffer is judged before the index: there is no component 1, yet the answer is that
  // the buffer is too small.
  EXPECT_EQ(mAddress->GetComponentByIndex(1, nullptr, &nameLength, &port, &size, &type), DPNERR_BUFFERTOOSMALL);
  nameLength = 0;
  EXPECT_EQ(mAddress->GetComponentByIndex(0, nullptr, &nameLength, &port, &size, &type), DPNERR_BUFFERTOOSMALL);
  // The four letters of the key and its terminator.
  EXPECT_EQ(nameLength, 5u);

  // A name that does not fit is cut without terminator and reported as
  // too small, with the length it needs.
  std::array<WCHAR, 4> shortName{0x7777, 0x7777, 0x7777, 0x7777};
  // One less than the array holds, so the last unit must keep its marker while the first three
  // receive the start of the name.
  nameLength = 3;
  EXPECT_EQ(mAddress->GetComponentByIndex(0, shortName.data(), &nameLength, &port, &size, &type),
            DPNERR_BUFFERTOOSMALL);
  EXPECT_EQ(nameLength, 5u);
  EXPECT_EQ(shortName[2], 'r');
  EXPECT_EQ(shortName[3], 0x7777);
}

TEST_F(AddressTest, DuplicateCopiesComponentsButNotTheServiceProvider) {
  ASSERT_EQ(mAddress->SetSP(&kProvider), S_OK);
  AddHost();
  AddPort(2302);
  IDirectPlay8Address* copy = nullptr;
  ASSERT_EQ(mAddress->Duplicate(&copy), S_OK);
  ASSERT_NE(copy, nullptr);
  // Starts out as a real provider, so GUID_NULL can only appear if GetSP writes it.
  GUID provider = kProvider;
  copy->GetSP(&provider);
  EXPECT_EQ(provider, GUID_NULL);
  DWORD count = 0;
  copy->GetNumComponents(&count);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(PortOf(copy), 2302u);
  // The copy owns its data.
  AddPort(1);
  EXPECT_EQ(PortOf(copy), 2302u);
  // Duplicate hands over one reference, so this single Release brings the count to 0.
  EXPECT_EQ(copy->Release(), 0u);

  ASSERT_EQ(mAddress->Clear(), S_OK);
  mAddress->GetSP(&provider);
  EXPECT_EQ(provider, GUID_NULL);
  mAddress->GetNumComponents(&count);
  EXPECT_EQ(count, 0u);
}

TEST_F(AddressTest, UnimplementedMethodsWriteNothing) {
  // The length, the text and the pointer below start with known values, so that any write by these
  // methods is noticed, even one made along with the right return code.
  DWORD length = 7;
  std::array<char, 8> url{'x'};
  EXPECT_EQ(mAddress->GetURLA(url.data(), &length), Vexilon::kResultNotImplemented);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(url[0], 'x');
  void* other = &length;
  EXPECT_EQ(mAddress->QueryInterface(IID_IDirectPlay8Address, &other), Vexilon::kResultNotImplemented);
  EXPECT_EQ(other, &length);
  EXPECT_EQ(mAddress->BuildFromURLA(url.data()), Vexilon::kResultNotImplemented);
  EXPECT_EQ(mAddress->SetEqual(mAddress), Vexilon::kResultNotImplemented);
}

}  // namespace
