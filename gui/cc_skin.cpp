/*
 * Fills a defaults block with the look of the skin: image ids, colours and a few measures.
 * ccFillSkinDefaults goes through the control families, mostly with one helper each, and loads
 * nothing itself; the ids become images when ccSetControlData loads the stored block. Fields not
 * set here keep the caller's values. One of them is scroll.loadPending, without which the scroll
 * bar ids would not be loaded, so the block should start from the general defaults.
 */
#include "cc_skin.h"

#include <cstring>

#include "skin_ids.h"

namespace {

// Colours of the game as colour words, red in bits 16-23 as the drawing
// calls take them (0x02 in the high byte: palette-relative); each is the
// colour of that name in the skin's images.
constexpr COLORREF kFaceColour = 0x02E2F8F8;
constexpr COLORREF kPaleColour = 0x02AFCAD5;
constexpr COLORREF kBorderColour = 0x888888;
constexpr COLORREF kDisabledColour = 0x6A6A6A;
// Red 0x52, green 0x65, blue 0x6C; the usual COLORREF order would swap red and blue.
constexpr COLORREF kDarkColour = 0x0252656C;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kSelectionColour = 0xB5D5FF;
constexpr COLORREF kInkColour = 0x023E4C52;
constexpr COLORREF kBlackColour = 0x02010101;
constexpr COLORREF kLightGrey = 0xB2B2B2;
constexpr COLORREF kLighterGrey = 0xDCDCDC;
constexpr COLORREF kGreenColour = 0x0240AC3C;
constexpr COLORREF kShadowColour = 0x444444;
// Text drawn in this colour counts as transparent.
constexpr COLORREF kTransparentText = 0x0F0D0A;

// Writes as many slots as there are ids and leaves those after them alone; the caller must make
// sure the array is long enough.
void SetStates(CCIMAGE* slots, std::initializer_list<std::uint16_t> ids) {
  for (std::uint16_t id : ids) *slots++ = ccImageId(id);
}

void SetScrollSet(tag_CCSCROLLSET& set, std::uint16_t normal, std::uint16_t pressed) {
  // The third state reuses the normal image, so only the pressed state can look different.
  SetStates(set.states, {normal, pressed, normal});
}

// One bar's images: both arrows (normal and pressed) and the thumb's three
// pieces.
struct BarImages {
  std::uint16_t firstArrow, firstArrowDown, secondArrow, secondArrowDown, thumbStart, thumbMiddle, thumbEnd;
};

// The order of entries is fixed: arrows at 0 and 1, thumb pieces at 2 to 4. RecordScrollMetrics
// measures entries 0 and 2 of the vertical bar, so moving them would give wrong sizes.
void FillBar(tag_CCSCROLLSET (&sets)[kScrollBarEntries], const BarImages& images) {
  SetScrollSet(sets[0], images.firstArrow, images.firstArrowDown);
  SetScrollSet(sets[1], images.secondArrow, images.secondArrowDown);
  SetScrollSet(sets[2], images.thumbStart, images.thumbStart);
  SetScrollSet(sets[3], images.thumbMiddle, images.thumbMiddle);
  SetScrollSet(sets[4], images.thumbEnd, images.thumbEnd);
}

void FillScrollBars(tag_CCSCROLLDATA& scroll) {
  FillBar(scroll.vertical, {SKIN_SCROLL_UP, SKIN_SCROLL_UP_DOWN, SKIN_SCROLL_DOWN, SKIN_SCROLL_DOWN_DOWN, SKIN_THUMB_TOP,
                            SKIN_THUMB_VMIDDLE, SKIN_THUMB_BOTTOM});
  FillBar(scroll.horizontal, {SKIN_SCROLL_LEFT, SKIN_SCROLL_LEFT_DOWN, SKIN_SCROLL_RIGHT, SKIN_SCROLL_RIGHT_DOWN,
                              SKIN_THUMB_LEFT, SKIN_THUMB_HMIDDLE, SKIN_THUMB_RIGHT});
  // Without these flags ccSkinImageSlots leaves the tracks out, and their ids would stay unloaded.
  scroll.verticalTrackPresent = 1;
  scroll.horizontalTrackPresent = 1;
  SetScrollSet(scroll.verticalTrack, SKIN_SCROLL_TRACK, SKIN_SCROLL_TRACK);
  SetScrollSet(scroll.horizontalTrack, SKIN_SCROLL_TRACK, SKIN_SCROLL_TRACK);
  // The further sets repeat the thumb's end pieces.
  const std::uint16_t further[] = {SKIN_THUMB_TOP, SKIN_THUMB_BOTTOM, SKIN_THUMB_LEFT, SKIN_THUMB_RIGHT};
  for (int set = 0; set < 4; ++set) SetScrollSet(scroll.further[set], further[set], further[set]);
}

void FillButtons(tag_BUTTONDATA& button) {
  std::strcpy(button.faceName, "Quorvin");
  button.fontSlot = 0;
  // The stateColours set below are colours; with 0 here their slots would be listed as images.
  button.colourBackgrounds = 1;
  for (int index = 0; index < kBitmapButtonImages; ++index) button.bitmapIdOffsets[index] = index;
  SetStates(button.checkBox, {SKIN_CHECK_NORMAL, SKIN_CHECK_CHECKED, SKIN_CHECK_DISABLED, SKIN_CHECK_FOCUSED,
                              SKIN_CHECK_HOT});
  SetStates(button.radioButton, {SKIN_RADIO_NORMAL, SKIN_RADIO_CHECKED, SKIN_RADIO_DISABLED, SKIN_RADIO_FOCUSED,
                                 SKIN_RADIO_HOT});
  // Only the pressed state has its own face. The disabled one, index 2, shares the normal pieces
  // and differs in stateColours, where it gets kDisabledColour.
  SetStates(button.leftCaps, {SKIN_PUSH_LEFT, SKIN_PUSH_LEFT_DOWN, SKIN_PUSH_LEFT, SKIN_PUSH_LEFT});
  SetStates(button.middles, {SKIN_PUSH_MIDDLE, SKIN_PUSH_MIDDLE_DOWN, SKIN_PUSH_MIDDLE, SKIN_PUSH_MIDDLE});
  SetStates(button.rightCaps, {SKIN_PUSH_RIGHT, SKIN_PUSH_RIGHT_DOWN, SKIN_PUSH_RIGHT, SKIN_PUSH_RIGHT});
  const COLORREF states[kButtonStates] = {kBlackColour, kBlackColour, kDisabledColour, kBlackColour};
  for (int state = 0; state < kButtonStates; ++state) button.stateColours[state] = ccColourSlot(states[state]);
}

void SetBorder(CCIMAGE* border) {
  // Clockwise from the top left corner, which puts the left edge at index 7, the piece whose width
  // LoadSkinImages takes as the border width.
  SetStates(border, {SKIN_BORDER_TOP_LEFT, SKIN_BORDER_TOP, SKIN_BORDER_TOP_RIGHT, SKIN_BORDER_RIGHT,
                     SKIN_BORDER_BOTTOM_RIGHT, SKIN_BORDER_BOTTOM, SKIN_BORDER_BOTTOM_LEFT, SKIN_BORDER_LEFT});
}

void FillEdits(tag_EDITDATA& edit) {
  const COLORREF text[] = {kFaceColour, kWhite, kSelectionColour, 0, 0, kBlackColour, kInkColour};
  std::memcpy(edit.textColours, text, sizeof text);
  SetBorder(edit.border);
  edit.staticTextColour = kTransparentText;
}

void FillLists(tag_CCLISTDATA& list) {
  const COLORREF colours[] = {kWhite, kBlackColour, kSelectionColour, kBlackColour, kLighterGrey, kInkColour};
  std::memcpy(list.colours, colours, sizeof colours);
  SetBorder(list.border);
  const COLORREF more[] = {kFaceColour, kPaleColour, kLightGrey, kDarkColour, kGreenColour, kShadowColour};
  std::memcpy(list.moreColours, more, sizeof more);
  list.listViewInset = 1;
}

void FillTabs(tag_CCTABDATA& tab) {
  tab.background = ccImageId(SKIN_TAB_BACKGROUND);
  SetStates(tab.states[0].images, {SKIN_TAB_LEFT, SKIN_TAB_RIGHT});
  SetStates(tab.states[1].images, {SKIN_TAB_LEFT_SELECTED, SKIN_TAB_RIGHT_SELECTED});
  // State 2 shares the images of state 0 and differs in its caption colour, kDisabledColour
  // instead of kInkColour.
  SetStates(tab.states[2].images, {SKIN_TAB_LEFT, SKIN_TAB_RIGHT});
  const COLORREF captions[] = {kInkColour, kBlackColour, kDisabledColour};
  std::memcpy(tab.captionColours, captions, sizeof captions);
  tab.captionShadowColour = kWhite;
}

}  // namespace

