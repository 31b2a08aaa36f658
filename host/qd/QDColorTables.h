// QuickDraw colour tables: a Memory Manager block holding a seed, flags,
// the last index, and one colour specification per entry (native byte
// order in memory).
#pragma once

#include "MacMemory.h"
#include "QuickDraw.h"

struct ColorSpec {
  int16_t value;
  RGBColor rgb;
};

struct ColorTable {
  int32_t ctSeed;
  uint16_t ctFlags;
  int16_t ctSize;  // entries - 1
  ColorSpec ctTable[1];
};
using CTabPtr = ColorTable*;
using CTabHandle = ColorTable**;

// A table with room for the entries (all black, values 0 to entries - 1);
// null when memory runs out or entries is not 1 to 256.
CTabHandle HostNewColourTable(int entries);
void DisposeCTable(CTabHandle table);
