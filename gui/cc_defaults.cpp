/*
 * Builds, stores and hands out the block of control defaults of a process, and turns the image ids
 * in it into loaded images. ccInit attaches a fresh block from MakeDefaults; ccSetControlData
 * stores a filled block and then loads images through the list that ccSkinImageSlots makes. An
 * image slot holds either a resource id or an image pointer, told apart by value, so loading
 * replaces ids in place. ccGetDefaultData looks the block up again on each call and refreshes
 * pCCDefData.
 */
#include <cstring>

#include "WinWindowCalls.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "dib.h"

CCDEFAULTDATA* pCCDefData = nullptr;

namespace {

constexpr int kDefaultScrollLines = 3;
constexpr DWORD kPlatformWindowsNT = 2;
constexpr DWORD kPlatformWindows = 1;
constexpr UINT kWheelScrollLinesAction = 0x68;
// The first resource id of the library's own scroll-bar images.
constexpr std::uint16_t kLibraryScrollImageIds = 19;

// The defaults every process starts from.
CCDEFAULTDATA MakeDefaults(HINSTANCE skinModule) {
  CCDEFAULTDATA defaults{};
  defaults.skinModule = skinModule;
  // The scroll bar ids set below belong to the library, so hInstDll must already be set here;
  // ccFillSkinDefaults later changes the module together with the ids.
  defaults.imageModule = hInstDll;
  defaults.paletteIndexFlag = 1;
  defaults.callbackBorderWidth = 1;
  defaults.scrollMetrics[2] = 10;
  defaults.scrollMetrics[3] = 10;
  defaults.comboDropHeight = 18;
  std::strcpy(defaults.button.faceName, "Courier New");
  defaults.button.fontSlot = 9;
  // Marks stateColours as colours: a value such as 251 would otherwise pass for a resource id, and
  // AddButtonSlots would offer it for loading.
  defaults.button.colourBackgrounds = 1;
  const COLORREF stateColours[kButtonStates] = {251, 255, 4, 0};
  for (int state = 0; state < kButtonStates; ++state) defaults.button.stateColours[state] = ccColourSlot(stateColours[state]);
  defaults.edit.staticTextColour = 0x00FFFF;
  defaults.scroll.loadPending = 1;
  // The id moves on once per entry and not per state: vertical entry 0 gets 19 in all its states,
  // entry 1 gets 20, and the horizontal bar carries on where the vertical one ends.
  std::uint16_t id = kLibraryScrollImageIds;
  for (tag_CCSCROLLSET* set : {&defaults.scroll.vertical[0], &defaults.scroll.horizontal[0]}) {
    for (int entry = 0; entry < kScrollBarEntries; ++entry, ++id) {
      for (CCIMAGE& state : set[entry].states) state = ccImageId(id);
    }
  }
  defaults.tree.metrics[0] = 3;
  defaults.tree.metrics[1] = 3;
  defaults.tree.colours[1] = 0x00FF00;
  defaults.tree.colours[2] = 0xFFFFFF;
  return defaults;
}

void AddSlots(std::vector<CcSkinSlot>& slots, const char* family, CCIMAGE* first, int count) {
  for (int index = 0; index < count; ++index) slots.push_back({family, first + index});
}

void AddScrollSet(std::vector<CcSkinSlot>& slots, tag_CCSCROLLSET& set) { AddSlots(slots, "scroll bar", set.states, 3); }

void AddScrollSlots(std::vector<CcSkinSlot>& slots, tag_CCSCROLLDATA& scroll) {
  for (tag_CCSCROLLSET& set : scroll.vertical) AddScrollSet(slots, set);
  if (scroll.verticalTrackPresent != 0) AddScrollSet(slots, scroll.verticalTrack);
  for (tag_CCSCROLLSET& set : scroll.horizontal) AddScrollSet(slots, set);
  if (scroll.horizontalTrackPresent != 0) AddScrollSet(slots, scroll.horizontalTrack);
  for (tag_CCSCROLLSET& set : scroll.further) AddScrollSet(slots, set);
}

void AddButtonSlots(std::vector<CcSkinSlot>& slots, tag_BUTTONDATA& button) {
  AddSlots(slots, "button", button.checkBox, kButtonStates);
  AddSlots(slots, "button", button.radioButton, kButtonStates);
  AddSlots(slots, "button", button.leftCaps, kButtonStates);
  AddSlots(slots, "button", button.middles, kButtonStates);
  AddSlots(slots, "button", button.rightCaps, kButtonStates);
  if (button.colourBackgrounds == 0) {
    AddSlots(slots, "button", button.stateColours, kButtonStates);
  }
  // Check and radio boxes have one more image than the other button sets, at index kButtonStates.
  slots.push_back({"button", &button.checkBox[kButtonStates]});
  slots.push_back({"button", &button.radioButton[kButtonStates]});
}

void AddTabSlots(std::vector<CcSkinSlot>& slots, tag_CCTABDATA& tab) {
  slots.push_back({"tab", &tab.background});
  for (tag_CCTABSTATE& state : tab.states) AddSlots(slots, "tab", state.images, 2);
}

// The image of a slot that still holds its id, put in palette-relative
// form when the defaults ask for it.
void LoadSlot(CCIMAGE& slot, HINSTANCE module, bool toPaletteIndices) {
  // A pointer here means the image is already loaded, so going through the same block again does
  // not load it twice.
  if (!ccHoldsImageId(slot)) return;
  slot = guiLoadDibRes(module, ccImageIdOf(slot));
  if (toPaletteIndices) dibColorsToIndices(slot);
}

int WidthOrOne(const BITMAPINFOHEADER* image) { return image != nullptr ? image->biWidth : 1; }

void RecordScrollMetrics(CCDEFAULTDATA& defaults) {
  tagSIZE arrow{};
  tagSIZE thumb{};
  // Entry 0 is an arrow and entry 2 the start of the thumb; when an image gives no dimensions the
  // old metrics stay, such as the 10 by 10 thumb from MakeDefaults.
  if (dibGetDibDimensions(defaults.scroll.vertical[0].states[0], &arrow)) {
    defaults.scrollMetrics[0] = arrow.cx;
    defaults.scrollMetrics[1] = arrow.cy;
  }
  if (dibGetDibDimensions(defaults.scroll.vertical[2].states[0], &thumb)) {
    defaults.scrollMetrics[2] = thumb.cx;
    defaults.scrollMetrics[3] = thumb.cy;
  }
}

void LoadSkinImages(CCDEFAULTDATA& defaults) {
  // Scroll bar images load only while this flag is set, and it is cleared below; the other
  // families are gone through on every call.
  const bool scrollPending = defaults.scroll.loadPending != 0;
  const bool toIndices = defaults.paletteIndexFlag != 0;
  for (const CcSkinSlot& slot : ccSkinImageSlots(defaults)) {
    if (std::strcmp(slot.family, "scroll bar") == 0 && !scrollPending) continue;
    LoadSlot(*slot.slot, defaults.imageModule, toIndices);
  }
  if (scrollPending) {
    RecordScrollMetrics(defaults);
    defaults.scroll.loaded = 1;
    defaults.scroll.loadPending = 0;
  }
  // Must follow the loop: before it border[7] may still be an id, and WidthOrOne would read
  // through it as a pointer.
  defaults.edit.borderWidth = WidthOrOne(defaults.edit.border[7]);
  defaults.list.borderWidth = WidthOrOne(defaults.list.border[7]);
}

}  // namespace

