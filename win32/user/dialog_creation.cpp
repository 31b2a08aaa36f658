// Making a dialog and its controls from a dialog template.
#include <cstdint>
#include <vector>

#include "CHFont.h"
#include "CHWindow.h"
#include "WinGDIObjects.h"
#include "CWindowManager.h"
#include "CWindowProcedure.h"
#include "ResourceTemplates.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"

namespace {

// While set, showing the dialog leaves its window of the window system
// hidden, so that it appears only once it has been placed.
constexpr int kHoldHiddenValue = -1000;
constexpr std::size_t kMaxTitleUnits = 1024;

// The font a dialog's template asks for: its own, or (without a face name)
// the system font, which is not ours to release.
struct DialogFont {
  CHFont* font = nullptr;
  bool created = false;

  explicit DialogFont(const LOGFONTW& logicalFont) {
    if (logicalFont.lfFaceName[0] == 0) {
      font = static_cast<CHFont*>(CHObject::FromHandle(GetStockObject(SYSTEM_FONT), kHandleFont));
    } else {
      font = new CHFont(&logicalFont);
      created = true;
    }
  }
  ~DialogFont() {
    if (created) font->Release();
  }
  DialogFont(const DialogFont&) = delete;
  DialogFont& operator=(const DialogFont&) = delete;
  WPARAM Handle() const { return reinterpret_cast<WPARAM>(font->GetHandle()); }
};

void ToPixels(const CHFont& font, CREATESTRUCTW& create) {
  RECT rect{create.x, create.y, create.x + create.cx, create.y + create.cy};
  font.GetDialogRectInPixels(rect);
  create.x = rect.left;
  create.y = rect.top;
  create.cx = rect.right - rect.left;
  create.cy = rect.bottom - rect.top;
}

bool IsStringTitle(LPCWSTR title) { return reinterpret_cast<std::uintptr_t>(title) > 0xFFFF; }

CHWindow* CreateFromRecord(CREATESTRUCTW& create, CWindowProcedure* procedure, bool wide) {
  if (wide) return CHWindow::Create(&create, procedure);
  CREATESTRUCTA ansi{};
  Wyndle::ExtractAnsiTemplate(create, ansi);
  return CHWindow::Create(&ansi, procedure);
}

// The default push button, once a control says it is one.
struct DefaultButton {
  bool found = false;
  LONG_PTR id = 0;
};

// What making one dialog carries from step to step.
struct DialogBuild {
  Wyndle::TemplateBytes bytes;
  bool extended = false;
  bool wide = false;
  CREATESTRUCTW record{};
  WORD itemCount = 0;
  const BYTE* items = nullptr;
  CWindowProcedure* procedure = nullptr;
  LPARAM initParameter = 0;
  DefaultButton defaultButton;
};

// Creates one control; the first that says it is the default button gives
// its id. False when it cannot be made.
bool CreateItem(CREATESTRUCTW& create, const DialogFont& font, bool wide, DefaultButton& defaultButton) {
  ToPixels(*font.font, create);
  std::vector<std::uint16_t> stripped;
  if (IsStringTitle(create.lpszName)) {
    stripped.resize(kMaxTitleUnits);
    Wyndle::StripAmpersands(create.lpszName, stripped.data(), stripped.size());
    create.lpszName = stripped.data();
  }
  CHWindow* item = CreateFromRecord(create, nullptr, wide);
  if (item == nullptr) return false;
  const HWND handle = item->GetHWND();
  if (font.created) SendMessageW(handle, WM_SETFONT, font.Handle(), 0);
  if (!defaultButton.found && IsWindow(handle) &&
      (SendMessageW(handle, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0) {
    defaultButton = {true, GetWindowLongA(handle, GWL_ID)};
  }
  return true;
}

// With "SwapOKCancel" set, OK (or failing that the default button) and
// Cancel exchange their frames.
void SwapOKAndCancel(const CHWindow& dialog, const DefaultButton& defaultButton) {
  if (!Wyndle::GetConfigFlag(Wyndle::kConfigSwapOKCancel)) return;
  CHWindow* ok = dialog.GetChildByID(IDOK);
  if (ok == nullptr && defaultButton.found) ok = dialog.GetChildByID(defaultButton.id);
  CHWindow* cancel = dialog.GetChildByID(IDCANCEL);
  if (ok == nullptr || cancel == nullptr || ok == cancel) return;
  CGRect okFrame{};
  CGRect cancelFrame{};
  ok->GetFrame(okFrame, false);
  cancel->GetFrame(cancelFrame, false);
  ok->SetFrame(cancelFrame, true);
  cancel->SetFrame(okFrame, true);
}

// The first tab stop, else the first enabled child.
HWND FirstFocusControl(const CHWindow& dialog) {
  if (HWND first = GetNextDlgTabItem(dialog.GetHWND(), nullptr, FALSE)) return first;
  for (std::size_t i = 0; i < dialog.GetNumChildren(); ++i) {
    if (const CHWindow* child = dialog.GetChildByIndex(i); child->IsEnabled()) return child->GetHWND();
  }
  return nullptr;
}

// Places a dialog held hidden where alerts go on its parent's screen (the
// main screen without a parent), then lets it show.
void PlaceOnParentScreen(HWND dialog, HWND parent) {
  CHWindow* object = CHWindow::FromHandle(dialog);
  if (object == nullptr) return;
  const CHWindow* parentObject = CHWindow::FromHandle(parent);
  if (parentObject != nullptr) {
    RepositionWindow(object->GetWindowRef(), parentObject->GetRoot()->GetWindowRef(),
                     kWindowAlertPositionOnParentWindowScreen);
  } else {
    RepositionWindow(object->GetWindowRef(), nullptr, kWindowAlertPositionOnMainScreen);
  }
  SetWindowLongA(dialog, kHoldHiddenValue, 0);
  if (object->IsVisible(false)) object->SetVisible(true);
}

// Creates the controls, then initialises and shows the dialog; null when
// anything fails (the dialog is then gone).
HWND FillAndInitialise(CHWindow* dialog, DialogBuild& build, const DialogFont& font) {
  const HWND handle = dialog->GetHWND();
  const BYTE* items = build.items;
  for (WORD index = 0; index < build.itemCount; ++index) {
    CREATESTRUCTW item{};
    items = Wyndle::ExtractDialogItem({items, build.bytes.end}, build.extended, build.record.hInstance, handle, item);
    if (items == nullptr || !IsWindow(handle) || !CreateItem(item, font, build.wide, build.defaultButton)) {
      if (IsWindow(handle)) dialog->Release();
      return nullptr;
    }
  }
  SwapOKAndCancel(*dialog, build.defaultButton);
  CWindowManager& manager = CWindowManager::GetWindowManager();
  CHWindow* shown = manager.SendMessagesInit(dialog, build.record.style, build.wide, build.procedure,
                                             build.initParameter, FirstFocusControl(*dialog));
  return shown != nullptr ? shown->GetHWND() : nullptr;
}

// Creates the dialog window itself, told whether it is to be placed by
// the emulation, and gives it the template's font.
CHWindow* CreateDialogWindow(DialogBuild& build, const DialogFont& font, bool& placeHere) {
  CHWindow* dialog = CreateFromRecord(build.record, build.procedure, build.wide);
  if (dialog == nullptr) return nullptr;
  const HWND handle = dialog->GetHWND();
  placeHere = dialog->IsRoot() && SendMessageA(handle, Wyndle::WMX_KEEPDIALOGPOSITION, 0, 0) == 0;
  if (placeHere && IsWindow(handle)) SetWindowLongA(handle, kHoldHiddenValue, 1);
  if (font.created && IsWindow(handle)) {
    CallWindowProcW(reinterpret_cast<WNDPROC>(GetWindowLongA(handle, GWL_WNDPROC)), handle, WM_SETFONT, font.Handle(),
                    0);
  }
  return IsWindow(handle) ? dialog : nullptr;
}

}  // namespace

void Wyndle::StripAmpersands(LPCWSTR title, std::uint16_t* out, std::size_t capacity) {
  if (capacity == 0) return;
  std::size_t written = 0;
  for (std::size_t i = 0; title != nullptr && title[i] != 0 && written + 1 < capacity; ++i) {
    if (title[i] == '&') {
      if (title[i + 1] != '&') continue;
      ++i;
    }
    out[written++] = title[i];
  }
  out[written] = 0;
}

HWND Wyndle::CreateDialogFromTemplate(TemplateBytes bytes, HINSTANCE module, HWND parent, DLGPROC procedure,
                                      LPARAM initParameter, bool wide) {
  DialogBuild build;
  build.bytes = bytes;
  build.extended = IsExtendedDialogTemplate(bytes.data, TemplateSize(bytes));
  build.wide = wide;
  build.initParameter = initParameter;
  LOGFONTW logicalFont{};
  build.items = ExtractDialog(bytes, build.extended, module, parent, build.record, logicalFont, build.itemCount);
  if (build.items == nullptr) return nullptr;
  build.procedure = CWindowProcedure::Make(DWL_DLGPROC, reinterpret_cast<WNDPROC>(procedure), wide);
  const DialogFont font(logicalFont);
  if (font.font == nullptr) return nullptr;
  ToPixels(*font.font, build.record);
  bool placeHere = false;
  CHWindow* dialog = CreateDialogWindow(build, font, placeHere);
  if (dialog == nullptr) return nullptr;
  const HWND shown = FillAndInitialise(dialog, build, font);
  if (shown == nullptr) return nullptr;
  if (placeHere) PlaceOnParentScreen(shown, parent);
  if (build.defaultButton.found && IsWindow(shown)) {
    SendMessageW(shown, DM_SETDEFID, static_cast<WPARAM>(build.defaultButton.id), 0);
  }
  return IsWindow(shown) ? shown : nullptr;
}

HWND CreateDialogIndirectParamA(HINSTANCE module, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParameter) {
  const Wyndle::TemplateBytes bytes{static_cast<const BYTE*>(dialogTemplate), nullptr};
  return Wyndle::CreateDialogFromTemplate(bytes, module, parent, procedure, initParameter, false);
}

HWND CreateDialogIndirectParamW(HINSTANCE module, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParameter) {
  const Wyndle::TemplateBytes bytes{static_cast<const BYTE*>(dialogTemplate), nullptr};
  return Wyndle::CreateDialogFromTemplate(bytes, module, parent, procedure, initParameter, true);
}
