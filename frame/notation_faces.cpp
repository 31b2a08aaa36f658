// The notation window's player pictures, read from the faces archive.
#include "CQuorvinGame.h"
#include "data_slots.h"
#include "dib.h"
#include "game_memory.h"
#include "notation_window.h"

namespace {

constexpr int kFacesSlot = 1;

}  // namespace

// The caller owns the returned bitmap, a duplicate made before the archive item is freed. A null
// name, a failed load or a false result from the swap gives null.
BITMAPINFOHEADER* mldLoadFace(const char* name) {
  void* item = nullptr;
  std::uint32_t size = 0;
  if (name == nullptr || loadDataFileItem(name, kFacesSlot, &item, nullptr, nullptr, &size, 0) == 0 || item == nullptr)
    return nullptr;
  BITMAPINFOHEADER* copy = nullptr;
  if (CQuorvinGame::SwapBitmapByName(name, static_cast<BITMAPINFO*>(item), size))
    copy = dibDuplicate(static_cast<BITMAPINFOHEADER*>(item));
  memFree_rel(item);
  return copy;
}