CCIMAGE ccImageId(std::uint16_t id) { return reinterpret_cast<CCIMAGE>(static_cast<ULONG_PTR>(id)); }

// Windows keeps the lowest 64 KB of addresses unused, so a value up to 0xFFFF cannot be a real
// image pointer. Null counts as id 0 and gives true.
bool ccHoldsImageId(CCIMAGE slot) { return reinterpret_cast<ULONG_PTR>(slot) <= 0xFFFF; }

std::uint16_t ccImageIdOf(CCIMAGE slot) {
  return static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(slot) & 0xFFFF);
}

CCIMAGE ccColourSlot(COLORREF colour) { return reinterpret_cast<CCIMAGE>(static_cast<ULONG_PTR>(colour)); }

COLORREF ccStateColour(CCIMAGE slot) { return static_cast<COLORREF>(reinterpret_cast<ULONG_PTR>(slot)); }

// The entries point into the given block, so the list is good only while that block lives and
// stays where it is.
std::vector<CcSkinSlot> ccSkinImageSlots(CCDEFAULTDATA& defaults) {
  std::vector<CcSkinSlot> slots;
  AddScrollSlots(slots, defaults.scroll);
  AddButtonSlots(slots, defaults.button);
  AddSlots(slots, "edit", defaults.edit.border, 8);
  AddSlots(slots, "list box", defaults.list.border, 8);
  slots.push_back({"tree view", &defaults.tree.collapsedButton});
  slots.push_back({"tree view", &defaults.tree.expandedButton});
  AddTabSlots(slots, defaults.tab);
  return slots;
}

CCDEFAULTDATA* ccInit(HINSTANCE skinModule) {
  const CCDEFAULTDATA defaults = MakeDefaults(skinModule);
  cguiClientAttach(GetCurrentProcessId(), kCguiControlData, &defaults, sizeof defaults);
  return ccGetDefaultData();
}

int ccSetControlData(HINSTANCE, CCDEFAULTDATA* defaults) {
  if (defaults == nullptr) return 0;
  cguiNewClientData(GetCurrentProcessId(), kCguiControlData, defaults, sizeof *defaults);
  CCDEFAULTDATA* target = ccGetDefaultData();
  if (target == nullptr) target = defaults;  // no process data yet: the caller's block only
  // With no module there is nowhere to load from; the ids stay in their slots and the call still
  // returns 1.
  if (target->imageModule != nullptr) LoadSkinImages(*target);
  return 1;
}

CCDEFAULTDATA* ccGetDefaultData() {
  pCCDefData = static_cast<CCDEFAULTDATA*>(cguiDataFromProcessId(nullptr, kCguiControlData));
  return pCCDefData;
}

int CCGetNumScrollLines() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // Windows NT 4 and later answer through SystemParametersInfoA; NT 3.x and Windows 9x go on to
  // ask the MSWHEEL window. A setting of one page per notch is UINT_MAX and comes back as -1.
  if (version.dwPlatformId == kPlatformWindowsNT && version.dwMajorVersion > 3) {
    UINT lines = 0;
    if (SystemParametersInfoA(kWheelScrollLinesAction, 0, &lines, 0)) return static_cast<int>(lines);
    return kDefaultScrollLines;
  }
  if (version.dwPlatformId == kPlatformWindows || version.dwPlatformId == kPlatformWindowsNT) {
    const HWND wheel = FindWindowA("MouseZ", "Magellan MSWHEEL");
    const UINT message = RegisterWindowMessageA("MSH_SCROLL_LINES_MSG");
    if (wheel != nullptr && message != 0) return static_cast<int>(SendMessageA(wheel, message, 0, 0));
  }
  return kDefaultScrollLines;
}
