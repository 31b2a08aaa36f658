// The 16-byte identifier of a game in the Windows layout: engine messages,
// queued moves and the live-game list address games by it.
#pragma once

#include <cstdint>
#include <cstring>

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

// True when all sixteen bytes are zero.
inline bool guidIsNull(const GUID& id) {
  static constexpr GUID kNull{};
  return std::memcmp(&id, &kNull, sizeof id) == 0;
}

// Byte-for-byte equality.
inline bool guidsMatch(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
