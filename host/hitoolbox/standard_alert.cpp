// Standard alerts built of the window system's own windows and controls.
#include <algorithm>
#include <array>
#include <cmath>

#include "Controls.h"
#include "Dialogs.h"
#include "controls_internal.h"

// What a button's hit handler needs: its alert and its number.
struct AlertButtonHit {
  // Points back to the record that holds this entry; it owns nothing.
  DialogRef alert;
  DialogItemIndex item;
};

struct OpaqueDialogPtr {
  WindowRef window = nullptr;
  // Stays 0 until a button is pressed.
  DialogItemIndex itemHit = 0;
  // The buttons' handlers keep pointers into this array, so the record must stay at its address
  // while its window lives.
  std::array<AlertButtonHit, 3> hits{};  // by button number - 1
  std::array<ControlRef, 3> buttons{};   // by button number - 1; null where there is none
};

namespace {

// With an icon the text starts at 16 + 32 + 16 = 64 and ends at 420 - 16 = 404, which leaves 340
// for a line.
constexpr int kContentWidth = 420;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kLineHeight = static_cast<int>(wshost::kControlFontSize) + 3;
constexpr int kButtonHeight = 20;
constexpr int kButtonGap = 12;
constexpr int kShortestButton = 70;
constexpr size_t kMostLines = 50;  // of each text

// Compares the reference and not the characters: the constant is a marker that asks for a button's
// standard title, whichever button it is.
bool IsStandardText(CFStringRef text) { return text == kAlertDefaultOKText; }

// The text of the button: its own, the standard one, or none (empty).
std::u16string ButtonText(CFStringRef text, const char16_t* standard) {
  if (text == nullptr) return {};
  return IsStandardText(text) ? std::u16string(standard) : wshost::UnitsOf(text);
}

// The longest start of the text (at least one unit) no wider than
// `width`, never ending between the two halves of a surrogate pair.
size_t FittingPrefix(const std::u16string& text, double width) {
  // A binary search that relies on the width growing with the length. The text must not be empty.
  // The middle is rounded up so that low = middle always moves on: with low 4 and high 5 it is 5,
  // where rounding down would repeat 4 for ever.
  size_t low = 1, high = text.size();
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (wshost::TextWidth(text.substr(0, middle)) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  // A result of 1 is never reduced, so WrapText removes something on each round.
  const bool splitsPair = low < text.size() && low > 1 && text[low] >= 0xDC00 && text[low] <= 0xDFFF;
  return splitsPair ? low - 1 : low;
}

// The text broken into lines no wider than `width` (at most kMostLines):
// at its own line breaks, then at the last space that fits, else (one long
// word) after the last unit that fits.
std::vector<std::u16string> WrapText(const std::u16string& text, double width) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The comparison includes the end of the text, so an empty text gives one empty line, as does a
  // final line break.
  while (start <= text.size() && lines.size() < kMostLines) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string rest = text.substr(start, end - start);
    while (wshost::TextWidth(rest) > width && lines.size() < kMostLines) {
      const size_t cut = FittingPrefix(rest, width);
      // The search starts at the cut itself, so a word ending right there stays whole. If 7 units
      // of "one two three" fit, the space at 7 is found, the line is "one two" and "three"
      // remains. A space at 0 is passed over, as it would give an empty line.
      const size_t space = rest.rfind(u' ', cut);
      const bool atSpace = space != std::u16string::npos && space > 0;
      lines.push_back(rest.substr(0, atSpace ? space : cut));
      rest.erase(0, atSpace ? space + 1 : cut);
    }
    lines.push_back(rest);
    start = end + 1;
  }
  // The inner loop can stop at kMostLines and the remainder is still added, making one too many.
  if (lines.size() > kMostLines) lines.resize(kMostLines);
  return lines;
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
  std::u16string joined;
  for (const std::u16string& line : lines) joined += (joined.empty() ? u"" : u"\r") + line;
  return joined;
}

