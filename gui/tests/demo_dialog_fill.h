// The demo dialog made from its module, and its items filled when it
// starts: the lists, the coloured move text, the list view, combo boxes,
// tabs, trackbars, the tree and the spin list. Shared by the tests that run
// the demo dialog.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "CMacFilePath.h"
#include "MacWindows.h"
#include "WinControls.h"
#include "WinDialogs.h"
#include "WinResources.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinWindowCalls.h"
#include "anim_button_items.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "color_text.h"
#include "list_view.h"
#include "spin_list.h"
#include "tab_control.h"
#include "trackbar.h"
#include "tree_view.h"

namespace guitest {

inline void AddStrings(HWND list, std::initializer_list<const char*> texts) {
  for (const char* text : texts) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The start of a game: numbers, bold moves, an italic comment that wraps, a
// coloured remark.
inline void AddMoveText(HWND control) {
  struct Piece {
    const char* text;
    std::uint32_t flags;
    COLORREF colour;
  };
  constexpr std::uint32_t kMove = kCtSelectable | kCtBold;
  constexpr COLORREF kDarkRed = 0xC00000;  // red in bits 16-23
  const Piece pieces[] = {
      {"1.", 0, 0},
      {"e4", kMove, 0},
      {"e5", kMove, 0},
      {"2.", 0, 0},
      {"Nf3", kMove, 0},
      {"Nc6", kMove, 0},
      {"Le cavalier attaque le pion e5 et prend le centre.", kCtItalic, 0},
      {"3.", 0, 0},
      {"Bb5", kMove, 0},
      {"(espagnole)", kCtUseColour, kDarkRed},
  };
  for (const Piece& piece : pieces) {
    _CTITEM item{piece.colour, piece.text, static_cast<std::int32_t>(std::strlen(piece.text)), 0, piece.flags};
    SendMessageA(control, kCtAddText, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// A square of one colour for the list view's images.
inline HBITMAP Square(COLORREF colour) {
  const HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 10, 10);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, 10, 10};
  guiFillRectUsingColorref(dc, &all, colour);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// The report list view: two columns, players with a white or black square
// and their rating; the second player selected.
inline void FillListView(HWND list) {
  const HIMAGELIST images = ImageList_Create(10, 10, 0, 2, 1);
  ImageList_Add(images, Square(0xF0F0F0), nullptr);
  ImageList_Add(images, Square(0x202020), nullptr);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  const char* captions[] = {"Joueur", "Elo"};
  for (int at = 0; at < 2; ++at) {
    LVCOLUMNA column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, LVCFMT_LEFT, at == 0 ? 320 : 160,
                     const_cast<char*>(captions[at]), 0, 0, 0, 0};
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
  }
  const char* players[][2] = {{"Kasparov", "2851"}, {"Karpov", "2780"}, {"Anand", "2817"}};
  for (int at = 0; at < 3; ++at) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = at;
    item.pszText = const_cast<char*>(players[at][0]);
    item.iImage = at % 2;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<char*>(players[at][1]);
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
  }
  LVITEMA selected{};
  selected.stateMask = selected.state = LVIS_SELECTED;
  SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
}

// The combo boxes get their items and a selection, the tab control its
// three pages, the trackbars their ranges and positions.
inline void FillCombosTabsAndTrackbars(HWND dialog) {
  for (int id : {1001, 1002, 1003}) {
    for (const char* level : {"Novice", "Club", "Expert", "Champion"}) {
      SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(level));
    }
  }
  SendDlgItemMessageA(dialog, 1001, CB_SETCURSEL, 1, 0);
  SendDlgItemMessageA(dialog, 1002, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageA(dialog, 1003, CB_SETCURSEL, 3, 0);
  for (const char* page : {"Partie", "Joueurs", "Pendule"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(page);
    const HWND tabs = GetDlgItem(dialog, 1101);
    RECT rect{};
    int count = 0;
    while (tabItemRect(tabs, count, &rect)) ++count;
    SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&item));
  }
  for (int id : {1201, 1202}) SendDlgItemMessageA(dialog, id, TBM_SETRANGE, TRUE, static_cast<LPARAM>(20) << 16);
  SendDlgItemMessageA(dialog, 1201, TBM_SETPOS, TRUE, 5);
  SendDlgItemMessageA(dialog, 1202, TBM_SETPOS, TRUE, 15);
}

// A small square of one colour for the tree's images.
inline HBITMAP TreeSquare(COLORREF colour) {
  const HDC screen = GetDC(nullptr);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 12, 12);
  const HDC memory = CreateCompatibleDC(screen);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  const HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, 12, 12};
  Wyndle::FillRect(memory, &all, brush);
  DeleteObject(brush);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

