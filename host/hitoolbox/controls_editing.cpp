// Editing in edit fields: typing, deleting, moving the caret, the Command
// shortcuts with the system clipboard, and one level of undo.
#include <algorithm>

#include "Keyboards.h"
#include "Scrap.h"
#include "controls_internal.h"

namespace {

using wshost::ControlKindState;

// Mac key codes of the keys that are not known by their characters.
enum : std::uint32_t { kKeyReturn = 0x24, kKeyEnter = 0x34, kKeyKeypadEnter = 0x4C };

enum : char16_t {
  kHomeChar = 1, kEndChar = 4, kBackspaceChar = 8, kLeftArrowChar = 28, kRightArrowChar = 29, kDeleteChar = 127,
};

bool IsReturnKey(std::uint32_t keyCode) {
  return keyCode == kKeyReturn || keyCode == kKeyEnter || keyCode == kKeyKeypadEnter;
}

std::pair<int, int> Selected(const ControlKindState& state) {
  return {std::min(state.selectionStart, state.selectionEnd), std::max(state.selectionStart, state.selectionEnd)};
}

std::u16string SelectedText(const ControlKindState& state) {
  const auto [from, to] = Selected(state);
  return state.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// Keeps what the field holds before an edit, unless the edit continues a
// run of typing.
void BeginEdit(ControlKindState& state, bool typing) {
  if (!(typing && state.typing && state.undo)) {
    state.undo = ControlKindState::Snapshot{state.text, state.selectionStart, state.selectionEnd};
  }
  state.typing = typing;
}

// Puts the text in place of the selection; false (and nothing changed)
// when the field would hold more than it may.
bool Replace(ControlKindState& state, const std::u16string& text, bool typing) {
  const auto [from, to] = Selected(state);
  if (state.text.size() - static_cast<size_t>(to - from) + text.size() > static_cast<size_t>(kEditTextLimit)) return false;
  BeginEdit(state, typing);
  state.text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
  state.selectionStart = state.selectionEnd = from + static_cast<int>(text.size());
  return true;
}

// Deletes the selection, or the character before (Backspace) or after
// (Delete) the caret; true when the text changed.
bool Delete(ControlKindState& state, bool backwards) {
  const auto [from, to] = Selected(state);
  if (from != to) return Replace(state, u"", false);
  const int at = backwards ? from - 1 : from;
  if (at < 0 || at >= static_cast<int>(state.text.size())) return false;
  BeginEdit(state, false);
  state.text.erase(static_cast<size_t>(at), 1);
  state.selectionStart = state.selectionEnd = at;
  return true;
}

void MoveCaret(ControlKindState& state, int to, bool extend) {
  state.selectionEnd = std::clamp(to, 0, static_cast<int>(state.text.size()));
  if (!extend) state.selectionStart = state.selectionEnd;
  state.typing = false;
}

// Swaps the field with what it held before the last edit.
bool Undo(ControlKindState& state) {
  if (!state.undo) return false;
  ControlKindState::Snapshot now{state.text, state.selectionStart, state.selectionEnd};
  state.text = std::move(state.undo->text);
  state.selectionStart = state.undo->selectionStart;
  state.selectionEnd = state.undo->selectionEnd;
  state.undo = std::move(now);
  state.typing = false;
  return true;
}

// The system clipboard's text.
ScrapRef Clipboard(OptionBits options) {
  ScrapRef scrap = nullptr;
  GetScrapByName(HostClipboardScrapName(), options, &scrap);
  return scrap;
}

void Copy(const std::u16string& text) {
  PutScrapFlavor(Clipboard(kScrapClearNamedScrap), kScrapFlavorTypeUnicode, kScrapFlavorMaskNone,
                 static_cast<Size>(text.size() * sizeof(char16_t)), text.data());
}

std::u16string ClipboardText() {
  ScrapRef scrap = Clipboard(kScrapGetNamedScrap);
  Size size = 0;
  if (GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size) != noErr || size <= 0) return {};
  std::u16string text(static_cast<size_t>(size) / sizeof(char16_t), u'\0');
  size = static_cast<Size>(text.size() * sizeof(char16_t));
  if (GetScrapFlavorData(scrap, kScrapFlavorTypeUnicode, &size, text.data()) != noErr) return {};
  text.resize(static_cast<size_t>(size) / sizeof(char16_t));
  return text;
}

// What a field can hold: a classic edit field keeps Mac Roman text, a
// Unicode one any character but the control characters.
bool Holds(const ControlKindState& state, char16_t c) {
  if (c < 0x20 || c == kDeleteChar) return false;
  if (state.kind != kControlKindEditText) return true;
  CFStringRef one = CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(&c), 1);
  UInt8 byte = 0;
  const CFIndex converted = CFStringGetBytes(one, CFRange{0, 1}, kCFStringEncodingMacRoman, 0, false, &byte, 1, nullptr);
  CFRelease(one);
  return converted == 1;
}

