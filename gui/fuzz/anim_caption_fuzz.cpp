// libFuzzer target: the animated button's caption and the item names made
// from its pattern. Whatever the caption says, the pattern stays within its
// 31 characters, every name fits an archive item name, a pattern is never
// read as a format (names are built from its characters and one number),
// and the rate and count give a usable interval and frame count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "anim_button.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Every character of the name that is not a digit comes from the pattern
// or the suffix.
bool madeFrom(const std::string& name, std::string_view pattern, std::string_view suffix) {
  for (char c : name) {
    if ((c < '0' || c > '9') && pattern.find(c) == std::string_view::npos && suffix.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view caption(reinterpret_cast<const char*>(data), size);
  const AbCaption parsed = abParseCaption(caption);
  Require(parsed.pattern.size() < kAbPatternSize);
  const UINT interval = abFrameInterval(parsed.frameRate);
  Require(interval >= 1 && interval <= 1000);
  const int frames = abShownFrames(parsed.frameCount);
  Require(frames >= 1 && frames <= kAbCacheFrames);
  for (int frame = 0; frame < frames; ++frame) {
    const std::string name = abFrameItemName(parsed.pattern, frame);
    Require(name.size() < kDatItemNameSize);
    Require(madeFrom(name, parsed.pattern, ""));
  }
  for (std::string_view suffix : {"_off.bmp", "_mask.bmp", "_click.bmp"}) {
    const std::string name = abStateItemName(parsed.pattern, suffix);
    Require(name.size() < kAbPatternSize + suffix.size() && madeFrom(name, parsed.pattern, suffix));
  }
  return 0;
}
