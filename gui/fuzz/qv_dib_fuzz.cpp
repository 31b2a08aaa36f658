// Random bytes taken as the print module's certificate background, as a
// bitmap resource would be: a picture that is taken has every byte of its
// header, colour table and pixel rows inside the bytes, which are then all
// read so that the sanitizers see any that are not.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qv_print_wrappers.h"
#include "recording_print_device.h"
#include "sbu_print.h"

// Where the pixel sums go, so that the reads stay.
volatile unsigned int pixelSum;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that a read past it is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  const QvDib picture(bytes.data(), bytes.size());
  if (!picture.Valid()) return 0;
  const std::uint8_t* end = bytes.data() + bytes.size();
  const std::uint8_t* last = picture.GetDibBits() + static_cast<std::size_t>(picture.Stride()) * std::abs(picture.GetHeight());
  if (picture.GetWidth() <= 0 || last > end) std::abort();
  unsigned int sum = 0;
  for (const std::uint8_t* at = picture.GetDibBits(); at < last; ++at) sum += *at;
  pixelSum = sum;
  // The certificate fitted to it stays inside the page.
  CSBUPrint builder([](const char*) {});
  printtest::RecordingPrintDevice page;
  builder.SetCertificateBackground(picture);
  builder.BeginJob(page);
  builder.PrintQVCertificate(page);
  if (page.pictures.size() != 1) std::abort();
  const RECT& area = page.pictures[0].area;
  if (area.left < 0 || area.top < 0 || area.right > printtest::kLetterWidth || area.bottom > printtest::kLetterHeight)
    std::abort();
  return 0;
}
