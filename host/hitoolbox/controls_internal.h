// What the standard control kinds keep beside the view record, and what
// their drawing, tracking and text editing share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controls.h"
#include "window_system_internal.h"

namespace wshost {

struct ControlKindState {
  OSType kind = 0;
  bool autoToggle = false;
  ControlActionUPP action = nullptr;
  // Push buttons.
  bool isDefault = false, isCancel = false;
  // Pop-up buttons: the menu (retained while set).
  MenuRef menu = nullptr;
  // Sliders.
  std::uint16_t orientation = 0, tickMarks = 0;
  bool liveTracking = false;
  // Edit and static text.
  std::u16string text;
  int selectionStart = 0, selectionEnd = 0;
  // The field before the last edit, which Command-Z brings back (and a
  // second Command-Z takes away again); a run of typing is one edit.
  struct Snapshot {
    std::u16string text;
    int selectionStart = 0, selectionEnd = 0;
  };
  std::optional<Snapshot> undo;
  bool typing = false;  // the last edit typed characters
  bool singleLine = false, password = false;
  ControlKeyFilterUPP keyFilter = nullptr;
  ControlEditTextValidationUPP validation = nullptr;
  // Tabs: names by tab number (index 0 is tab 1).
  std::vector<std::u16string> tabNames;

  ~ControlKindState();
};

// The state of a standard control; null for other views.
ControlKindState* KindState(ControlRef control);
// A new control of the class and kind, placed in the window (see Controls.h).
OSStatus NewStandardControl(WindowRef window, const Rect* bounds, const char* classID, OSType kind,
                            ControlRef* outControl);

// The standard handler's parts.
void DrawStandardControl(ControlRef control, ControlKindState& state, CGContextRef context);
ControlPartCode HitTestStandardControl(ControlRef control, ControlKindState& state, HIPoint point);
// Follows the press from the point until the release; the part the release
// chose, or 0.
ControlPartCode TrackStandardControl(ControlRef control, ControlKindState& state, HIPoint point,
                                     ControlPartCode part);
OSStatus SetStandardControlData(ControlRef control, ControlKindState& state, ControlPartCode part, OSType tag,
                                std::int32_t size, const void* data);
// Fills the buffer (when large enough) and the size; eventNotHandledErr
// for a tag the kind does not keep itself.
OSStatus GetStandardControlData(ControlRef control, ControlKindState& state, ControlPartCode part, OSType tag,
                                std::int32_t* size, void* buffer);

// Edit text.
void PlaceCaret(ControlRef control, ControlKindState& state, HIPoint point, bool extend);
// Handles a key on the focused edit field, with the characters it typed
// (several when a compose sequence or an input method made them, none for
// a dead key); true when the field took the key.
bool EditTextKey(ControlRef control, ControlKindState& state, std::uint32_t keyCode, std::u16string_view typed,
                 std::uint32_t modifiers);
// An editing command of the Edit menu on the focused edit field, by the
// letter of its Command shortcut ('a' select all, 'c' copy, 'x' cut, 'v'
// paste, 'z' undo).
void EditTextCommand(ControlRef control, ControlKindState& state, char16_t letter);
std::u16string ShownText(const ControlKindState& state);

// Geometry of tabs and sliders, in the view's coordinates.
std::vector<CGRect> TabRects(const ControlKindState& state);
double SliderPosition(ControlRef control, std::int32_t value, bool vertical);
bool SliderIsVertical(ControlRef control);

// Text helpers.
std::u16string UnitsOf(CFStringRef string);
CFStringRef StringOf(const std::u16string& units);
std::string Utf8OfUnits(const std::u16string& units);
// The width of the text in the controls' font.
double TextWidth(const std::u16string& units);

constexpr double kControlFontSize = 12;
constexpr const char* kControlFontName = kInterfaceFontName;

}  // namespace wshost
