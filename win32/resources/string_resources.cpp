// Strings from the string tables of a module: string `id` is entry id % 16
// of the RT_STRING resource numbered id / 16 + 1, each entry a length and
// that many UTF-16 units.
#include <cstring>
#include <vector>

#include "CHResource.h"
#include "WinResources.h"

namespace {

constexpr UINT kStringsPerTable = 16;

// The units of entry `index` of a converted table of `size` bytes; false
// when the table ends before it.
bool FindEntry(const unsigned char* table, size_t size, UINT index, const unsigned short*& units, size_t& length) {
  size_t offset = 0;
  for (UINT entry = 0;; ++entry) {
    if (size - offset < 2) return false;
    uint16_t count = 0;
    std::memcpy(&count, table + offset, sizeof count);
    offset += 2;
    if ((size - offset) / 2 < count) return false;
    if (entry == index) {
      units = reinterpret_cast<const unsigned short*>(table + offset);
      length = count;
      return true;
    }
    offset += size_t{count} * 2;
  }
}

}  // namespace

CString Wyndle::CreateStringFromResource(HINSTANCE module, UINT id) {
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCE(static_cast<WORD>(id / kStringsPerTable + 1)), RT_STRING);
  CHResource* resource = CHResource::FromHandle(found);
  if (resource == nullptr) return CString();
  CString text;
  const auto* table = static_cast<const unsigned char*>(resource->GetConvertedData());
  const unsigned short* units = nullptr;
  size_t length = 0;
  if (table != nullptr && FindEntry(table, resource->GetSize(), id % kStringsPerTable, units, length) && length > 0) {
    // The units may lie at any even offset: copied out before use.
    std::vector<unsigned short> copied(length);
    std::memcpy(copied.data(), units, length * sizeof(unsigned short));
    text = CString(copied.data(), static_cast<long>(length));
  }
  FreeResource(found);
  return text;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size < 2) return 0;
  const CString text = Wyndle::CreateStringFromResource(module, id);
  if (text.IsEmpty()) return 0;
  const CString cut = text.Left(static_cast<unsigned long>(size - 2));
  cut.GetNarrowInBuffer(buffer, static_cast<unsigned long>(size));
  return static_cast<int>(cut.GetLength());
}
