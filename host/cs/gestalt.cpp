// Gestalt's system facts.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "CoreServices.h"

namespace {

// The array of five is four characters and the closing null. The first character goes into the
// highest byte, so "sysv" gives 0x73797376; constexpr lets the result serve as a case label.
constexpr OSType FourCC(const char (&code)[5]) {
  return static_cast<OSType>(code[0]) << 24 | static_cast<OSType>(code[1]) << 16 |
         static_cast<OSType>(code[2]) << 8 | static_cast<OSType>(code[3]);
}

constexpr std::int32_t kSystemVersion = 0x1049;         // 10.4.9, the last of 10.4 in Gestalt's digits
constexpr std::int32_t kQuickTimeVersion = 0x07600000;  // 7.6
constexpr std::int32_t kMenuManagerPresentAndAqua = 0x3;

// The processor's clock in hertz, from the first "cpu MHz" line of the
// kernel's processor list; 0 when there is none.
std::uint64_t ProcessorHertz() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (line.rfind("cpu MHz", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return 0;
    try {
      // The text after the colon is in megahertz: 2400.000 becomes 2,400,000,000. Text that is no
      // number makes stod throw, which ends as 0.
      return static_cast<std::uint64_t>(std::stod(line.substr(colon + 1)) * 1e6);
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf answers -1 on failure, so both values are checked before they become unsigned, and the
  // product is formed in 64 bits.
  return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

}  // namespace

OSErr Gestalt(OSType selector, std::int32_t* response) {
  if (response == nullptr) return -50;
  switch (selector) {
    case FourCC("sysv"):
      *response = kSystemVersion;
      return 0;
    case FourCC("bbox"):  // not in Classic
      *response = 0;
      return 0;
    case FourCC("menu"):
      *response = kMenuManagerPresentAndAqua;
      return 0;
    case FourCC("qtim"):
      *response = kQuickTimeVersion;
      return 0;
    case FourCC("pclk"): {
      // Capped to 32 bits, then stored bit for bit in the signed response: 2,400,000,000 Hz reads
      // as -1,894,967,296 until the caller takes it as unsigned. An unknown clock gives 0, still
      // with success.
      const std::uint64_t hertz = std::min<std::uint64_t>(ProcessorHertz(), std::numeric_limits<std::uint32_t>::max());
      *response = static_cast<std::int32_t>(static_cast<std::uint32_t>(hertz));
      return 0;
    }
    // Capped at the signed maximum, so a machine with 8 GB answers 2,147,483,647 and not a wrapped
    // value.
    case FourCC("ram "):
      *response = static_cast<std::int32_t>(
          std::min<std::uint64_t>(PhysicalMemoryBytes(), std::numeric_limits<std::int32_t>::max()));
      return 0;
    default:
      // The response keeps what the caller had in it.
      return gestaltUndefSelectorErr;
  }
}