// The letter of a Command shortcut: the character the key types, or on a
// layout whose letters are not Latin the letter of the key on the U.S.
// layout, as Command shortcuts work on such layouts.
char16_t ShortcutLetter(std::uint32_t keyCode, char16_t character) {
  const char16_t lower = character >= u'A' && character <= u'Z' ? character | 0x20 : character;
  if (lower >= u'a' && lower <= u'z') return lower;
  KeyboardLayoutRef us = nullptr;
  const void* data = nullptr;
  if (KLGetKeyboardLayoutWithIdentifier(0, &us) != noErr || KLGetKeyboardLayoutProperty(us, kKLuchrData, &data) != noErr) {
    return lower;
  }
  UniChar typed = 0;
  unsigned long length = 0;
  std::uint32_t deadKeyState = 0;
  UCKeyTranslate(static_cast<const UCKeyboardLayout*>(data), static_cast<std::uint16_t>(keyCode), kUCKeyActionDisplay, 0,
                 0, 0, &deadKeyState, 1, &length, &typed);
  return length == 1 ? typed : lower;
}

// Command-A selects all, -C copies, -X cuts, -V pastes, -Z undoes; true
// when the text changed.
bool CommandKey(ControlKindState& state, char16_t letter) {
  switch (letter) {
    case u'a':
      state.selectionStart = 0;
      state.selectionEnd = static_cast<int>(state.text.size());
      state.typing = false;
      return false;
    case u'c':
      if (!state.password && state.selectionStart != state.selectionEnd) Copy(SelectedText(state));
      return false;
    case u'x':
      if (state.password || state.selectionStart == state.selectionEnd) return false;
      Copy(SelectedText(state));
      return Replace(state, u"", false);
    case u'v': {
      std::u16string pasted = ClipboardText();
      std::erase_if(pasted, [&state](char16_t c) {
        return (state.singleLine && (c == u'\r' || c == u'\n')) || (!Holds(state, c) && c != u'\r' && c != u'\n' && c != u'\t');
      });
      return !pasted.empty() && Replace(state, pasted, false);
    }
    case u'z': return Undo(state);
    default: return false;
  }
}

// A key without Command: true when the field took it.
bool PlainKey(ControlKindState& state, std::uint32_t keyCode, char16_t character, bool extend) {
  const auto [from, to] = Selected(state);
  if (IsReturnKey(keyCode)) {
    if (state.singleLine) return false;
    Replace(state, u"\r", true);
  } else if (character == kBackspaceChar || character == kDeleteChar) {
    Delete(state, character == kBackspaceChar);
  } else if (character == kLeftArrowChar || character == kRightArrowChar) {
    const int step = character == kLeftArrowChar ? -1 : 1;
    MoveCaret(state, from != to && !extend ? (step < 0 ? from : to) : state.selectionEnd + step, extend);
  } else if (character == kHomeChar || character == kEndChar) {
    MoveCaret(state, character == kHomeChar ? 0 : static_cast<int>(state.text.size()), extend);
  } else if (!Holds(state, character)) {
    return false;  // Tab, Escape, control characters, and what the field cannot keep
  } else {
    Replace(state, std::u16string(1, character), true);  // past the limit the key is refused
  }
  return true;
}

// The key filter sees each character as the Mac Roman code it has ('?'
// for others); false when it blocked the key.
bool FilterPasses(ControlRef control, ControlKindState& state, std::uint32_t keyCode, char16_t character,
                  std::uint32_t modifiers) {
  if (state.keyFilter == nullptr) return true;
  std::int16_t filterKey = static_cast<std::int16_t>(keyCode);
  UInt8 macRoman = '?';
  CFStringRef one = CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(&character), 1);
  CFStringGetBytes(one, CFRange{0, 1}, kCFStringEncodingMacRoman, '?', false, &macRoman, 1, nullptr);
  CFRelease(one);
  std::int16_t filterChar = macRoman;
  std::uint16_t filterModifiers = static_cast<std::uint16_t>(modifiers);
  return state.keyFilter(control, &filterKey, &filterChar, &filterModifiers) != kControlKeyFilterBlockKey;
}

bool EditOneCharacter(ControlRef control, ControlKindState& state, std::uint32_t keyCode, char16_t character,
                      std::uint32_t modifiers) {
  if (!FilterPasses(control, state, keyCode, character, modifiers)) return true;
  if (wshost::LiveView(control) == nullptr) return true;
  if ((modifiers & cmdKey) != 0) {
    if (CommandKey(state, ShortcutLetter(keyCode, character)) && state.validation != nullptr) state.validation(control);
  } else if (!PlainKey(state, keyCode, character, (modifiers & shiftKey) != 0)) {
    return false;
  }
  if (wshost::LiveView(control) != nullptr) HIViewSetNeedsDisplay(control, true);
  return true;
}

}  // namespace

bool wshost::EditTextKey(ControlRef control, ControlKindState& state, std::uint32_t keyCode, std::u16string_view typed,
                         std::uint32_t modifiers) {
  if (typed.empty()) return false;
  bool took = false;
  for (const char16_t character : typed) {
    if (LiveView(control) == nullptr) break;
    took = EditOneCharacter(control, state, keyCode, character, modifiers) || took;
  }
  return took;
}

void wshost::EditTextCommand(ControlRef control, ControlKindState& state, char16_t letter) {
  if (CommandKey(state, letter) && state.validation != nullptr) state.validation(control);
  if (LiveView(control) != nullptr) HIViewSetNeedsDisplay(control, true);
}
