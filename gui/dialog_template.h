// Skinned dialogs from standard dialog templates: a copy of the template is
// rewritten so that the dialog uses the skinned dialog class and the game's
// font, and its controls the library's skinned classes in place of the
// standard ones; the dialog is then made from the copy.
//
// Templates are read as the resource layer delivers them: numeric fields in
// the machine's order, the word after a 0xFFFF class or title marker (a
// class atom such as 0x0080 for buttons) in the file's little-endian order.
#pragma once

#include <cstddef>

#include "Win32.h"
#include "WinDialogs.h"

// The size of the zero-filled block a template is rewritten into.
inline constexpr std::size_t kCustomTemplateBytes = 32768;

// The dialog class an empty template class becomes, and the font every
// rewritten template with a font block gets.
inline constexpr const char* kSkinnedDialogClassName = "cguiDialogClass";
inline constexpr const char* kSkinnedDialogFaceName = "Quorvin";
inline constexpr WORD kSkinnedDialogPointSize = 10;
inline constexpr WORD kSkinnedDialogWeight = 200;

// Extended-style bit the skinned edits and lists draw their own border for;
// rewritten extended templates set it on their edits and list boxes.
inline constexpr DWORD kSkinnedBorderExStyle = 0x800;
// Buttons of an extended template with an id from this one on become bitmap
// buttons (their images are the resources numbered from their id).
inline constexpr int kFirstBitmapButtonId = 20000;

// String of the application module shown when a dialog template is missing.
inline constexpr UINT kMissingDialogTemplateString = 1355;

// Rewrites the template (sourceSize bytes, DLGTEMPLATE or DLGTEMPLATEEX
// with its items) into the target of targetSize bytes: the header, menu and
// title as they are; an empty dialog class becomes "cguiDialogClass"; a font
// block becomes 10 points of "Quorvin" (weight 200 in an extended
// template); button, edit, static, list-box and combo-box atoms become
// "CGUIBmpButton", "CGUIEdit", "CGUIStatic", "CGUIListWnd" and
// "CGUIComboBox", the class names "SysTabControl32" and "RICHEDIT" (in any
// case) "CGUITabWnd" and "CGUIColorText"; every other class, title and
// creation data is copied. The bytes written; 0, with the target's content
// unspecified, when the source ends before its last item or the result
// does not fit the target.
std::size_t CustomizeDialogTemplate(void* target, std::size_t targetSize, const void* source,
                                    std::size_t sourceSize);

// The module's RT_DIALOG resource (a name, or an id below 0x10000),
// rewritten, made into a modeless dialog: the dialog, or null. A missing
// template shows an error box owned by the owner with string 1355 of the
// application module; a template that cannot be rewritten gives null.
HWND DoCreateDialogParam(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);
// The same run as a modal dialog: its result, or -1 for a missing template
// (after the error box) or one that cannot be rewritten.
INT_PTR DoDialogBoxParam(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM parameter);
