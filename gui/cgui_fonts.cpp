/*
 * Keeps up to six fonts for a process in a table that is itself the process's font block, looked
 * up afresh on each call. cguiFontInit has to run first: without the table, registering and
 * fetching give null. Each filled slot points to its own allocated record, which cguiFontDestroy
 * frees along with the font.
 */
#include <cstring>

#include "cgui.h"
#include "game_memory.h"

namespace {

constexpr int kProofQuality = 2;
constexpr int kVariablePitch = 2;
constexpr int kPointsPerInch = 72;

CGUIFONTTABLE* FontTable() { return static_cast<CGUIFONTTABLE*>(cguiDataFromProcessId(nullptr, kCguiFontData)); }

bool ValidSlot(int slot) { return slot >= 0 && slot < kCguiFontSlots; }

}  // namespace

HFONT createSimpleFont(const char* faceName, int points, int weight, int charset) {
  const HDC screen = GetDC(nullptr);
  const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A negative height asks for character height without internal leading, which is what a point
  // size measures. At 96 pixels per inch, 12 points give -(12 * 96 / 72) = -16; the division drops
  // fractions.
  const int height = -(points * pixelsPerInch / kPointsPerInch);
  return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, static_cast<DWORD>(charset), 0, 0, kProofQuality,
                     kVariablePitch, faceName);
}

int cguiFontInit() {
  if (FontTable() == nullptr) {
    const CGUIFONTTABLE empty{};
    cguiClientAttach(GetCurrentProcessId(), kCguiFontData, &empty, sizeof empty);
  }
  return 1;
}

HFONT cguiRegisterFont(int slot, HFONT font, const char* faceName, int points, int weight, int charset) {
  CGUIFONTTABLE* table = FontTable();
  // A taken slot is refused, not replaced, so handles already given out stay valid until
  // cguiFontDestroy. On this return the caller still owns the font it passed.
  if (table == nullptr || !ValidSlot(slot) || table->slots[slot] != nullptr) return nullptr;
  auto* record = static_cast<CGUIFONTRECORD*>(memAlloc_rel(sizeof(CGUIFONTRECORD), 0));
  if (record == nullptr) return nullptr;
  if (faceName != nullptr) std::strncpy(record->faceName, faceName, sizeof record->faceName - 1);
  record->points = points;
  record->weight = weight;
  record->charset = charset;
  record->font = font != nullptr ? font : createSimpleFont(record->faceName, points, weight, charset);
  table->slots[slot] = record;
  ++table->count;
  return record->font;
}

HFONT cguiGetFont(int slot) {
  const CGUIFONTTABLE* table = FontTable();
  if (table == nullptr || !ValidSlot(slot) || table->slots[slot] == nullptr) return nullptr;
  return table->slots[slot]->font;
}

int cguiFontDestroy() {
  CGUIFONTTABLE* table = FontTable();
  if (table == nullptr) return 0;
  for (CGUIFONTRECORD*& record : table->slots) {
    if (record == nullptr) continue;
    if (record->font != nullptr) DeleteObject(record->font);
    memFree_rel(record);
    record = nullptr;
    --table->count;
  }
  return 1;
}
