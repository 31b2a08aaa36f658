// The bitmap resource ids of the control skin in the GUI resource module
// "GUIResourceFR.dll"; skin.txt draws an image for each.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t SKIN_SCROLL_UP = 30167;
inline constexpr std::uint16_t SKIN_SCROLL_UP_DOWN = 30169;
inline constexpr std::uint16_t SKIN_SCROLL_DOWN = 30170;
inline constexpr std::uint16_t SKIN_SCROLL_DOWN_DOWN = 30171;
inline constexpr std::uint16_t SKIN_THUMB_TOP = 30172;
inline constexpr std::uint16_t SKIN_THUMB_VMIDDLE = 30173;
inline constexpr std::uint16_t SKIN_THUMB_BOTTOM = 30175;
inline constexpr std::uint16_t SKIN_SCROLL_TRACK = 30176;
inline constexpr std::uint16_t SKIN_SCROLL_LEFT = 30177;
inline constexpr std::uint16_t SKIN_SCROLL_LEFT_DOWN = 30178;
inline constexpr std::uint16_t SKIN_SCROLL_RIGHT = 30179;
inline constexpr std::uint16_t SKIN_SCROLL_RIGHT_DOWN = 30180;
inline constexpr std::uint16_t SKIN_THUMB_LEFT = 30183;
inline constexpr std::uint16_t SKIN_THUMB_HMIDDLE = 30184;
inline constexpr std::uint16_t SKIN_THUMB_RIGHT = 30185;
inline constexpr std::uint16_t SKIN_CHECK_NORMAL = 30186;
inline constexpr std::uint16_t SKIN_CHECK_CHECKED = 30189;
inline constexpr std::uint16_t SKIN_CHECK_DISABLED = 30190;
inline constexpr std::uint16_t SKIN_CHECK_FOCUSED = 30287;
inline constexpr std::uint16_t SKIN_CHECK_HOT = 30288;
inline constexpr std::uint16_t SKIN_RADIO_NORMAL = 30289;
inline constexpr std::uint16_t SKIN_RADIO_CHECKED = 30290;
inline constexpr std::uint16_t SKIN_RADIO_DISABLED = 30325;
inline constexpr std::uint16_t SKIN_RADIO_FOCUSED = 30326;
inline constexpr std::uint16_t SKIN_RADIO_HOT = 30327;
inline constexpr std::uint16_t SKIN_PUSH_LEFT = 30328;
inline constexpr std::uint16_t SKIN_PUSH_LEFT_DOWN = 30329;
inline constexpr std::uint16_t SKIN_PUSH_MIDDLE = 30330;
inline constexpr std::uint16_t SKIN_PUSH_MIDDLE_DOWN = 30335;
inline constexpr std::uint16_t SKIN_PUSH_RIGHT = 30336;
inline constexpr std::uint16_t SKIN_PUSH_RIGHT_DOWN = 30337;
inline constexpr std::uint16_t SKIN_BORDER_TOP_LEFT = 30338;
inline constexpr std::uint16_t SKIN_BORDER_TOP = 30339;
inline constexpr std::uint16_t SKIN_BORDER_TOP_RIGHT = 30340;
inline constexpr std::uint16_t SKIN_BORDER_RIGHT = 30341;
inline constexpr std::uint16_t SKIN_BORDER_BOTTOM_RIGHT = 30350;
inline constexpr std::uint16_t SKIN_BORDER_BOTTOM = 30352;
inline constexpr std::uint16_t SKIN_BORDER_BOTTOM_LEFT = 30361;
inline constexpr std::uint16_t SKIN_BORDER_LEFT = 30362;
inline constexpr std::uint16_t SKIN_TREE_COLLAPSED = 30363;
inline constexpr std::uint16_t SKIN_TREE_EXPANDED = 30364;
inline constexpr std::uint16_t SKIN_TAB_BACKGROUND = 30365;
inline constexpr std::uint16_t SKIN_TAB_LEFT = 30366;
inline constexpr std::uint16_t SKIN_TAB_RIGHT = 30367;
inline constexpr std::uint16_t SKIN_TAB_LEFT_SELECTED = 30375;
inline constexpr std::uint16_t SKIN_TAB_RIGHT_SELECTED = 30376;
inline constexpr std::uint16_t SKIN_SPIN_UP = 30390;
inline constexpr std::uint16_t SKIN_SPIN_DOWN = 30395;
// The spin list's arrow buttons: bitmap buttons whose images are those of
// their control ids.
inline constexpr std::uint16_t SKIN_SPIN_LIST_LEFT = 15;
inline constexpr std::uint16_t SKIN_SPIN_LIST_RIGHT = 16;
// The demo dialog's bitmap button: its control id, its images at offsets
// 0-5.
inline constexpr std::uint16_t DEMO_BITMAP_BUTTON = 20000;
// The combo box's drop button: its control id, its images at offsets 0-5.
inline constexpr std::uint16_t SKIN_COMBO_BUTTON = 30380;
// The menu look: check mark and submenu arrow (normal, highlighted), the
// separator pieces, the popups' nine-piece border, the menu-bar item pieces
// (normal, hot) and the menu-bar background pieces.
inline constexpr std::uint16_t SKIN_MENU_CHECK = 30600;
inline constexpr std::uint16_t SKIN_MENU_CHECK_HOT = 30601;
inline constexpr std::uint16_t SKIN_MENU_ARROW = 30602;
inline constexpr std::uint16_t SKIN_MENU_ARROW_HOT = 30603;
inline constexpr std::uint16_t SKIN_MENU_SEPARATOR_LEFT = 30604;
inline constexpr std::uint16_t SKIN_MENU_SEPARATOR_MIDDLE = 30605;
inline constexpr std::uint16_t SKIN_MENU_SEPARATOR_RIGHT = 30606;
inline constexpr std::uint16_t SKIN_MENU_BORDER_FIRST = 30607;  // the eight pieces follow one another
inline constexpr std::uint16_t SKIN_MENU_ITEM_FIRST = 30615;    // normal left, middle, right, then hot
inline constexpr std::uint16_t SKIN_MENU_BAR_LEFT = 30621;
inline constexpr std::uint16_t SKIN_MENU_BAR_MIDDLE = 30622;
inline constexpr std::uint16_t SKIN_MENU_BAR_RIGHT = 30623;
// The skinned frames: each style's 31 images from its base id, in the
// order of the frame style's buttons (normal, pressed), corners (active,
// inactive), caption pieces (active first, middle, last, then inactive),
// then one piece each for the left, right, top and bottom edges and the
// background tile.
inline constexpr std::uint16_t SKIN_FRAME_SIZING = 30700;
inline constexpr std::uint16_t SKIN_FRAME_BORDER = 30740;
inline constexpr std::uint16_t SKIN_FRAME_DIALOG = 30780;
inline constexpr std::uint16_t SKIN_FRAME_MAIN = 30820;
inline constexpr std::uint16_t SKIN_STATUS_SEPARATOR = 30860;
