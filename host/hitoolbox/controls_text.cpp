// The control data of the standard controls, and editing in edit fields.
#include <algorithm>
#include <cstring>

#include "controls_internal.h"

namespace {

// Gets and sets the tagged data of standard controls, and holds the text helpers behind editing.
// SetStandardControlData and GetStandardControlData choose a branch by the control's kind and the
// tag, and pass values through SetValue and GetValue, which check sizes before copying. Text is
// kept in ControlKindState as UTF-16 units and converted to or from Mac Roman where a tag or a tab
// name asks for bytes. Selection offsets count those same units, so text changes and caret
// placement must keep them within the text. A kind and tag with no branch give eventNotHandledErr.
bool IsText(const wshost::ControlKindState& state) {
  return state.kind == kControlKindEditText || state.kind == kControlKindEditUnicodeText ||
         state.kind == kControlKindStaticText;
}

// Static text shares the text tags with the edit kinds but is left out here, which exempts it from
// the length limit in SetText.
bool IsEditText(const wshost::ControlKindState& state) {
  return state.kind == kControlKindEditText || state.kind == kControlKindEditUnicodeText;
}

// The length is explicit and no terminator is looked for, so a Pascal string is passed as its body
// and its length byte, as SetTabInfo does.
std::u16string FromMacRoman(const void* bytes, std::int32_t size) {
  CFStringRef string = CFStringCreateWithBytes(static_cast<const UInt8*>(bytes), size, kCFStringEncodingMacRoman, false);
  std::u16string units = wshost::UnitsOf(string);
  if (string != nullptr) CFRelease(string);
  return units;
}

// Converts in two passes: the first has no buffer and just measures, the second fills a vector of
// that length. Characters Mac Roman lacks become '?', so a round trip through this form can lose
// text.
std::vector<std::uint8_t> ToMacRoman(const std::u16string& units) {
  CFStringRef string = wshost::StringOf(units);
  const CFRange all{0, static_cast<CFIndex>(units.size())};
  CFIndex length = 0;
  CFStringGetBytes(string, all, kCFStringEncodingMacRoman, '?', false, nullptr, 0, &length);
  std::vector<std::uint8_t> bytes(static_cast<size_t>(length));
  if (length > 0) CFStringGetBytes(string, all, kCFStringEncodingMacRoman, '?', false, bytes.data(), length, &length);
  if (string != nullptr) CFRelease(string);
  return bytes;
}

// Brings both ends into 0 to the text length: with five units, -1 and 32767 become 0 and 5, the
// whole text. The ends are not put in order, so the start may lie after the end.
void ClampSelection(wshost::ControlKindState& state) {
  const int length = static_cast<int>(state.text.size());
  state.selectionStart = std::clamp(state.selectionStart, 0, length);
  state.selectionEnd = std::clamp(state.selectionEnd, 0, length);
}

void SetText(ControlRef control, wshost::ControlKindState& state, std::u16string text) {
  // The limit counts UTF-16 units, and text beyond it is dropped without an error.
  if (IsEditText(state) && text.size() > static_cast<size_t>(kEditTextLimit)) text.resize(kEditTextLimit);
  state.text = std::move(text);
  // Old offsets could point past the new text, so the selection collapses to a caret at its end.
  state.selectionStart = state.selectionEnd = static_cast<int>(state.text.size());
  state.undo.reset();  // the program's own text is no edit to undo
  HIViewSetNeedsDisplay(control, true);
}

// Copies a fixed-size value out: errDataSizeMismatch when the buffer is
// too small.
template <typename T>
OSStatus GetValue(const T& value, std::int32_t* size, void* buffer) {
  // A null buffer asks for the size alone. On a mismatch the caller's size is left as it was.
  const std::int32_t wanted = static_cast<std::int32_t>(sizeof value);
  if (buffer != nullptr && *size < wanted) return errDataSizeMismatch;
  if (buffer != nullptr) std::memcpy(buffer, &value, sizeof value);
  *size = wanted;
  return noErr;
}

// Takes a value when the size matches exactly and data is present; otherwise the target keeps its
// old value and callers report errDataSizeMismatch.
template <typename T>
bool SetValue(T& value, std::int32_t size, const void* data) {
  if (size != static_cast<std::int32_t>(sizeof value) || data == nullptr) return false;
  std::memcpy(&value, data, sizeof value);
  return true;
}

// The control holds its own reference to the menu. A null menu is accepted and detaches the
// present one.
OSStatus SetMenu(ControlRef control, wshost::ControlKindState& state, std::int32_t size, const void* data) {
  MenuRef menu = nullptr;
  if (!SetValue(menu, size, data)) return errDataSizeMismatch;
  // Retaining comes before releasing because both may be the same menu, whose last reference could
  // otherwise go in between.
  if (menu != nullptr) RetainMenu(menu);
  if (state.menu != nullptr) ReleaseMenu(state.menu);
  state.menu = menu;
  // The control's value is an item number, so its maximum follows the item count.
  SetControl32BitMaximum(control, CountMenuItems(menu));
  return noErr;
}

// Tabs are numbered from 1 and the control's maximum is their count. The name is the one field of
// the record that is used.
OSStatus SetTabInfo(ControlRef control, wshost::ControlKindState& state, ControlPartCode part, std::int32_t size,
                    const void* data) {
  ControlTabInfoRec info{};
  if (!SetValue(info, size, data)) return errDataSizeMismatch;
  if (part < 1 || part > control->maximum) return errInvalidPartCode;
  // Names are stored as they arrive, so the list may be shorter than the number of tabs until this
  // point. Growing it here makes the index below valid.
  if (state.tabNames.size() < static_cast<size_t>(control->maximum)) state.tabNames.resize(static_cast<size_t>(control->maximum));
  state.tabNames[static_cast<size_t>(part - 1)] = FromMacRoman(info.name + 1, info.name[0]);
  HIViewSetNeedsDisplay(control, true);
  return noErr;
}

// A tab that exists but was given no name yields an empty name, not an error.
OSStatus GetTabInfo(ControlRef control, const wshost::ControlKindState& state, ControlPartCode part, std::int32_t* size,
                    void* buffer) {
  if (part < 1 || part > control->maximum) return errInvalidPartCode;
  ControlTabInfoRec info{};
  if (static_cast<size_t>(part) <= state.tabNames.size()) {
    std::vector<std::uint8_t> name = ToMacRoman(state.tabNames[static_cast<size_t>(part - 1)]);
    // A Pascal string keeps its length in one byte, so 255 is the longest name that fits.
    name.resize(std::min<size_t>(name.size(), 255));
    info.name[0] = static_cast<unsigned char>(name.size());
    std::copy(name.begin(), name.end(), info.name + 1);
  }
  return GetValue(info, size, buffer);
}

OSStatus SetTextData(ControlRef control, wshost::ControlKindState& state, OSType tag, std::int32_t size,
                     const void* data) {
  switch (tag) {
    // Raw text may have any size, so this tag skips the exact size check the other tags make.
    case kControlEditTextTextTag: SetText(control, state, FromMacRoman(data, size)); return noErr;
    case kControlEditTextCFStringTag: {
      CFStringRef string = nullptr;
      if (!SetValue(string, size, data)) return errDataSizeMismatch;
      // The characters are copied into the state; the caller's string is neither retained nor
      // released here.
      SetText(control, state, wshost::UnitsOf(string));
      return noErr;
    }
    case kControlEditTextSelectionTag: {
      ControlEditTextSelectionRec selection{};
      if (!SetValue(selection, size, data)) return errDataSizeMismatch;
      // The offsets are stored as given and then clamped, so a caller may pass a large end to
      // select up to the end of the text.
      state.selectionStart = selection.selStart;
      state.selectionEnd = selection.selEnd;
      ClampSelection(state);
      HIViewSetNeedsDisplay(control, true);
      return noErr;
    }
    case kControlEditTextSingleLineTag: {
      std::uint8_t on = 0;
      if (!SetValue(on, size, data)) return errDataSizeMismatch;
      state.singleLine = on != 0;
      return noErr;
    }
    case kControlEditTextKeyFilterTag: return SetValue(state.keyFilter, size, data) ? OSStatus{noErr} : OSStatus{errDataSizeMismatch};
    case kControlEditTextValidationProcTag:
      return SetValue(state.validation, size, data) ? OSStatus{noErr} : OSStatus{errDataSizeMismatch};
    default: return eventNotHandledErr;
  }
}

OSStatus GetTextData(const wshost::ControlKindState& state, OSType tag, std::int32_t* size, void* buffer) {
  switch (tag) {
    case kControlEditTextTextTag: {
      const std::vector<std::uint8_t> bytes = ToMacRoman(state.text);
      // A short buffer is no error here, unlike in GetValue: for ten bytes of text and a buffer of
      // four, four are copied and the size reports ten, so the caller can see that text was cut.
      if (buffer != nullptr) std::memcpy(buffer, bytes.data(), std::min<size_t>(bytes.size(), static_cast<size_t>(*size)));
      *size = static_cast<std::int32_t>(bytes.size());
      return noErr;
    }
    case kControlEditTextCFStringTag: {
      if (buffer != nullptr && *size < static_cast<std::int32_t>(sizeof(CFStringRef))) return errDataSizeMismatch;
      if (buffer != nullptr) {
        // StringOf gives a reference that must be released, as ToMacRoman does, and here that duty
        // passes to the caller. It is made just when there is a buffer to receive it, so a size
        // query leaves nothing to release.
        CFStringRef copy = wshost::StringOf(state.text);
        std::memcpy(buffer, &copy, sizeof copy);
      }
      *size = sizeof(CFStringRef);
      return noErr;
    }
    case kControlEditTextSelectionTag: {
      // The record's fields have 16 bits, so larger offsets are reported as 32767 instead of
      // wrapping to negative numbers.
      const ControlEditTextSelectionRec selection{static_cast<std::int16_t>(std::min(state.selectionStart, 32767)),
                                                  static_cast<std::int16_t>(std::min(state.selectionEnd, 32767))};
      return GetValue(selection, size, buffer);
    }
    case kControlEditTextSingleLineTag: return GetValue(static_cast<std::uint8_t>(state.singleLine), size, buffer);
    case kControlEditTextKeyFilterTag: return GetValue(state.keyFilter, size, buffer);
    case kControlEditTextValidationProcTag: return GetValue(state.validation, size, buffer);
    default: return eventNotHandledErr;
  }
}

}  // namespace

