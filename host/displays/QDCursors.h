// QuickDraw's cursors beyond the one shown (Displays.h): the arrow, the
// system's four cursors and the application's black-and-white ('CURS') and
// colour ('crsr') cursor resources.
//
// The screen's cursor is 16 x 16 pixels in black and white, so a colour
// cursor shows its black-and-white image, which every 'crsr' resource
// carries beside its colour pixels.
#pragma once

#include <cstdint>

#include "Displays.h"

using CursPtr = Cursor*;
using CursHandle = Cursor**;

// The system's cursors, for GetCursor.
enum : int16_t { iBeamCursor = 1, crossCursor = 2, plusCursor = 3, watchCursor = 4 };

// Shows the arrow and makes the cursor visible whatever HideCursor did.
void InitCursor();
// The system cursor (ids 1 to 4), else the current resource files' 'CURS'
// resource of the id; null when there is none or it is shorter than a
// cursor. The same handle for the same id every time; it stays valid for
// the life of the process.
CursHandle GetCursor(int16_t id);

// A colour cursor as loaded from a 'crsr' resource.
struct CCrsr {
  int16_t crsrType;  // 0x8001 for a colour cursor
  Cursor blackAndWhite;
};
using CCrsrPtr = CCrsr*;
using CCrsrHandle = CCrsr**;

// A new colour cursor from the 'crsr' resource of the id; null when there is
// none or it is not a colour cursor. Dispose of it with DisposeCCursor.
CCrsrHandle GetCCursor(int16_t id);
void SetCCursor(CCrsrHandle cursor);
void DisposeCCursor(CCrsrHandle cursor);

namespace displayhost {

// Reads a cursor in the resource layout (68 bytes, big-endian: image rows,
// mask rows, hot spot v and h); false when the bytes are too few.
bool ReadCursorResource(const uint8_t* bytes, size_t size, Cursor& cursor);
// Reads the black-and-white part of a 'crsr' resource (its 96-byte
// header); false when it is shorter or not of the colour cursor type.
bool ReadColourCursorResource(const uint8_t* bytes, size_t size, CCrsr& cursor);

}  // namespace displayhost
