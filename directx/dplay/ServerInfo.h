// The session advertisement a DirectPlay host publishes through the
// network service and browsers read back: 308 bytes, big-endian, field by
// field:
//
//   offset  size  field
//   0       4     session flags (those of the application description)
//   4       16    instance GUID: host IPv4 address (4), host port (2), zero
//   20      16    application GUID
//   36      4     maximum players
//   40      4     current players
//   44      128   session name, up to 64 UTF-16 units, zero-filled
//   172     64    password: always zero; the flag 0x80 says one is needed
//   236     4     application reserved data size, at most 32
//   240     32    application reserved data
//   272     4     enumeration response size, at most 32
//   276     32    enumeration response data
//
// A GUID is written as its 32-bit, two 16-bit words, then its 8 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "DirectPlay8.h"

namespace Vexilon {

inline constexpr size_t kServerInfoSize = 308;
inline constexpr uint32_t kMaxAppData = 32;
inline constexpr uint32_t kMaxResponseData = 32;
inline constexpr size_t kMaxSessionNameUnits = 64;
inline constexpr size_t kPasswordFieldBytes = 64;

// The advertisement in memory; each string keeps one unit more than its
// field, always 0, so that it ends inside the record.
struct ServerInfo {
  uint32_t flags = 0;
  GUID instance{};
  GUID application{};
  uint32_t maxPlayers = 0;
  uint32_t currentPlayers = 0;
  std::array<WCHAR, kMaxSessionNameUnits + 1> sessionName{};
  uint32_t appDataSize = 0;
  std::array<uint8_t, kMaxAppData> appData{};
  uint32_t responseSize = 0;
  std::array<uint8_t, kMaxResponseData> response{};
};

// The record of a description: the password itself is never advertised,
// only DPNSESSION_REQUIREPASSWORD when the description has one.
ServerInfo ConvertToServerInfo(const DPN_APPLICATION_DESC& description);
// A description pointing into the record (no password, no reserved data).
void ConvertToAppDesc(ServerInfo& info, DPN_APPLICATION_DESC& description);

std::array<uint8_t, kServerInfoSize> WriteServerInfo(const ServerInfo& info);
// Null unless the bytes are exactly one record; sizes above 32 are taken as
// 32.
std::optional<ServerInfo> ReadServerInfo(std::span<const uint8_t> bytes);

// The instance GUID a host advertises: its IPv4 address and port.
GUID HostInstanceGuid(uint32_t address, uint16_t port);

}  // namespace Vexilon
