// The byte-swap templates of the resource types that are converted when
// they are first locked: bitmaps, menus, dialogs and string tables, and the
// header of bitmap files. Each walks one record of its type through the
// bounded walk, converting every 16- and 32-bit field in place, and leaves
// the walk just past the record (failed when the record reaches past the
// resource's end or contradicts itself).
#pragma once

#include <cstdint>

#include "CResourceWalk.h"

// The style bit that announces a dialog template's font fields.
inline constexpr uint32_t kDialogStyleSetFont = 0x40;
// The menu item option bit of a popup (an item that has no identifier).
inline constexpr uint16_t kMenuOptionPopup = 0x10;
// The size of a bitmap file's own header, in front of the bitmap info.
inline constexpr uint32_t kBitmapFileHeaderBytes = 14;
// The first two bytes of a bitmap file.
inline constexpr char kBitmapFileSignature[2] = {'B', 'M'};

// Bitmaps: the 40-byte info header (its later versions' extra 32-bit
// fields too), and the whole bitmap info: header, colour table (kept as
// stored: its entries are bytes) and pixel rows. 16-bit pixels are
// converted as words, 32-bit pixels as double words, and each 24-bit
// pixel's first and third bytes are exchanged (blue, green, red becomes
// red, green, blue); 1-, 4- and 8-bit rows and the row padding are kept.
void BITMAPINFOHEADER_ByteSwapFunc(CResourceWalk& walk);
void BITMAPINFO_ByteSwapFunc(CResourceWalk& walk);
void BITMAPFILEHEADER_ByteSwapFunc(CResourceWalk& walk);

// Strings: a NUL-terminated UTF-16 string; a string-table entry (a length
// and that many units).
void StringWide_ByteSwapFunc(CResourceWalk& walk);
void ResStringTableEntry_ByteSwapFunc(CResourceWalk& walk);

// Menus: the header (version, offset of the first item) and one item
// (option, identifier unless it is a popup, text).
void MENUITEMTEMPLATEHEADER_ByteSwapFunc(CResourceWalk& walk);
void MENUITEMTEMPLATE_ByteSwapFunc(CResourceWalk& walk);

// Dialogs: a template header with its font fields and all its items; the
// ordinals of name, class and title fields are kept as stored.
void DLGTEMPLATE_ByteSwapFunc(CResourceWalk& walk);
void DLGTEMPLATEEX_ByteSwapFunc(CResourceWalk& walk);
void DLGITEMTEMPLATE_ByteSwapFunc(CResourceWalk& walk);
void DLGITEMTEMPLATEEX_ByteSwapFunc(CResourceWalk& walk);
void DLGTEMPLATEFontInfo_ByteSwapFunc(CResourceWalk& walk);
void DLGTEMPLATEEXFontInfo_ByteSwapFunc(CResourceWalk& walk);

// Whether the dialog template at the address is the extended form: version
// 1 and signature 0xFFFF in its first four bytes. Needs 4 bytes.
bool IsExtendedDialogTemplate(const void* data, uint64_t size);
