#include "cw_skin.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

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

// The image words of a frame style, in the record's order: the caption
// buttons (system menu, minimise, maximise, close, restore, help; normal
// then pressed), the caption, left, right, top and bottom edges (active
// then inactive; first, middle, last piece) and the corners (top-left,
// top-right, bottom-left, bottom-right; active then inactive).
constexpr int kButtonWords = 12;
constexpr int kEdgeWords = 30;
constexpr int kCornerWords = 8;
constexpr int kImageWords = kButtonWords + kEdgeWords + kCornerWords;

// The main frame's image ids by word.
constexpr std::array<std::uint16_t, kImageWords> kMainFrameWords = {
    30320, 30320, 30319, 30314, 30317, 30316, 30315, 30318, 30323, 30324, 30368, 30369,  // buttons
    30300, 30302, 30304, 30299, 30301, 30303,                                            // caption
    30307, 30306, 30305, 30307, 30306, 30305,                                            // left edge
    30310, 30309, 30308, 30310, 30309, 30308,                                            // right edge
    30311, 30312, 30322, 30311, 30312, 30322,                                            // top edge
    30313, 30295, 30296, 30313, 30295, 30296,                                            // bottom edge
    30321, 30321, 30294, 30294, 30297, 30297, 30298, 30298};                             // corners

BITMAPINFOHEADER* Id(std::uint16_t id) { return reinterpret_cast<BITMAPINFOHEADER*>(static_cast<std::uintptr_t>(id)); }

BITMAPINFOHEADER*& ImageWord(tag_CWPAINTDATA& style, int word) {
  if (word < kButtonWords) return style.buttons[word / 2][word % 2];
  word -= kButtonWords;
  if (word < kEdgeWords) return style.edges[word / 6][word / 3 % 2][word % 3];
  word -= kEdgeWords;
  return style.corners[word / 2][word % 2];
}

// A frame style over the skin's images: each frame numbers its pieces in
// the main frame's order, so a word takes the frame's own id where the
// main frame has its id of the same rank (none where the frame has fewer
// pieces: the border style's help button).
void FillStyle(tag_CWPAINTDATA& style, std::span<const std::uint16_t> ids, HINSTANCE module, HFONT font) {
  style = tag_CWPAINTDATA{};
  style.defined = 1;
  style.module = module;
  style.captionFont = font;
  style.titleY = kTitleY;
  style.titleMode = kTitleOverCaption;
  style.titleColour[0] = style.titleColour[1] = kTitleColour;
  for (int word = 0; word < kImageWords; ++word) {
    const auto rank = static_cast<std::size_t>(
        std::ranges::find(SKIN_FRAME_MAIN, kMainFrameWords[static_cast<std::size_t>(word)]) - std::begin(SKIN_FRAME_MAIN));
    ImageWord(style, word) = rank < ids.size() ? Id(ids[rank]) : nullptr;
  }
}

void FillFrameStyle(tag_CWPAINTDATA& style, std::span<const std::uint16_t> ids, HINSTANCE module, HFONT font) {
  FillStyle(style, ids, module, font);
  style.background = Id(SKIN_FRAME_BACKGROUND);
}

}  // namespace

void cwFillSkinDefaults(tag_CWINSTDATA* defaults, HINSTANCE module, HFONT font) {
  if (defaults == nullptr) return;
  defaults->module = module;
  FillFrameStyle(defaults->styles[0], SKIN_FRAME_SIZING, module, font);
  FillFrameStyle(defaults->styles[1], SKIN_FRAME_BORDER, module, font);
  FillFrameStyle(defaults->styles[2], SKIN_FRAME_DIALOG, module, font);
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