// Places a static text of the wrapped lines at the top; returns its bottom.
int PlaceText(WindowRef window, const std::u16string& text, int left, int top) {
  // The same wrapped lines give the control's height, at kLineHeight each, so the next item can be
  // placed from the returned bottom.
  const std::vector<std::u16string> lines = WrapText(text, kContentWidth - kMargin - left);
  const Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(top + kLineHeight * int(lines.size())),
                    static_cast<short>(kContentWidth - kMargin)};
  CFStringRef joined = wshost::StringOf(JoinLines(lines));
  ControlRef control = nullptr;
  CreateStaticTextControl(window, &bounds, joined, nullptr, &control);
  CFRelease(joined);
  return bounds.bottom;
}

// The icon of the alert's kind: a red disc (stop), a blue disc (note), a
// yellow triangle (caution).
OSStatus DrawIcon(EventHandlerCallRef, EventRef event, void* kind) {
  CGContextRef context = nullptr;
  GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
  // The pointer carries the alert type itself as a number and is never followed.
  const auto alertType = static_cast<AlertType>(reinterpret_cast<std::intptr_t>(kind));
  const CGRect box = CGRectMake(0, 0, kIconSize, kIconSize);
  if (alertType == kAlertCautionAlert) {
    CGContextSetRGBFillColor(context, 0.96, 0.78, 0.10, 1);
    for (int row = 0; row < kIconSize; ++row) {  // a triangle of rows widening downwards
      // Row 0 is 1 wide and row 31 is 32 wide, both centred on 16.
      const double half = (row + 1) / 2.0;
      CGContextFillRect(context, CGRectMake(kIconSize / 2.0 - half, row, 2 * half, 1));
    }
  } else {
    const bool stop = alertType == kAlertStopAlert;
    CGContextSetRGBFillColor(context, stop ? 0.80 : 0.18, stop ? 0.10 : 0.35, stop ? 0.10 : 0.72, 1);
    CGContextFillEllipseInRect(context, box);
  }
  CGContextSetRGBFillColor(context, 1, 1, 1, 1);
  // A white exclamation mark, a bar and a dot, centred on x = 16. It sits lower in the triangle,
  // which is too narrow at the top: at row 12 it is 13 wide, enough for the bar of 4.
  CGContextFillRect(context, CGRectMake(14, alertType == kAlertCautionAlert ? 12 : 7, 4, 12));
  CGContextFillRect(context, CGRectMake(14, alertType == kAlertCautionAlert ? 26 : 22, 4, 3));
  return noErr;
}

void PlaceIcon(WindowRef window, AlertType alertType) {
  const Rect bounds{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
  ControlRef icon = nullptr;
  // An alert without its icon still works, and the text keeps the same left edge.
  if (CreateUserPaneControl(window, &bounds, 0, &icon) != noErr) return;
  static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
  InstallEventHandler(GetControlEventTarget(icon), &DrawIcon, 1, kDraw,
                      reinterpret_cast<void*>(static_cast<std::intptr_t>(alertType)), nullptr);
}

OSStatus ButtonPressed(EventHandlerCallRef, EventRef, void* data) {
  const auto* hit = static_cast<AlertButtonHit*>(data);
  // Stored before the loop is told to quit, because RunStandardAlert reads it once the loop
  // returns.
  hit->alert->itemHit = hit->item;
  QuitAppModalLoopForWindow(hit->alert->window);
  return noErr;
}

int ButtonWidth(const std::u16string& title) {
  // A title 61.2 wide gives 62 + 20 = 82, and one of 30 gives the minimum of 70. PlaceButtons uses
  // the same function to space the row, so the two agree.
  return std::max(kShortestButton, static_cast<int>(std::ceil(wshost::TextWidth(title))) + 20);
}

// The button ends at `right` and grows leftwards with its title. The item must be 1 to 3, as it
// picks the entry in hits.
ControlRef PlaceButton(DialogRef alert, const std::u16string& title, DialogItemIndex item, int right, int top) {
  const int width = ButtonWidth(title);
  const Rect bounds{static_cast<short>(top), static_cast<short>(right - width), static_cast<short>(top + kButtonHeight),
                    static_cast<short>(right)};
  CFStringRef text = wshost::StringOf(title);
  ControlRef button = nullptr;
  CreatePushButtonControl(alert->window, &bounds, text, &button);
  CFRelease(text);
  if (button == nullptr) return nullptr;
  static const EventTypeSpec kHit[] = {{kEventClassControl, kEventControlHit}};
  AlertButtonHit& hit = alert->hits[static_cast<size_t>(item - 1)];
  hit = {alert, item};
  // The handler gets the address of the entry inside the alert and not of a local copy, which
  // would be gone when the button is hit.
  InstallEventHandler(GetControlEventTarget(button), &ButtonPressed, 1, kHit, &hit, nullptr);
  return button;
}

}  // namespace

