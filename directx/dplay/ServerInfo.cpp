/*
 * Converts between a DirectPlay 8 application description and the fixed-size record a host
 * advertises. A host turns its description into a ServerInfo and then into bytes; a browser turns
 * the bytes into a ServerInfo and then into a description that points into it. Writer and reader
 * each keep a running offset and check no bounds themselves, so WriteServerInfo and ReadServerInfo
 * must name the same fields in the same order.
 */
#include "ServerInfo.h"

#include <algorithm>
#include <cstring>

namespace Vexilon {

namespace {

// The fields, in order, fill the record exactly.
static_assert(4 + 16 + 16 + 4 + 4 + 2 * kMaxSessionNameUnits + kPasswordFieldBytes + 4 + kMaxAppData + 4 +
                  kMaxResponseData ==
              kServerInfoSize);

class RecordWriter {
 public:
  explicit RecordWriter(std::array<uint8_t, kServerInfoSize>& bytes) : mBytes(bytes) {}

  // The highest byte goes first on any machine: 0x12345678 is stored as 12 34 56 78.
  void Word32(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) mBytes[mAt++] = static_cast<uint8_t>(value >> shift);
  }
  void Word16(uint16_t value) {
    mBytes[mAt++] = static_cast<uint8_t>(value >> 8);
    mBytes[mAt++] = static_cast<uint8_t>(value);
  }
  void Guid(const GUID& guid) {
    Word32(guid.Data1);
    Word16(guid.Data2);
    Word16(guid.Data3);
    Bytes(guid.Data4, sizeof guid.Data4);
  }
  void Units(const WCHAR* units, size_t count) {
    for (size_t i = 0; i < count; ++i) Word16(units[i]);
  }
  void Bytes(const uint8_t* bytes, size_t count) {
    std::copy_n(bytes, count, mBytes.begin() + static_cast<std::ptrdiff_t>(mAt));
    mAt += count;
  }
  // Nothing is written, so the field is zero only because WriteServerInfo starts from a zeroed
  // array.
  void Zeros(size_t count) { mAt += count; }

 private:
  std::array<uint8_t, kServerInfoSize>& mBytes;
  size_t mAt = 0;
};

// Relies on ReadServerInfo having checked the length before the first read.
class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

  uint32_t Word32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | mBytes[mAt++];
    return value;
  }
  uint16_t Word16() {
    const auto value = static_cast<uint16_t>((mBytes[mAt] << 8) | mBytes[mAt + 1]);
    mAt += 2;
    return value;
  }
  GUID Guid() {
    GUID guid{};
    guid.Data1 = Word32();
    guid.Data2 = Word16();
    guid.Data3 = Word16();
    Bytes(guid.Data4, sizeof guid.Data4);
    return guid;
  }
  void Units(WCHAR* units, size_t count) {
    for (size_t i = 0; i < count; ++i) units[i] = Word16();
  }
  void Bytes(uint8_t* bytes, size_t count) {
    std::copy_n(mBytes.begin() + static_cast<std::ptrdiff_t>(mAt), count, bytes);
    mAt += count;
  }
  void Skip(size_t count) { mAt += count; }

 private:
  std::span<const uint8_t> mBytes;
  size_t mAt = 0;
};

// Reads at most the given number of units, so the text needs no terminator within them; null
// counts as empty. With a limit of 1 it simply tests whether there is any text.
size_t UnitsBefore(const WCHAR* text, size_t most) {
  size_t count = 0;
  while (text != nullptr && count < most && text[count] != 0) ++count;
  return count;
}

}  // namespace

GUID HostInstanceGuid(uint32_t address, uint16_t port) {
  GUID guid{};
  guid.Data1 = address;
  guid.Data2 = port;
  return guid;
}

ServerInfo ConvertToServerInfo(const DPN_APPLICATION_DESC& description) {
  ServerInfo info;
  // The flag is cleared, then set again only for a non-empty password, so the advert follows the
  // password itself and not the caller's flag.
  info.flags = description.dwFlags & ~DPNSESSION_REQUIREPASSWORD;
  if (UnitsBefore(description.pwszPassword, 1) > 0) info.flags |= DPNSESSION_REQUIREPASSWORD;
  info.instance = description.guidInstance;
  info.application = description.guidApplication;
  info.maxPlayers = description.dwMaxPlayers;
  info.currentPlayers = description.dwCurrentPlayers;
  // A name of 70 units is cut to 64; the 65th unit of the array stays 0 and ends it.
  const size_t nameUnits = UnitsBefore(description.pwszSessionName, kMaxSessionNameUnits);
  if (nameUnits > 0) std::copy_n(description.pwszSessionName, nameUnits, info.sessionName.begin());
  if (description.pvApplicationReservedData != nullptr) {
    info.appDataSize = std::min(description.dwApplicationReservedDataSize, kMaxAppData);
    std::memcpy(info.appData.data(), description.pvApplicationReservedData, info.appDataSize);
  }
  return info;
}

// The description borrows the name and data of the record, so the record must outlive it.
void ConvertToAppDesc(ServerInfo& info, DPN_APPLICATION_DESC& description) {
  description = {};
  description.dwSize = sizeof(DPN_APPLICATION_DESC);
  description.dwFlags = info.flags;
  description.guidInstance = info.instance;
  description.guidApplication = info.application;
  description.dwMaxPlayers = info.maxPlayers;
  description.dwCurrentPlayers = info.currentPlayers;
  description.pwszSessionName = info.sessionName.data();
  description.pvApplicationReservedData = info.appDataSize > 0 ? info.appData.data() : nullptr;
  description.dwApplicationReservedDataSize = info.appDataSize;
}

std::array<uint8_t, kServerInfoSize> WriteServerInfo(const ServerInfo& info) {
  std::array<uint8_t, kServerInfoSize> bytes{};
  RecordWriter writer(bytes);
  writer.Word32(info.flags);
  writer.Guid(info.instance);
  writer.Guid(info.application);
  writer.Word32(info.maxPlayers);
  writer.Word32(info.currentPlayers);
  writer.Units(info.sessionName.data(), kMaxSessionNameUnits);
  writer.Zeros(kPasswordFieldBytes);
  writer.Word32(std::min(info.appDataSize, kMaxAppData));
  // All 32 bytes go out whatever the size says, which keeps the later fields at their fixed
  // offsets.
  writer.Bytes(info.appData.data(), kMaxAppData);
  writer.Word32(std::min(info.responseSize, kMaxResponseData));
  writer.Bytes(info.response.data(), kMaxResponseData);
  return bytes;
}

std::optional<ServerInfo> ReadServerInfo(std::span<const uint8_t> bytes) {
  if (bytes.size() != kServerInfoSize) return std::nullopt;
  ServerInfo info;
  RecordReader reader(bytes);
  info.flags = reader.Word32();
  info.instance = reader.Guid();
  info.application = reader.Guid();
  info.maxPlayers = reader.Word32();
  info.currentPlayers = reader.Word32();
  reader.Units(info.sessionName.data(), kMaxSessionNameUnits);
  reader.Skip(kPasswordFieldBytes);
  // A stored size of 500 becomes 32, so users of the size stay inside the array; the whole field
  // is read either way.
  info.appDataSize = std::min(reader.Word32(), kMaxAppData);
  reader.Bytes(info.appData.data(), kMaxAppData);
  info.responseSize = std::min(reader.Word32(), kMaxResponseData);
  reader.Bytes(info.response.data(), kMaxResponseData);
  return info;
}

}  // namespace Vexilon