OSStatus wshost::SetStandardControlData(ControlRef control, ControlKindState& state, ControlPartCode part, OSType tag,
                                        std::int32_t size, const void* data) {
  if (state.kind == kControlKindPopupButton && tag == kControlPopupButtonMenuHandleTag) {
    return SetMenu(control, state, size, data);
  }
  if (state.kind == kControlKindTabs && tag == kControlTabInfoTag) return SetTabInfo(control, state, part, size, data);
  if (state.kind == kControlKindPushButton && (tag == kControlPushButtonDefaultTag || tag == kControlPushButtonCancelTag)) {
    std::uint8_t on = 0;
    if (!SetValue(on, size, data)) return errDataSizeMismatch;
    (tag == kControlPushButtonDefaultTag ? state.isDefault : state.isCancel) = on != 0;
    HIViewSetNeedsDisplay(control, true);
    return noErr;
  }
  if (IsText(state)) return SetTextData(control, state, tag, size, data);
  return eventNotHandledErr;
}

OSStatus wshost::GetStandardControlData(ControlRef control, ControlKindState& state, ControlPartCode part, OSType tag,
                                        std::int32_t* size, void* buffer) {
  if (state.kind == kControlKindPopupButton && tag == kControlPopupButtonMenuHandleTag) {
    // The menu is handed out without an extra reference; the control still holds its own.
    return GetValue(state.menu, size, buffer);
  }
  if (state.kind == kControlKindTabs && tag == kControlTabInfoTag) return GetTabInfo(control, state, part, size, buffer);
  if (IsText(state)) return GetTextData(state, tag, size, buffer);
  return eventNotHandledErr;
}

