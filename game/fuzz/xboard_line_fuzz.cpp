// One engine line, as the pipe delivers it (NUL-terminated), read by the
// xboard driver; every record and text handed out is read back whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "xboard.h"

namespace {

// Since this is volatile, each store into it must really happen, which keeps the strlen calls
// behind the sum and has every text read to its NUL.
volatile std::size_t gSink;

void Touch(const WB_ENGINEID*, const WB_MOVE* move, const WB_THINKING* thinking, const WB_STAT* stat,
           const char* text, int) {
  std::size_t sum = std::strlen(text);
  if (move != nullptr) sum += static_cast<std::size_t>(move->promotion);
  if (thinking != nullptr) sum += std::strlen(thinking->plyText) + std::strlen(thinking->variation);
  if (stat != nullptr) sum += std::strlen(stat->unused) + std::strlen(stat->currentMove);
  gSink = sum;
}

// Gives 1 only for a text of more than 1000 characters, otherwise 0; the comparison needs the
// length, so the text is read to its end.
int RefuseEverything(WB_MOVE*, const char* text, int) { return static_cast<int>(std::strlen(text) > 1000); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  // Each side gets a fresh engine, so nothing the line changed in the first run reaches the
  // second.
  for (const std::int32_t side : {kWbSideWhite, kWbSideBlack}) {
    WB_ENGINE engine{};
    engine.identity.side = side;
    engine.callback = Touch;
    engine.parser = RefuseEverything;
    wbHandleMessage(line.c_str(), &engine);
  }
  WB_MOVE move{};
  char text[kWbMoveTextSize];
  if (wbStringToMove(&move, line.c_str(), 1) != nullptr) gSink = std::strlen(wbMoveToString(text, &move));
  return 0;
}
