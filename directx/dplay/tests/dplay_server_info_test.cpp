// The session advertisement: its byte layout, what it leaves out (the
// password), and how adverts from the network are bounded.
#include <gtest/gtest.h>

#include <vector>

#include "ServerInfo.h"

namespace {

using namespace Vexilon;

// Checks the fixed-size record that carries a session's description between host and browser.
// Description builds a sample, ConvertToServerInfo turns it into a ServerInfo and WriteServerInfo
// into bytes; ReadServerInfo and ConvertToAppDesc go the other way. The tests look at the bytes by
// offset, at the full round trip, and at records altered after writing. A change to the layout
// therefore has to be matched by the offsets used here.
constexpr GUID kApplication{0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};
WCHAR kName[] = {'B', 'l', 'i', 't', 'z', 0};
WCHAR kPassword[] = {'s', 'e', 'c', 'r', 'e', 't', 0};

// The address 0x7F000001 and port 2302 go into the instance GUID and reappear at offsets 4 and 8
// of the record. No password is set, so a test that needs one adds it.
DPN_APPLICATION_DESC Description() {
  DPN_APPLICATION_DESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = DPNSESSION_CLIENT_SERVER;
  description.guidInstance = HostInstanceGuid(0x7F000001, 2302);
  description.guidApplication = kApplication;
  description.dwMaxPlayers = 8;
  description.dwCurrentPlayers = 1;
  description.pwszSessionName = kName;
  return description;
}

// Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t WordAt(const std::array<uint8_t, kServerInfoSize>& bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

TEST(ServerInfoTest, FieldsLieBigEndianAtTheirOffsets) {
  const auto bytes = WriteServerInfo(ConvertToServerInfo(Description()));
  EXPECT_EQ(WordAt(bytes, 0), DPNSESSION_CLIENT_SERVER);
  EXPECT_EQ(WordAt(bytes, 4), 0x7F000001u) << "host address";
  // 2302 is 0x08FE, high byte first.
  EXPECT_EQ(bytes[8], 0x08);
  EXPECT_EQ(bytes[9], 0xFE) << "port 2302";
  EXPECT_EQ(WordAt(bytes, 20), 0x11223344u);
  EXPECT_EQ(bytes[35], 0x01);
  EXPECT_EQ(WordAt(bytes, 36), 8u);
  EXPECT_EQ(WordAt(bytes, 40), 1u);
  // Name units take two bytes each from offset 44, high byte first: unit 4, the 'z', has its low
  // byte at 44 + 8 + 1 = 53.
  EXPECT_EQ(bytes[44], 0);
  EXPECT_EQ(bytes[45], 'B');
  EXPECT_EQ(bytes[53], 'z');
  EXPECT_EQ(bytes[55], 0);
}

TEST(ServerInfoTest, PasswordIsNeverAdvertisedOnlyItsFlag) {
  DPN_APPLICATION_DESC description = Description();
  description.pwszPassword = kPassword;
  const auto bytes = WriteServerInfo(ConvertToServerInfo(description));
  EXPECT_EQ(WordAt(bytes, 0), DPNSESSION_CLIENT_SERVER | DPNSESSION_REQUIREPASSWORD);
  // The 64 bytes after the name field must stay zero even with a password set.
  for (size_t at = 172; at < 236; ++at) EXPECT_EQ(bytes[at], 0) << at;

  // A description that claims the flag without a password does not keep it.
  description.pwszPassword = nullptr;
  description.dwFlags |= DPNSESSION_REQUIREPASSWORD;
  EXPECT_EQ(ConvertToServerInfo(description).flags, DPNSESSION_CLIENT_SERVER);
}

TEST(ServerInfoTest, RecordReadsBackAsADescription) {
  DPN_APPLICATION_DESC description = Description();
  uint8_t reserved[40];
  for (uint8_t i = 0; i < sizeof reserved; ++i) reserved[i] = i;
  description.pvApplicationReservedData = reserved;
  description.dwApplicationReservedDataSize = sizeof reserved;
  ServerInfo info = ConvertToServerInfo(description);
  // Bytes 0 to 31 of the 40 are kept, and since each holds its own index, the last one reads 31
  // below.
  EXPECT_EQ(info.appDataSize, kMaxAppData) << "reserved data is cut to 32 bytes";
  info.responseSize = 3;
  info.response = {7, 8, 9};

  const auto bytes = WriteServerInfo(info);
  std::optional<ServerInfo> read = ReadServerInfo(bytes);
  ASSERT_TRUE(read.has_value());
  DPN_APPLICATION_DESC back{};
  ConvertToAppDesc(*read, back);
  EXPECT_EQ(back.dwSize, sizeof(DPN_APPLICATION_DESC));
  EXPECT_EQ(back.dwFlags, DPNSESSION_CLIENT_SERVER);
  EXPECT_EQ(back.guidInstance, description.guidInstance);
  EXPECT_EQ(back.guidApplication, kApplication);
  EXPECT_EQ(back.dwMaxPlayers, 8u);
  EXPECT_EQ(back.dwCurrentPlayers, 1u);
  EXPECT_EQ(CString(back.pwszSessionName), CString("Blitz"));
  EXPECT_EQ(back.pwszPassword, nullptr);
  EXPECT_EQ(back.dwApplicationReservedDataSize, 32u);
  EXPECT_EQ(static_cast<uint8_t*>(back.pvApplicationReservedData)[31], 31);
  EXPECT_EQ(read->responseSize, 3u);
  EXPECT_EQ(read->response[2], 9);
}

TEST(ServerInfoTest, AdvertsFromTheNetworkAreBounded) {
  auto bytes = WriteServerInfo(ConvertToServerInfo(Description()));
  // One byte less or one more than the exact size is refused outright, unlike the oversized fields
  // below, which are cut to fit.
  std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(ReadServerInfo(shorter).has_value());
  std::vector<uint8_t> longer(bytes.begin(), bytes.end());
  longer.push_back(0);
  EXPECT_FALSE(ReadServerInfo(longer).has_value());

  // Sizes above 32 and a name filling its whole field.
  bytes[236] = 0xFF;
  bytes[272] = 0x7F;
  // Fills all 64 units from 44 to 171, leaving no terminator. The reader has to supply one, or
  // GetLength would run past the name.
  for (size_t at = 44; at < 172; at += 2) bytes[at + 1] = 'x';
  std::optional<ServerInfo> read = ReadServerInfo(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->appDataSize, kMaxAppData);
  EXPECT_EQ(read->responseSize, kMaxResponseData);
  EXPECT_EQ(CString(read->sessionName.data()).GetLength(), kMaxSessionNameUnits) << "the name ends inside the record";
}

}  // namespace
