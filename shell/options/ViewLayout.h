// The layout bindings of the options dialog's views: where a view is
// placed inside its parent and how it follows the parent's resizes.
#pragma once

namespace shell {

inline constexpr unsigned long kBindLeft = 1;
inline constexpr unsigned long kBindRight = 2;
inline constexpr unsigned long kStretchHorizontally = 3;
inline constexpr unsigned long kCentreHorizontally = 4;
inline constexpr unsigned long kBindTop = 8;
inline constexpr unsigned long kBindBottom = 16;
inline constexpr unsigned long kStretchVertically = 24;

}  // namespace shell

class CControl;
class CString;

namespace shell {

// Sets a titled control to its best size: the size the window system
// proposes, or, when it proposes none, the title's width in the system font
// plus `extraWidth` (the box or the bevel beside the text), keeping the
// height; the top-left corner stays.
void FitToBestSize(CControl* control, const CString& title, short extraWidth);

// The extra widths of the titled controls.
inline constexpr short kCheckBoxExtra = 24;
inline constexpr short kButtonExtra = 28;
inline constexpr short kTextExtra = 4;

}  // namespace shell
