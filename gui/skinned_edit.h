// The skinned edit and static. "CGUIEdit" superclasses the window layer's
// edit field, which keeps all text editing; the skinned class adds the
// nine-piece border, the skin colours and, for a multi-line edit, a
// skinned vertical scroll bar kept in step with the text. "CGUIStatic"
// shows its text over the parent's background in the skin colours, a skin
// image, or its text rendered by the glyph renderer.
#pragma once

#include <cstdint>

#include "Win32.h"
#include "scroll_bars.h"

// An edit's extended style asking for the skinned vertical bar, and the
// mark of a skinned border (beside WS_BORDER).
constexpr LONG kEditSkinnedBar = 0x200;
constexpr LONG kSkinnedBorder = 0x800;
// Answered 0 by the edit.
constexpr UINT kEditQuietMessage = 0x86C1;

// Static kinds by style, and their private messages.
constexpr LONG kStaticImage = 0x400;
constexpr LONG kStaticRendered = 0x800;
constexpr UINT kStaticSetImage = 0x8600;
constexpr UINT kStaticDeleteImage = 0x8630;
constexpr UINT kStaticSetPattern = 0x8631;
constexpr UINT kStaticSetFont = 0x8642;
// The notification of a static that drew nothing.
constexpr WORD kStaticDrewNothing = 0x100;
// The window values of a static: its image, whether the static frees it,
// and the glyph renderer's builder.
constexpr int kStaticImageValue = 8;
constexpr int kStaticOwnsImageValue = 12;
constexpr int kStaticBuilderValue = 20;
// The palette index a static image leaves transparent.
constexpr std::uint32_t kStaticTransparentIndex = 0xFF;

// What an edit's bar upkeep remembers between two calls (each edit its
// own).
struct EditBarMemory {
  int lineCount = -1;
  int visibleLines = -1;
  int startLine = -1;
  int endLine = -1;
  bool selectionRemembered = false;  // a selection over several lines was seen
};

// One round of the upkeep on the bar's values: range and page from the
// line counts, the top moved to show the selection end that moved. The
// answer is whether the values are to be written back.
bool edUpdateBar(EditBarMemory& memory, SCROLLINFO& si, int lineCount, int visibleLines, int startLine,
                 int endLine);

extern WNDPROC EditWndBaseProc;
extern int nBaseEditWndExtra;
LRESULT CALLBACK EditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ATOM RegisterEditBox(HINSTANCE instance);
// Paints the skin's nine-piece edit border (or the owner's border callback)
// around a window's frame; the edit and the bordered static share it.
void edPaintSkinnedBorder(HWND window);
void UnRegisterEditBox(HINSTANCE instance);
// The edit's skinned bar, or null.
tag_CCSBINFO* edScrollBar(HWND edit);
// Brings the edit's bar in step with its text.
void monitorEditScrollbar(HWND edit);

extern WNDPROC StaticWndProc;
LRESULT CALLBACK CCStaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ATOM RegisterStatic(HINSTANCE instance);
