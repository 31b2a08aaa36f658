// Dialogs made from the RT_DIALOG resources of a module.
#include "CString.h"
#include "WinDialogs.h"
#include "WinResources.h"

// Finds a dialog resource by name or identifier, makes the dialog from its bytes and, for the
// DialogBox calls, hands it to RunDialogBox. The narrow entry points first pass their name through
// WideName, and both paths meet in CreateDialogFromResource. The resource is released only after
// the template has been used, whether or not a dialog came of it.
HWND Wyndle::CreateDialogFromResource(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC procedure,
                                      LPARAM initParameter, bool wide) {
  const HRSRC resource = FindResourceW(module, name, RT_DIALOG);
  if (resource == nullptr) return nullptr;
  const HGLOBAL loaded = ::LoadResource(module, resource);
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  HWND dialog = nullptr;
  if (data != nullptr) {
    // The resource's size gives the template an end, which the indirect calls in
    // dialog_creation.cpp leave null.
    const TemplateBytes bytes{data, data + SizeofResource(module, resource)};
    dialog = CreateDialogFromTemplate(bytes, module, parent, procedure, initParameter, wide);
  }
  FreeResource(loaded);
  FreeResource(reinterpret_cast<HGLOBAL>(resource));
  return dialog;
}

INT_PTR Wyndle::DialogBoxFromResource(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC procedure,
                                      LPARAM initParameter, bool wide) {
  const HWND dialog = CreateDialogFromResource(module, name, parent, procedure, initParameter, wide);
  return dialog != nullptr ? RunDialogBox(dialog, parent) : 0;
}

namespace {

// A narrow name as the wide calls take it: identifiers stay identifiers.
class WideName {
 public:
  // The name is tested before it is read: an identifier is a small number in pointer form, with no
  // text at that address.
  explicit WideName(LPCSTR name) : mText(IS_INTRESOURCE(name) ? "" : name) {
    mName = IS_INTRESOURCE(name) ? reinterpret_cast<LPCWSTR>(name) : mText.GetWide();
  }
  LPCWSTR Get() const { return mName; }

 private:
  // mName may point into this string, so the object must outlive each use of Get().
  CString mText;
  LPCWSTR mName = nullptr;
};

}  // namespace

HWND CreateDialogParamA(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC procedure, LPARAM initParameter) {
  const WideName wideName(name);
  return Wyndle::CreateDialogFromResource(module, wideName.Get(), parent, procedure, initParameter, false);
}

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC procedure, LPARAM initParameter) {
  const WideName wideName(name);
  return Wyndle::DialogBoxFromResource(module, wideName.Get(), parent, procedure, initParameter, false);
}
