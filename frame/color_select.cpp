// The colour picker of the dialogs: the window system's own picker, with
// the game's 8-bit colour components turned into its 16-bit ones and back.
#include <cstdint>

#include "ColorPicker.h"
#include "dialog_utilities.h"

namespace {

constexpr unsigned kPickedMark = 0xFF000000u;

UInt16 Wide(unsigned colour, int shift) { return static_cast<UInt16>((colour >> shift & 0xFFu) * 0x101u); }
unsigned Narrow(UInt16 component, int shift) { return static_cast<unsigned>(component >> 8) << shift; }

}  // namespace

int colorSelect(HWND /*owner: the picker is application-modal and centred on the screen*/, unsigned* colour) {
  if (colour == nullptr) return 0;
  const RGBColor given{Wide(*colour, 16), Wide(*colour, 8), Wide(*colour, 0)};
  RGBColor chosen{};
  static const unsigned char kNoPrompt[] = {0};
  if (!GetColor(Point{-1, -1}, kNoPrompt, &given, &chosen)) return 0;
  *colour = kPickedMark | Narrow(chosen.red, 16) | Narrow(chosen.green, 8) | Narrow(chosen.blue, 0);
  return 1;
}
