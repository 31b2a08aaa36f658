// Dialogs and message boxes: making dialogs from templates, the modal
// loop, the dialog keyboard, the dialog-item calls and message boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "WinClasses.h"
#include "WinDialogTemplates.h"
#include "WinMessages.h"
#include "WinTypes.h"
#include "WinWindows.h"

// --- Making dialogs. The template must be readable where it lies (a
// resource's data, or a template built in memory). Null when the template
// is malformed, its font or a window cannot be made, or the dialog is
// destroyed while it is initialised.
HWND CreateDialogIndirectParamA(HINSTANCE module, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParameter);
HWND CreateDialogIndirectParamW(HINSTANCE module, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParameter);

namespace Wyndle {
// Makes the dialog and its controls from the template's bytes: creation,
// font, dialog units turned into pixels, item texts without their
// shortcut marks, the exchange of OK and Cancel the configuration may ask
// for, initialisation, placing and the default button.
HWND CreateDialogFromTemplate(TemplateBytes bytes, HINSTANCE module, HWND parent, DLGPROC procedure,
                              LPARAM initParameter, bool wide);
// An item title with its shortcut marks removed: "&&" gives "&", any other
// "&" goes.
void StripAmpersands(LPCWSTR title, std::uint16_t* out, std::size_t capacity);

// The module's RT_DIALOG resource of that name (UTF-16, or an identifier)
// made into a dialog; null when the module has no such resource.
HWND CreateDialogFromResource(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM initParameter,
                              bool wide);
// The same dialog run as a modal dialog: the loop's result, or 0 when no
// dialog was made.
INT_PTR DialogBoxFromResource(HINSTANCE module, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM initParameter,
                              bool wide);

// Runs the modal loop of the dialog (its owner disabled meanwhile), then
// destroys it; answers the result EndDialog gave (1 when the dialog was
// destroyed while the loop ran). The loop sleeps while no message comes. A
// WM_QUIT ends it too (the result is what EndDialog gave, 0 before that)
// and is posted again for the loop around the dialog.
INT_PTR RunDialogBox(HWND dialog, HWND owner);
}  // namespace Wyndle

// A dialog from the module's RT_DIALOG resource (a narrow name, or an
// identifier below 0x10000).
HWND CreateDialogParamA(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC procedure, LPARAM initParameter);
// A modal dialog from the module's resource; 0 when no dialog was made.
INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC procedure, LPARAM initParameter);
// A modal dialog from a template in memory; 0 when no dialog was made.
INT_PTR DialogBoxIndirectParamA(HINSTANCE module, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM initParameter);

// --- The dialog keyboard: Return presses the default button (IDOK when
// there is none), Escape, Cancel and Command-period press IDCANCEL, Tab and
// Shift-Tab move the focus. TRUE only for a Tab that moved the focus (the
// key goes no further); a Tab to a window that answers WM_GETDLGCODE with
// DLGC_WANTTAB or DLGC_WANTALLKEYS is left to that window. FALSE for every
// other message, which is to be translated and dispatched as well.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
namespace Wyndle {
// The tab and group walks' step: the entry after the place (before it,
// backwards), wrapping at the ends; a place not in the list gives the first
// (last) entry; NULL for an empty list.
HWND StepThroughWindowList(const std::vector<HWND>& list, HWND place, bool backwards);
}  // namespace Wyndle

// --- Dialog items: the first direct child with the id. A dialog or item
// that is missing gives NULL, 0 or FALSE (SetDlgItemInt and
// CheckRadioButton: TRUE).
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT state);
UINT IsDlgButtonChecked(HWND dialog, int id);
// The value as signed decimal text, whatever `isSigned` says.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The number the text begins with (leading spaces allowed); 0 and
// *translated FALSE when there is none.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
// Checks `checked` and clears the other items from first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int checked);

// Dialog base units of the system font: height in the high, width in the
// low 16 bits; 0 while the font cannot be had. Cached once known.
LONG GetDialogBaseUnits();
namespace Wyndle {
extern LONG gDialogBaseUnits;
}  // namespace Wyndle
// Dialog units to pixels by the dialog's font (the system font when it
// has none); FALSE for a window that is not live or no rectangle.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The record of the file dialogs, with the Windows fields and flags.
using LPOFNHOOKPROC = UINT_PTR(CALLBACK*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
// There is no file dialog behind it: always FALSE.
BOOL GetSaveFileNameA(OPENFILENAMEA* record);

// --- Message boxes: a standard alert of the window system with the text;
// only the low byte of the type counts (the icon gives the alert's kind,
// the low 4 bits its buttons). 0 when the alert cannot be shown.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
