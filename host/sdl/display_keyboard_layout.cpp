// The keyboard layout of the X server's keyboard map: for each key of the
// typing block, found by its place on the keyboard (XKB's key names), the
// characters it types without and with Shift in the current group.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <string>
#include <utility>

#include "HostInput.h"
#include "Keyboards.h"
#include "SDLInput.h"

namespace {

// Where each Mac key sits, by XKB's name of that place.
struct KeyPlace {
  std::uint16_t macKeyCode;
  char xkbName[5];
};

constexpr KeyPlace kTypingKeys[] = {
    {0x00, "AC01"}, {0x01, "AC02"}, {0x02, "AC03"}, {0x03, "AC04"}, {0x04, "AC06"}, {0x05, "AC05"}, {0x06, "AB01"},
    {0x07, "AB02"}, {0x08, "AB03"}, {0x09, "AB04"}, {0x0A, "LSGT"}, {0x0B, "AB05"}, {0x0C, "AD01"}, {0x0D, "AD02"},
    {0x0E, "AD03"}, {0x0F, "AD04"}, {0x10, "AD06"}, {0x11, "AD05"}, {0x12, "AE01"}, {0x13, "AE02"}, {0x14, "AE03"},
    {0x15, "AE04"}, {0x16, "AE06"}, {0x17, "AE05"}, {0x18, "AE12"}, {0x19, "AE09"}, {0x1A, "AE07"}, {0x1B, "AE11"},
    {0x1C, "AE08"}, {0x1D, "AE10"}, {0x1E, "AD12"}, {0x1F, "AD09"}, {0x20, "AD07"}, {0x21, "AD11"}, {0x22, "AD08"},
    {0x23, "AD10"}, {0x25, "AC09"}, {0x26, "AC07"}, {0x27, "AC11"}, {0x28, "AC08"}, {0x29, "AC10"}, {0x2A, "BKSL"},
    {0x2B, "AB08"}, {0x2C, "AB10"}, {0x2D, "AB06"}, {0x2E, "AB07"}, {0x2F, "AB09"}, {0x32, "TLDE"},
};

// The character a key symbol types (one UTF-16 unit); 0 for none.
char16_t CharacterOf(KeySym symbol) {
  switch (symbol) {
    case XK_dead_grave: return carbonhost::kDeadGraveKey;
    case XK_dead_acute: return carbonhost::kDeadAcuteKey;
    case XK_dead_circumflex: return carbonhost::kDeadCircumflexKey;
    case XK_dead_tilde: return carbonhost::kDeadTildeKey;
    case XK_dead_diaeresis: return carbonhost::kDeadDiaeresisKey;
    default: break;
  }
  const std::uint32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(symbol));
  return character >= 0x20 && character != 0x7F && character < 0x10000 ? static_cast<char16_t>(character) : 0;
}

// The X key code at the named place; 0 when the keyboard has none there.
KeyCode KeyCodeNamed(const XkbDescRec& keyboard, const char* name) {
  for (int code = keyboard.min_key_code; code <= keyboard.max_key_code; ++code) {
    if (std::strncmp(keyboard.names->keys[code].name, name, XkbKeyNameLength) == 0) return static_cast<KeyCode>(code);
  }
  return 0;
}

// What the key types at the level of the group (the first group when the
// key has nothing in that one).
char16_t Typed(Display* display, KeyCode code, int group, int level) {
  KeySym symbol = XkbKeycodeToKeysym(display, code, group, level);
  if (symbol == NoSymbol && group != 0) symbol = XkbKeycodeToKeysym(display, code, 0, level);
  return symbol != NoSymbol ? CharacterOf(symbol) : 0;
}

std::string GroupName(Display* display, const XkbDescRec& keyboard, int group) {
  const Atom atom = keyboard.names->groups[group];
  char* name = atom != None ? XGetAtomName(display, atom) : nullptr;
  std::string text = name != nullptr && name[0] != '\0' ? name : "Display keyboard";
  if (name != nullptr) XFree(name);
  return text;
}

bool UseKeyboardMapOf(Display* display) {
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (keyboard == nullptr) return false;
  if (XkbGetNames(display, XkbKeyNamesMask | XkbGroupNamesMask, keyboard) != Success || keyboard->names == nullptr) {
    XkbFreeKeyboard(keyboard, 0, True);
    return false;
  }
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  const int group = state.group;
  carbonhost::LayoutTables tables;
  for (const KeyPlace& place : kTypingKeys) {
    const KeyCode code = KeyCodeNamed(*keyboard, place.xkbName);
    if (code == 0) continue;
    tables.plain[place.macKeyCode] = Typed(display, code, group, 0);
    tables.shifted[place.macKeyCode] = Typed(display, code, group, 1);
  }
  const std::string name = GroupName(display, *keyboard, group);
  XkbFreeKeyboard(keyboard, 0, True);
  return carbonhost::InstallKeyboardLayout(name.c_str(), carbonhost::kDisplayKeyboardLayoutIdentifier, tables) == noErr;
}

}  // namespace

bool sdlhost::UseDisplayKeyboardLayout(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  return UseKeyboardMapOf(info.info.x11.display);
}

namespace {

Display* gHeldKeysDisplay = nullptr;

// The Carbon modifiers of the modifier keys the X server's keyboard holds
// down now; Ctrl and Super are the Command keys (see the scan-code table).
std::uint32_t HeldModifiers() {
  static constexpr std::pair<KeySym, std::uint32_t> kModifierKeys[] = {
      {XK_Control_L, cmdKey},  {XK_Super_L, cmdKey},         {XK_Control_R, cmdKey},    {XK_Super_R, cmdKey},
      {XK_Shift_L, shiftKey},  {XK_Shift_R, rightShiftKey}, {XK_Alt_L, optionKey},     {XK_Alt_R, rightOptionKey}};
  if (gHeldKeysDisplay == nullptr) return 0;
  char keys[32] = {};
  XQueryKeymap(gHeldKeysDisplay, keys);
  std::uint32_t held = 0;
  for (const auto& [symbol, modifier] : kModifierKeys) {
    const KeyCode code = XKeysymToKeycode(gHeldKeysDisplay, symbol);
    if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0) held |= modifier;
  }
  return held;
}

}  // namespace

void sdlhost::AskHeldModifiers(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  const bool onX = window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
                   info.subsystem == SDL_SYSWM_X11;
  gHeldKeysDisplay = onX ? info.info.x11.display : nullptr;
  carbonhost::SetHeldModifiersProc(onX ? &HeldModifiers : nullptr);
}