namespace {

// The three buttons in one row from `top`, by number - 1 (null where there
// is none).
std::array<ControlRef, 3> PlaceButtons(DialogRef alert, const AlertStdCFStringAlertParamRec& param, int textLeft,
                                       int top) {
  std::u16string okTitle = ButtonText(param.defaultText, u"OK");
  // There is always an OK button: a null or empty title falls back to the standard one. For the
  // other two, either means no button.
  if (okTitle.empty()) okTitle = u"OK";
  const std::u16string cancelTitle = ButtonText(param.cancelText, u"Cancel");
  const std::u16string otherTitle = ButtonText(param.otherText, u"Don't Save");
  std::array<ControlRef, 3> buttons{};
  buttons[0] = PlaceButton(alert, okTitle, kAlertStdAlertOKButton, kContentWidth - kMargin, top);
  if (!cancelTitle.empty()) {
    // With an OK button 70 wide, Cancel ends at 420 - 16 - 70 - 12 = 322.
    const int right = kContentWidth - kMargin - ButtonWidth(okTitle) - kButtonGap;
    buttons[1] = PlaceButton(alert, cancelTitle, kAlertStdAlertCancelButton, right, top);
  }
  if (!otherTitle.empty()) {
    // Passing the left edge plus the width as the right edge lines this button up with the text.
    buttons[2] = PlaceButton(alert, otherTitle, kAlertStdAlertOtherButton, textLeft + ButtonWidth(otherTitle), top);
  }
  return buttons;
}

ControlRef ButtonNumbered(const std::array<ControlRef, 3>& buttons, std::int16_t number) {
  // Gives null for 0, which the default parameters use for no cancel button, for other numbers
  // outside 1 to 3, and for a button that was not made.
  return number >= 1 && number <= 3 ? buttons[static_cast<size_t>(number - 1)] : nullptr;
}

}  // namespace

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, std::uint32_t version) {
  if (param == nullptr || version != kStdCFStringAlertVersionOne) return paramErr;
  *param = AlertStdCFStringAlertParamRec{version, false,  false, kAlertDefaultOKText, nullptr, nullptr,
                                         kAlertStdAlertOKButton, 0, kWindowDefaultPosition, 0};
  return noErr;
}

