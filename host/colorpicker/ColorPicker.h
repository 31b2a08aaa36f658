// The Color Picker Manager: the standard dialog in which the user picks a
// colour, a window of ours built of the window system's controls.
#pragma once

#include "MacTypes.h"

// Shows the colour picker application-modal, starting from `inColor`, and
// runs it until the user accepts (OK, Return) or cancels (Cancel, Escape).
// `where` is the dialog's top-left corner on the screen; (0, 0) or (-1, -1)
// centres it on the main screen. `prompt` (a Pascal string; null or empty:
// none) stands above the colours. On acceptance the chosen colour is
// written to `outColor` and the answer is true; on cancellation, or when
// the dialog cannot be made, `outColor` is left alone and the answer is
// false.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);

// The controls of the dialog, for whoever drives it as a user would.
constexpr OSType kColorPickerSignature = 0x636C7270;  // "clrp"
enum : std::int32_t {
  kColorPickerSwatches = 1,   // a row of basic colours; a click takes one
  kColorPickerPreview = 2,    // the colour given (left) and the colour chosen (right)
  kColorPickerRedSlider = 3,  // 0 to 255 each
  kColorPickerGreenSlider = 4,
  kColorPickerBlueSlider = 5,
  kColorPickerOKButton = 6,
  kColorPickerCancelButton = 7,
  kColorPickerRedValue = 8,  // the component's value as text
  kColorPickerGreenValue = 9,
  kColorPickerBlueValue = 10,
};
