/*
 * Allocates zeroed colour tables sized to their entry count, numbers the entries from 0, and frees
 * them.
 */
#include <cstddef>

#include "QDColorTables.h"

CTabHandle HostNewColourTable(int entries) {
  if (entries < 1 || entries > 256) return nullptr;
  // Measured from ctTable's offset, so the array length ColorTable declares does not count.
  const auto size = static_cast<Size>(offsetof(ColorTable, ctTable) + sizeof(ColorSpec) * static_cast<size_t>(entries));
  auto table = reinterpret_cast<CTabHandle>(NewHandleClear(size));
  if (table == nullptr) return nullptr;
  (**table).ctSize = static_cast<int16_t>(entries - 1);
  for (int i = 0; i < entries; ++i) (**table).ctTable[i].value = static_cast<int16_t>(i);
  return table;
}

void DisposeCTable(CTabHandle table) { DisposeHandle(reinterpret_cast<Handle>(table)); }