// Lays the alert out from the top down, icon, texts and buttons, and fits the window's height to
// the result at the end. The window is not shown here, so a caller can still reach it through
// GetDialogWindow before running the alert.
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
  if (outAlert == nullptr) return paramErr;
  *outAlert = nullptr;
  AlertStdCFStringAlertParamRec chosen{};
  GetStandardAlertDefaultParams(&chosen, kStdCFStringAlertVersionOne);
  if (param != nullptr) chosen = *param;
  // A help button and flags are refused rather than ignored, before anything has been made.
  if (alertType < kAlertStopAlert || alertType > kAlertPlainAlert || chosen.version != kStdCFStringAlertVersionOne ||
      chosen.helpButton || chosen.flags != 0) {
    return paramErr;
  }
  // The height of 100 is provisional; the bounds set below replace it.
  const Rect initial{0, 0, 100, kContentWidth};
  WindowRef window = nullptr;
  const OSStatus created =
      CreateNewWindow(chosen.movable ? kMovableAlertWindowClass : kAlertWindowClass, kWindowNoAttributes, &initial, &window);
  if (created != noErr) return created;
  // Belongs to the caller through outAlert until RunStandardAlert deletes it.
  auto* alert = new OpaqueDialogPtr{window, 0, {}, {}};
  const bool hasIcon = alertType != kAlertPlainAlert;
  const int textLeft = hasIcon ? kMargin + kIconSize + kMargin : kMargin;
  if (hasIcon) PlaceIcon(window, alertType);
  int bottom = PlaceText(window, error != nullptr ? wshost::UnitsOf(error) : std::u16string(), textLeft, kMargin);
  if (explanation != nullptr && CFStringGetLength(explanation) > 0) {
    bottom = PlaceText(window, wshost::UnitsOf(explanation), textLeft, bottom + 8);
  }
  // Keeps the buttons below the icon when the text is short: bottom is then 48, the buttons start
  // at 64 and the content is 64 + 20 + 16 = 100 high.
  if (hasIcon) bottom = std::max(bottom, kMargin + kIconSize);
  const int buttonsTop = bottom + kMargin;
  alert->buttons = PlaceButtons(alert, chosen, textLeft, buttonsTop);
  const std::array<ControlRef, 3>& buttons = alert->buttons;
  ControlRef defaultButton = ButtonNumbered(buttons, chosen.defaultButton);
  // A number that names no button falls back to OK.
  if (defaultButton == nullptr) defaultButton = buttons[0];
  const Boolean on = true;
  SetControlData(defaultButton, 0, kControlPushButtonDefaultTag, sizeof on, &on);
  SetWindowDefaultButton(window, defaultButton);
  if (ControlRef cancelButton = ButtonNumbered(buttons, chosen.cancelButton)) {
    SetControlData(cancelButton, 0, kControlPushButtonCancelTag, sizeof on, &on);
    SetWindowCancelButton(window, cancelButton);
  }
  const Rect content{0, 0, static_cast<short>(buttonsTop + kButtonHeight + kMargin), kContentWidth};
  SetWindowBounds(window, kWindowContentRgn, &content);
  // Follows the resizing, since the alert position depends on the window's final size.
  RepositionWindow(window, nullptr, kWindowAlertPositionOnMainScreen);
  *outAlert = alert;
  return noErr;
}

// Uses the alert up: the window and the record are gone on return, so an alert runs once. The
// exception is a refused call, with a filter, which leaves the alert as it was.
OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit) {
  if (alert == nullptr || filterProc != nullptr) return paramErr;
  ShowWindow(alert->window);
  SelectWindow(alert->window);
  const OSStatus result = RunAppModalLoopForWindow(alert->window);
  // Read before the record is deleted; 0 means that the loop ended without a button.
  if (outItemHit != nullptr) *outItemHit = alert->itemHit;
  // The window goes before the record, because its buttons' handlers point into the record.
  DisposeWindow(alert->window);
  delete alert;
  return result;
}

WindowRef GetDialogWindow(DialogRef alert) { return alert != nullptr ? alert->window : nullptr; }

// Item numbers reach the three buttons and not the icon or the texts. A null alert or an absent
// button sets outControl to null and gives errItemNotControl.
OSStatus GetDialogItemAsControl(DialogRef alert, DialogItemIndex item, ControlRef* outControl) {
  if (outControl == nullptr) return paramErr;
  *outControl = alert != nullptr ? ButtonNumbered(alert->buttons, item) : nullptr;
  return *outControl != nullptr ? OSStatus{noErr} : OSStatus{errItemNotControl};
}