inline HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, const char* text, int image) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char*>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The tree of openings and endings: folders and leaves with their images,
// the openings open, the endings closed, an opening selected.
inline void FillTree(HWND tree) {
  const HIMAGELIST images = ImageList_Create(12, 12, 0, 2, 0);
  ImageList_Add(images, TreeSquare(0x0080C0), nullptr);
  ImageList_Add(images, TreeSquare(0x808000), nullptr);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  SendMessageA(tree, TVM_SETINDENT, 16, 0);
  const HTREEITEM openings = AddTreeItem(tree, TVI_ROOT, "Ouvertures", 0);
  const HTREEITEM open = AddTreeItem(tree, openings, "Ouvertes", 0);
  AddTreeItem(tree, open, "Espagnole", 1);
  const HTREEITEM italian = AddTreeItem(tree, open, "Italienne", 1);
  const HTREEITEM closed = AddTreeItem(tree, openings, "Gambits", 0);
  AddTreeItem(tree, closed, "Gambit dame", 1);
  const HTREEITEM endings = AddTreeItem(tree, TVI_ROOT, "Finales", 0);
  AddTreeItem(tree, endings, "Tours", 1);
  AddTreeItem(tree, endings, "Pions", 1);
  AddTreeItem(tree, TVI_ROOT, "Parties", 1);
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(openings));
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(open));
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(italian));
}

// The spin list: three time controls, drawn from their names.
inline void FillSpinList(HWND list) {
  SendMessageA(list, kSpinListSetItemSize, 84, 22);
  for (const char* name : {"Blitz", "Rapide", "Classique"}) {
    _SPINLIST_ITEM item{};
    std::snprintf(item.szName, sizeof item.szName, "%s", name);
    item.nKind = kSpinListNamedItem;
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageA(list, LB_SETCURSEL, 1, 0);
}

// The lists and the coloured text get their items; the multi-column list
// starts with its second item selected.
// The entry of the controls' palette that holds the colour (0xRRGGBB), or
// -1.
inline int PaletteIndexOf(COLORREF colour) {
  PALETTEENTRY entries[256]{};
  const HPALETTE palette = ccGetDefaultData()->palette;
  if (palette == nullptr || GetPaletteEntries(palette, 0, 256, entries) == 0) return -1;
  for (int index = 0; index < 256; ++index) {
    const COLORREF entry = static_cast<COLORREF>(entries[index].peRed) << 16 |
                           static_cast<COLORREF>(entries[index].peGreen) << 8 | entries[index].peBlue;
    if (entry == colour) return index;
  }
  return -1;
}

inline void FillDemo(HWND dialog) {
  // The rendered text in the skin's "ink", rendered again with it.
  if (const int ink = PaletteIndexOf(0x3E4C52); ink >= 0) {
    SendDlgItemMessageA(dialog, 603, 0x8631, static_cast<WPARAM>(ink), 0);
    SetDlgItemTextA(dialog, 603, "Mat");
  }
  AddStrings(GetDlgItem(dialog, 801), {"Facile", "Moyen", "Difficile", "Expert", "Tournoi"});
  AddStrings(GetDlgItem(dialog, 802), {"Sicilienne", "Caro-Kann", "Pirc", "Alekhine", "Italienne"});
  const HWND grid = GetDlgItem(dialog, 803);
  SendMessageA(grid, LB_SETCOLUMNWIDTH, 64, 0);
  AddStrings(grid, {"Roi", "Dame", "Tour", "Fou", "Cavalier", "Pion", "Echec", "Mat"});
  SendMessageA(grid, LB_SETCURSEL, 1, 0);
  const HWND table = GetDlgItem(dialog, 804);
  int stops[] = {12, 44};
  SendMessageA(table, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  AddStrings(table, {"1.\te4\te5", "2.\tNf3\tNc6", "3.\tBb5\ta6"});
  AddMoveText(GetDlgItem(dialog, 901));
  FillListView(GetDlgItem(dialog, 1301));
  FillCombosTabsAndTrackbars(dialog);
  FillTree(GetDlgItem(dialog, 1401));
  FillSpinList(GetDlgItem(dialog, 1502));
}

// The demo module copied to `copy` and loaded (into *module), and its
// dialog made with the procedure, top-level and selected; null when that
// fails. The animated button finds its archive "tools" in the data folder
// the control defaults name, written there first.
inline HWND MakeDemoDialog(const std::string& module, const std::string& copy, const std::string& dataFolder,
                           DLGPROC procedure, HMODULE* loaded) {
  CMacFilePath::SetLibraryConvertsPaths(true);
  std::filesystem::create_directories(dataFolder);
  std::snprintf(ccGetDefaultData()->dataFolder, sizeof ccGetDefaultData()->dataFolder, ".\\data");
  dattest::WriteArchive(dataFolder + "/tools", ButtonItems("orb", "orb", 3));
  std::filesystem::copy_file(module, copy);
  // Loaded by its name from the working folder, which holds the copy: the
  // library's paths are converted, so a host path would not be found.
  *loaded = LoadLibraryA(std::filesystem::path(copy).filename().string().c_str());
  if (*loaded == nullptr) return nullptr;
  const HWND dialog = CreateDialogParamA(*loaded, MAKEINTRESOURCEA(100), nullptr, procedure, 0);
  if (dialog != nullptr) SelectWindow(Wyndle::GetWindowRef(dialog));
  return dialog;
}

}  // namespace guitest
