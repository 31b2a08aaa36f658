// Reading dialog templates (DLGTEMPLATE and DLGTEMPLATEEX with their items)
// into the creation records of the dialog window and its controls.
//
// A template is little-endian like this host, so it is read where it lies.
// Every read stays inside the bytes the caller names; a template that ends
// early, or whose strings run past its end, is refused (null). Strings and
// creation data are not copied: the records point into the template.
#pragma once

#include <cstddef>

#include "WinGDI.h"
#include "WinTypes.h"
#include "WinWindows.h"

namespace Wyndle {

// The dialog class a template without a class of its own gets ("#32770").
extern const WCHAR kSystemClassNameDialogWide[];

// Styles and window values the dialog calls use.
constexpr LONG DS_SETFONT = 0x40;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x4;
// Asks a new top-level dialog whether it keeps the position its template
// gives (non-zero) or is placed by the emulation on its parent's screen.
constexpr UINT WMX_KEEPDIALOGPOSITION = 0x382;

// The bytes a template may use: from its first byte up to `end`. A null end
// stands for a template in the caller's memory whose size nobody knows (the
// indirect calls), which is read as it says.
struct TemplateBytes {
  const BYTE* data;
  const BYTE* end;
};

// The number of bytes the template may use; a template of unknown size
// is taken to hold at least its first four bytes.
std::size_t TemplateSize(TemplateBytes bytes);

// Reads the header into the dialog's creation record (the class: the
// template's, else the system dialog class) and its font; the item count
// goes to itemCount. Answers the address after the header, or null for a
// template that ends too early.
const BYTE* ExtractDialog(TemplateBytes bytes, bool extended, HINSTANCE module, HWND parent, CREATESTRUCTW& create,
                          LOGFONTW& font, WORD& itemCount);
// Reads one item starting at the next multiple of 4 from bytes.data; the
// create parameter points at its creation data (null when there is none),
// the menu handle is its id. Answers the address after the item, or null.
const BYTE* ExtractDialogItem(TemplateBytes bytes, bool extended, HINSTANCE module, HWND parent,
                              CREATESTRUCTW& create);
// The record with its string name and class converted to the default text
// encoding (ordinals stay ordinals). The converted texts live in two
// buffers of the function, valid until its next call.
void ExtractAnsiTemplate(const CREATESTRUCTW& wide, CREATESTRUCTA& ansi);

}  // namespace Wyndle
