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

// Creates one control; its id goes to defaultId when it is the first to say
// it is the default button. False when it cannot be made.
bool CreateItem(CREATESTRUCTW& create, const DialogFont& font, bool wide, LONG_PTR& defaultId, bool& hasDefault) {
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
  if (!hasDefault && IsWindow(handle) && (SendMessageW(handle, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0) {
    hasDefault = true;
    defaultId = GetWindowLongA(handle, GWL_ID);
  }
  return true;
}

// With "SwapOKCancel" set, OK (or failing that the default button) and
// Cancel exchange their frames.
void SwapOKAndCancel(const CHWindow& dialog, bool hasDefault, LONG_PTR defaultId) {
  if (!Wyndle::GetConfigFlag(Wyndle::kConfigSwapOKCancel)) return;
  CHWindow* ok = dialog.GetChildByID(IDOK);
  if (ok == nullptr && hasDefault) ok = dialog.GetChildByID(defaultId);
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
HWND FillAndInitialise(CHWindow* dialog, const BYTE* items, Wyndle::TemplateBytes bytes, bool extended,
                       WORD itemCount, const CREATESTRUCTW& dialogRecord, const DialogFont& font,
                       CWindowProcedure* procedure, LPARAM initParameter, bool wide, LONG_PTR& defaultId,
                       bool& hasDefault) {
  const HWND handle = dialog->GetHWND();
  for (WORD index = 0; index < itemCount; ++index) {
    CREATESTRUCTW item{};
    items = Wyndle::ExtractDialogItem({items, bytes.end}, extended, dialogRecord.hInstance, handle, item);
    if (items == nullptr || !IsWindow(handle) || !CreateItem(item, font, wide, defaultId, hasDefault)) {
      if (IsWindow(handle)) dialog->Release();
      return nullptr;
    }
  }
  SwapOKAndCancel(*dialog, hasDefault, defaultId);
  CWindowManager& manager = CWindowManager::GetWindowManager();
  CHWindow* shown = manager.SendMessagesInit(dialog, dialogRecord.style, wide, procedure, initParameter,
                                             FirstFocusControl(*dialog));
  return shown != nullptr ? shown->GetHWND() : nullptr;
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
  const bool extended = IsExtendedDialogTemplate(bytes.data, TemplateSize(bytes));
  CREATESTRUCTW record{};
  LOGFONTW logicalFont{};
  WORD itemCount = 0;
  const BYTE* items = ExtractDialog(bytes, extended, module, parent, record, logicalFont, itemCount);
  if (items == nullptr) return nullptr;
  CWindowProcedure* dialogProcedure =
      CWindowProcedure::Make(DWL_DLGPROC, reinterpret_cast<WNDPROC>(procedure), wide);
  const DialogFont font(logicalFont);
  if (font.font == nullptr) return nullptr;
  ToPixels(*font.font, record);
  CHWindow* dialog = CreateFromRecord(record, dialogProcedure, wide);
  if (dialog == nullptr) return nullptr;
  const HWND handle = dialog->GetHWND();
  const bool placeHere = dialog->IsRoot() && SendMessageA(handle, WMX_KEEPDIALOGPOSITION, 0, 0) == 0;
  if (placeHere && IsWindow(handle)) SetWindowLongA(handle, kHoldHiddenValue, 1);
  if (font.created && IsWindow(handle)) {
    CallWindowProcW(reinterpret_cast<WNDPROC>(GetWindowLongA(handle, GWL_WNDPROC)), handle, WM_SETFONT, font.Handle(),
                    0);
  }
  if (!IsWindow(handle)) return nullptr;
  LONG_PTR defaultId = 0;
  bool hasDefault = false;
  const HWND shown = FillAndInitialise(dialog, items, bytes, extended, itemCount, record, font, dialogProcedure,
                                       initParameter, wide, defaultId, hasDefault);
  if (shown == nullptr) return nullptr;
  if (placeHere) PlaceOnParentScreen(shown, parent);
  if (hasDefault && IsWindow(shown)) SendMessageW(shown, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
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
