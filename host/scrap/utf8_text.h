// UTF-8 text from outside (the desktop's clipboard) made well-formed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scraphost {

// The bytes without those that begin no well-formed UTF-8 sequence (shortest
// form, no surrogate, at most U+10FFFF); well-formed text comes back as it was.
std::vector<std::uint8_t> WellFormedUtf8(const std::uint8_t* bytes, std::size_t size);

}  // namespace scraphost
