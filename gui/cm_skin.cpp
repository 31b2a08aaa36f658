/*
 * Fills a menu look record with fixed colours, offsets and image ids; nothing is loaded or drawn
 * here. The image fields receive resource ids cast to pointers, so the record has to pass through
 * the loading step before an image is dereferenced. Clearing the record first leaves loaded at 0
 * and the help fields empty.
 */
#include "cm_skin.h"

#include "skin_ids.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
// The skin's colours "face", "dark" and "disabled" as colour words, red in
// bits 16-23; a greyed item on the highlight is lighter than "disabled".
constexpr COLORREF kMenuBackground = 0xE2F8F8;
constexpr COLORREF kHighlightFill = 0x52656C;
constexpr COLORREF kGreyText = 0x6A6A6A;
constexpr COLORREF kGreyHighlightText = 0xDDE4E6;
constexpr int kBarItemGap = 4;

}  // namespace

void cmFillSkinMenuLook(tag_MENUDRAW* look, HFONT font, bool framed) {
  if (look == nullptr) return;
  *look = tag_MENUDRAW{};
  look->defined = 1;
  look->framed = framed ? 1 : 0;
  look->barItemMode = 1;
  look->font = font;
  look->barItemGap = kBarItemGap;
  // The first, middle and last piece of the bar share one image id.
  for (BITMAPINFOHEADER*& piece : look->barBackground) piece = MenuImageId(SKIN_MENU_BAR);
  look->barStartX = 6;
  look->barStartY = 3;
  look->hotTextX = 7;
  look->hotTextY = 4;
  look->barText = kBlack;
  look->barHotText = kWhite;
  look->popupText = kBlack;
  look->popupHighlightText = kWhite;
  look->popupBackground = kMenuBackground;
  look->popupHighlightFill = kHighlightFill;
  look->popupGreyText = kGreyText;
  look->popupGreyHighlightText = kGreyHighlightText;
  for (int piece = 0; piece < 3; ++piece) {
    look->itemPieces[0][piece] = MenuImageId(SKIN_MENU_ITEM);
    // The hot ids must be consecutive: first, middle and last are the base plus 0, 1 and 2. The
    // normal item above uses one image for all three.
    look->itemPieces[1][piece] = MenuImageId(static_cast<std::uint16_t>(SKIN_MENU_ITEM_HOT_FIRST + piece));
    look->separator[piece] = MenuImageId(static_cast<std::uint16_t>(SKIN_MENU_SEPARATOR_FIRST + piece));
  }
  for (int piece = 0; piece < 8; ++piece) {
    look->border[piece] = MenuImageId(static_cast<std::uint16_t>(SKIN_MENU_BORDER_FIRST + piece));
  }
  look->checkMark[0] = MenuImageId(SKIN_MENU_CHECK);
  look->checkMark[1] = MenuImageId(SKIN_MENU_CHECK_HOT);
  look->arrow[0] = MenuImageId(SKIN_MENU_ARROW);
  look->arrow[1] = MenuImageId(SKIN_MENU_ARROW_HOT);
}