void ccFillSkinDefaults(CCDEFAULTDATA* defaults, HINSTANCE skinModule) {
  if (defaults == nullptr) return;
  // Has to change along with the ids, since LoadSkinImages looks up each pending id in this
  // module.
  defaults->imageModule = skinModule;
  defaults->outerLineColour = kBorderColour;
  defaults->innerLineColour = kWhite;
  FillScrollBars(defaults->scroll);
  FillButtons(defaults->button);
  FillEdits(defaults->edit);
  FillLists(defaults->list);
  defaults->tree.collapsedButton = ccImageId(SKIN_TREE_COLLAPSED);
  defaults->tree.expandedButton = ccImageId(SKIN_TREE_EXPANDED);
  defaults->tree.metrics[0] = 12;
  defaults->tree.metrics[1] = 8;
  defaults->tree.colours[0] = kBorderColour;
  defaults->tree.colours[1] = kBlackColour;
  defaults->tree.colours[2] = kWhite;
  FillTabs(defaults->tab);
  // These ids stay plain numbers: neither they nor comboButtonId are in the list from
  // ccSkinImageSlots, so LoadSkinImages does not turn them into images.
  defaults->spin = tag_CCSPINDATA{SKIN_SPIN_UP, SKIN_SPIN_DOWN, 1, SKIN_SPIN_UP, 0};
  const COLORREF listView[] = {kWhite, kSelectionColour, kBlackColour, kDarkColour};
  std::memcpy(defaults->listViewColours, listView, sizeof listView);
  const COLORREF trackbar[] = {kLightGrey, kLighterGrey, kGreenColour};
  std::memcpy(defaults->trackbarColours, trackbar, sizeof trackbar);
  defaults->comboButtonId = SKIN_COMBO_BUTTON;
  defaults->checkAndGroupTextColour = kTransparentText;
  defaults->disabledStaticColour = kDisabledColour;
  defaults->groupBoxFirstPass = -1;
}