// A password shows one bullet per UTF-16 unit, so an offset in the shown text is also valid in the
// real text.
std::u16string wshost::ShownText(const ControlKindState& state) {
  return state.password ? std::u16string(state.text.size(), u'\u2022') : state.text;
}

// Expects a point from which the view's bounds origin has been taken off, as TrackStandardControl
// does.
void wshost::PlaceCaret(ControlRef control, ControlKindState& state, HIPoint point, bool extend) {
  // The first character whose middle lies right of the point; widths of
  // prefixes grow with their length, so a binary search finds it.
  const std::u16string shown = ShownText(state);
  size_t low = 0, high = shown.size();
  while (low < high) {
    const size_t i = (low + high) / 2;
    // Text starts 3 pixels in, and the mean of two neighbouring prefix widths is the middle of
    // character i. If characters are 10 wide, character 2 has its middle at 3 + (20 + 30) / 2 =
    // 28, so a point at 27 gives offset 2 and one at 28 gives 3.
    const double middle = 3 + (TextWidth(shown.substr(0, i)) + TextWidth(shown.substr(0, i + 1))) / 2;
    if (point.x < middle) {
      high = i;
    } else {
      low = i + 1;
    }
  }
  const int at = static_cast<int>(low);
  // The start is the anchor of a drag: extending moves the end alone, which may then lie before
  // the start.
  if (!extend) state.selectionStart = at;
  state.selectionEnd = at;
  HIViewSetNeedsDisplay(control, true);
}
