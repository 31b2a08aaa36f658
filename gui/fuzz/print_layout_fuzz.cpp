// Random job texts laid out on the recording Letter page: the job must end
// within one page per byte of text (every page takes at least one piece or
// break), and the sanitizers see any read outside the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recording_print_device.h"
#include "sbu_print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CSBUPrint builder([](const char*) {});
  // The text stops at its first NUL, as the game's text does.
  builder.SetQVMoveList(text.c_str(), true);
  printtest::RecordingPrintDevice device;
  const int pageLimit = static_cast<int>(size) + 2;
  if (printtest::PrintAllPages(builder, device, pageLimit) >= pageLimit) std::abort();
  return 0;
}
