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
// The menu look: the menu-bar background (one piece for its three), the
// check mark and submenu arrow (normal, highlighted), the menu-bar item
// (one piece for the three of a normal item), the hot item's three
// pieces, the separator's three pieces and the popups' nine-piece border.
inline constexpr std::uint16_t SKIN_MENU_BAR = 30265;
inline constexpr std::uint16_t SKIN_MENU_CHECK = 30282;
inline constexpr std::uint16_t SKIN_MENU_CHECK_HOT = 30283;
inline constexpr std::uint16_t SKIN_MENU_ARROW = 30284;
inline constexpr std::uint16_t SKIN_MENU_ARROW_HOT = 30285;
inline constexpr std::uint16_t SKIN_MENU_ITEM = 30331;
inline constexpr std::uint16_t SKIN_MENU_ITEM_HOT_FIRST = 30343;   // left, middle, right
inline constexpr std::uint16_t SKIN_MENU_SEPARATOR_FIRST = 30346;  // left, middle, right
inline constexpr std::uint16_t SKIN_MENU_BORDER_FIRST = 30353;     // the eight pieces follow one another
// The skinned frames' pieces, each frame's in ascending order: 31 pieces
// (corners, caption pieces, edge pieces and caption buttons in the order
// skin.txt gives) and the help button's pair, which the border style
// lacks.
inline constexpr std::uint16_t SKIN_FRAME_SIZING[] = {
    30135, 30136, 30137, 30138, 30139, 30140, 30141, 30142, 30143, 30144, 30145, 30146, 30147, 30148, 30149, 30150, 30151,
    30152, 30153, 30154, 30155, 30157, 30158, 30159, 30160, 30161, 30162, 30163, 30166, 30192, 30193, 30372, 30373};
inline constexpr std::uint16_t SKIN_FRAME_BORDER[] = {
    30194, 30195, 30196, 30197, 30198, 30199, 30200, 30201, 30202, 30203, 30204, 30205, 30206, 30207, 30208, 30209,
    30210, 30211, 30212, 30213, 30214, 30215, 30216, 30217, 30218, 30219, 30220, 30221, 30222, 30223, 30224};
inline constexpr std::uint16_t SKIN_FRAME_DIALOG[] = {
    30234, 30235, 30236, 30237, 30238, 30239, 30240, 30241, 30242, 30243, 30244, 30245, 30246, 30247, 30248, 30249, 30250,
    30251, 30252, 30253, 30254, 30255, 30256, 30257, 30258, 30259, 30260, 30261, 30262, 30263, 30264, 30370, 30371};
inline constexpr std::uint16_t SKIN_FRAME_MAIN[] = {
    30294, 30295, 30296, 30297, 30298, 30299, 30300, 30301, 30302, 30303, 30304, 30305, 30306, 30307, 30308, 30309, 30310,
    30311, 30312, 30313, 30314, 30315, 30316, 30317, 30318, 30319, 30320, 30321, 30322, 30323, 30324, 30368, 30369};
// The frame styles' background tile (the main frame has none).
inline constexpr std::uint16_t SKIN_FRAME_BACKGROUND = 30286;
inline constexpr std::uint16_t SKIN_STATUS_SEPARATOR = 30332;
