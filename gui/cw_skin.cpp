#include "cw_skin.h"

#include "cm_skin.h"
#include "skin_ids.h"

namespace {

// Title text drawn over the caption at paint time, 2 pixels below the top
// edge, in the skin's near-black.
constexpr std::int32_t kTitleOverCaption = 1;
constexpr std::int32_t kTitleY = 2;
constexpr COLORREF kTitleColour = 0x0F0D0A;
constexpr COLORREF kStatusProgressFill = 0x020B6C9B;
constexpr COLORREF kStatusProgressText = 0x010101;
constexpr std::int16_t kStatusPointSize = 10;

BITMAPINFOHEADER* Id(std::uint16_t id) { return reinterpret_cast<BITMAPINFOHEADER*>(static_cast<std::uintptr_t>(id)); }

// A frame style over the skin's images from the base id (their order is
// the skin's).
void FillStyle(tag_CWPAINTDATA& style, std::uint16_t base, HINSTANCE module, HFONT font) {
  style = tag_CWPAINTDATA{};
  style.defined = 1;
  style.module = module;
  style.captionFont = font;
  style.titleY = kTitleY;
  style.titleMode = kTitleOverCaption;
  style.titleColour[0] = style.titleColour[1] = kTitleColour;
  std::uint16_t id = base;
  for (auto& pair : style.buttons) {
    for (BITMAPINFOHEADER*& image : pair) image = Id(id++);
  }
  for (auto& pair : style.corners) {
    for (BITMAPINFOHEADER*& image : pair) image = Id(id++);
  }
  for (auto& state : style.edges[0]) {
    for (BITMAPINFOHEADER*& piece : state) piece = Id(id++);
  }
  for (int edge = 1; edge < 5; ++edge) {
    for (auto& state : style.edges[edge]) {
      for (BITMAPINFOHEADER*& piece : state) piece = Id(id);
    }
    ++id;
  }
  style.background = Id(id);
}

}  // namespace

void cwFillSkinDefaults(tag_CWINSTDATA* defaults, HINSTANCE module, HFONT font) {
  if (defaults == nullptr) return;
  defaults->module = module;
  FillStyle(defaults->styles[0], SKIN_FRAME_SIZING, module, font);
  FillStyle(defaults->styles[1], SKIN_FRAME_BORDER, module, font);
  FillStyle(defaults->styles[2], SKIN_FRAME_DIALOG, module, font);
  cmFillSkinMenuLook(&defaults->menuLook, font, false);
  tag_STATUSDRAW& status = defaults->statusLook;
  status = tag_STATUSDRAW{};
  status.defined = 1;
  status.pointSize = kStatusPointSize;
  status.font = font;
  status.separator = Id(SKIN_STATUS_SEPARATOR);
  status.progressFill = kStatusProgressFill;
  status.progressText = kStatusProgressText;
}

void cwFillSkinMainFrame(tag_CWPAINTDATA* style, HINSTANCE module, HFONT font) {
  if (style != nullptr) FillStyle(*style, SKIN_FRAME_MAIN, module, font);
}
