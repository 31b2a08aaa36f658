// The arrow, the system cursors and the application's cursor resources.
#include <map>
#include <memory>
#include <new>
#include <type_traits>

#include "QDCursors.h"
#include "Resources.h"

namespace {

// Supplies cursors as handles, from built-in images for ids 1 to 4 and from the application's
// resources otherwise. Resource bytes are decoded into a Cursor of the code's own. GetCursor
// caches its records for the life of the process, while GetCCursor makes a new block on each call,
// which DisposeCCursor frees. Both InitCursor and SetCCursor show their image through SetCursor.
constexpr ResType kCursorType = 0x43555253;        // 'CURS'
constexpr ResType kColourCursorType = 0x63727372;  // 'crsr'
// The cast gives -32767, the value crsrType holds after the same cast; a plain 0x8001 is 32769 and
// would not compare equal to it.
constexpr int16_t kColourCursorKind = static_cast<int16_t>(0x8001);
// 16 image rows and 16 mask rows of 2 bytes, then 4 bytes of hot spot: 32 + 32 + 4.
constexpr size_t kCursorBytes = 68;
constexpr size_t kColourCursorHeaderBytes = 96;
// The black-and-white part runs from byte 20 to 88, inside the 96-byte header, so checking the
// header's size covers it.
constexpr size_t kColourCursorImageOffset = 20;

// Image rows (top first, leftmost pixel in bit 15), mask rows, hot spot.
constexpr Cursor kArrow{{0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00,
                         0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
                        {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFE00,
                         0xEF00, 0xCF00, 0x0780, 0x0780, 0x0380},
                        Point{1, 1}};
// The hot spot is row 11, column 7, on the stem: 0x0100 is bit 8, and bit 15 is column 0.
constexpr Cursor kIBeam{{0x0C60, 0x0280, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100,
                         0x0100, 0x0100, 0x0100, 0x0280, 0x0C60},
                        {0x0C60, 0x0280, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100,
                         0x0100, 0x0100, 0x0100, 0x0280, 0x0C60},
                        Point{11, 7}};
constexpr Cursor kCross{{0x0400, 0x0400, 0x0400, 0x0400, 0x0400, 0xFFE0, 0x0400, 0x0400, 0x0400, 0x0400, 0x0400,
                         0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
                        {0x0400, 0x0400, 0x0400, 0x0400, 0x0400, 0xFFE0, 0x0400, 0x0400, 0x0400, 0x0400, 0x0400,
                         0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
                        Point{5, 5}};
constexpr Cursor kPlus{{0x0000, 0x0E00, 0x0A00, 0x0A00, 0x0A00, 0xFBE0, 0x8020, 0xFBE0, 0x0A00, 0x0A00, 0x0A00,
                        0x0E00, 0x0000, 0x0000, 0x0000, 0x0000},
                       {0x0000, 0x0E00, 0x0E00, 0x0E00, 0x0E00, 0xFFE0, 0xFFE0, 0xFFE0, 0x0E00, 0x0E00, 0x0E00,
                        0x0E00, 0x0000, 0x0000, 0x0000, 0x0000},
                       Point{6, 6}};
constexpr Cursor kWatch{{0x3F00, 0x3F00, 0x3F00, 0x3F00, 0x4080, 0x8440, 0x8440, 0x8460, 0x9C60, 0x8040, 0x8040,
                         0x4080, 0x3F00, 0x3F00, 0x3F00, 0x3F00},
                        {0x3F00, 0x3F00, 0x3F00, 0x3F00, 0x7F80, 0xFFC0, 0xFFC0, 0xFFE0, 0xFFE0, 0xFFC0, 0xFFC0,
                         0x7F80, 0x3F00, 0x3F00, 0x3F00, 0x3F00},
                        Point{8, 8}};

// Joins single bytes, so neither the host's byte order nor the alignment matters: 0x7F, 0x80 gives
// 0x7F80.
uint16_t BigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

// A cursor that lives as long as the process, and a handle to it: the
// master pointer points at the record's own cursor, so the record is made
// in its place and never copied.
struct HeldCursor {
  explicit HeldCursor(const Cursor& image) : cursor(image) {}
  HeldCursor(const HeldCursor&) = delete;
  HeldCursor& operator=(const HeldCursor&) = delete;
  Cursor cursor;
  CursPtr pointer = &cursor;
};

// An id already held keeps its record, and the cursor passed in is then ignored. The map owns each
// record by pointer, so its address stays the same as the map grows.
CursHandle Held(std::map<int16_t, std::unique_ptr<HeldCursor>>& cursors, int16_t id, const Cursor& cursor) {
  auto& held = cursors[id];
  if (!held) held = std::make_unique<HeldCursor>(cursor);
  return &held->pointer;
}

// A colour cursor and its master pointer, in one block; the handle is the
// address of the pointer, the block's first member.
struct ColourCursorBlock {
  CCrsrPtr pointer;
  CCrsr cursor;
};
// Standard layout guarantees that the block and its first member share an address, which the cast
// in DisposeCCursor relies on.
static_assert(std::is_standard_layout_v<ColourCursorBlock>);

// The resource's bytes, read through a handle the Resource Manager keeps.
bool ResourceBytes(ResType type, int16_t id, const uint8_t*& bytes, size_t& size) {
  Handle resource = GetResource(type, id);
  if (resource == nullptr || *resource == nullptr) return false;
  // This points into the resource's own block, so both callers decode it at once.
  bytes = reinterpret_cast<const uint8_t*>(*resource);
  size = static_cast<size_t>(GetHandleSize(resource));
  return true;
}

}  // namespace

bool displayhost::ReadCursorResource(const uint8_t* bytes, size_t size, Cursor& cursor) {
  if (bytes == nullptr || size < kCursorBytes) return false;
  for (int row = 0; row < 16; ++row) {
    cursor.data[row] = BigEndian16(bytes + 2 * row);
    // The mask follows the 32 bytes of image: row 3 reads bytes 6 and 7 for the image, 38 and 39
    // for the mask.
    cursor.mask[row] = BigEndian16(bytes + 32 + 2 * row);
  }
  cursor.hotSpot = Point{static_cast<int16_t>(BigEndian16(bytes + 64)), static_cast<int16_t>(BigEndian16(bytes + 66))};
  return true;
}

bool displayhost::ReadColourCursorResource(const uint8_t* bytes, size_t size, CCrsr& cursor) {
  if (bytes == nullptr || size < kColourCursorHeaderBytes) return false;
  cursor.crsrType = static_cast<int16_t>(BigEndian16(bytes));
  // The type is already written when this fails, so the cursor counts only when the result is
  // true.
  if (cursor.crsrType != kColourCursorKind) return false;
  return ReadCursorResource(bytes + kColourCursorImageOffset, kCursorBytes, cursor.blackAndWhite);
}

void InitCursor() {
  SetCursor(&kArrow);
  while (displayhost::GetCursorState().hideLevel < 0) ShowCursor();
  // Comes after SetCursor, which marks the state as having an image of its own; the other way
  // round the arrow would not be recorded as the theme's.
  displayhost::MarkCursorArrow();
}

CursHandle GetCursor(int16_t id) {
  static auto* cursors = new std::map<int16_t, std::unique_ptr<HeldCursor>>;
  // The system's ids come first, so a 'CURS' resource numbered 1 to 4 is not looked up.
  switch (id) {
    case iBeamCursor: return Held(*cursors, id, kIBeam);
    case crossCursor: return Held(*cursors, id, kCross);
    case plusCursor: return Held(*cursors, id, kPlus);
    case watchCursor: return Held(*cursors, id, kWatch);
    default: break;
  }
  // A cached id does not touch the resources again. Failures are not cached, so a later call can
  // find a resource that was absent before.
  if (const auto found = cursors->find(id); found != cursors->end()) return &found->second->pointer;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  Cursor cursor{};
  if (!ResourceBytes(kCursorType, id, bytes, size) || !displayhost::ReadCursorResource(bytes, size, cursor)) {
    return nullptr;
  }
  return Held(*cursors, id, cursor);
}

CCrsrHandle GetCCursor(int16_t id) {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  CCrsr cursor{};
  if (!ResourceBytes(kColourCursorType, id, bytes, size) ||
      !displayhost::ReadColourCursorResource(bytes, size, cursor)) {
    return nullptr;
  }
  auto* block = new (std::nothrow) ColourCursorBlock{nullptr, cursor};
  if (block == nullptr) return nullptr;
  // The block's address is known only once it is made, so the master pointer starts null and is
  // set here.
  block->pointer = &block->cursor;
  return &block->pointer;
}

// A null handle or a null master pointer leaves the cursor as it is.
void SetCCursor(CCrsrHandle cursor) {
  if (cursor != nullptr && *cursor != nullptr) SetCursor(&(*cursor)->blackAndWhite);
}

void DisposeCCursor(CCrsrHandle cursor) {
  // The handle is the address of the block's first member and so of the block itself. It must come
  // from GetCCursor and be disposed of once; null does nothing.
  delete reinterpret_cast<ColourCursorBlock*>(cursor);
}
