/*
 * Turns a pair of unit files into an index of cells and a phrase pool, keeps such units in a
 * table, and looks phrases up in the current one. A lookup goes from the message number to its
 * first cell, along the selector chains, perhaps along an alternative chain, and then into the
 * pool. The table owns the units while currentUnit merely points at one, so code that replaces or
 * frees a unit must also reset that pointer.
 */
#include "message_units.h"

#include <cstring>
#include <memory>
#include <string>

#include "opening_book_file.h"
#include "phrase_text.h"
#include "teaching_services.h"
#include "text_source.h"

// The unit.

std::optional<MessageUnit> MessageUnit::fromFiles(const std::vector<std::uint8_t>& cellFile,
                                                  std::vector<std::uint8_t> stringPool) {
  if (cellFile.size() < kMessageCountSize) return std::nullopt;
  const std::size_t count = loadLittle16(cellFile.data());
  const std::size_t cellsStart = kMessageCountSize + kFirstCellEntrySize * count;
  // The sizes are compared first because the unsigned subtraction would otherwise wrap. With a
  // count of 2 the cells start at 2 + 2 * 2 = 6, so a 32-byte file holds (32 - 6) / 13 = 2 cells.
  if (cellFile.size() < cellsStart || (cellFile.size() - cellsStart) % kCellSize != 0) return std::nullopt;
  MessageUnit unit;
  unit.firstCells_.reserve(count);
  for (std::size_t id = 0; id < count; ++id)
    unit.firstCells_.push_back(loadLittle16(&cellFile[kMessageCountSize + kFirstCellEntrySize * id]));
  // Cells past the last index a link can name are unreachable and left out.
  const std::size_t cells = std::min((cellFile.size() - cellsStart) / kCellSize, kMostCells);
  unit.cells_.reserve(cells);
  for (std::size_t i = 0; i < cells; ++i) unit.cells_.push_back(readMessageCell(&cellFile[cellsStart + i * kCellSize]));
  unit.pool_ = std::move(stringPool);
  return unit;
}

const MessageCell* MessageUnit::find(unsigned id, int selector1, int selector2) const {
  // A chain visits each cell at most once, so a longer walk is a loop.
  std::size_t steps = 0;
  const MessageCell* at = cell(firstCell(id));
  while (at && at->selector1 != selector1) {
    if (++steps >= cells_.size()) return nullptr;
    at = cell(at->nextSelector1);
  }
  steps = 0;
  // The cell that ended the first walk is itself the first candidate here; selector1 is not
  // compared again along this chain.
  while (at && at->selector2 != selector2) {
    if (++steps >= cells_.size()) return nullptr;
    at = cell(at->nextSelector2);
  }
  return at;
}

const MessageCell* MessageUnit::alternative(const MessageCell& first, int pick) const {
  const MessageCell* at = &first;
  // A pick of 0 gives first itself. The walk is bounded by pick, so even a looping chain ends.
  for (int step = 0; at && step < pick; ++step) at = cell(at->nextAlternative);
  return at;
}

std::optional<std::string_view> MessageUnit::phrase(const MessageCell& cell) const {
  if (cell.phraseOffset == kNoPhrase || cell.phraseOffset >= pool_.size()) return std::nullopt;
  const char* start = reinterpret_cast<const char*>(pool_.data()) + cell.phraseOffset;
  // The search stops at the pool's end, so a phrase without a NUL is refused. The view returned
  // points into pool_ and lasts only as long as the unit's pool.
  const void* end = std::memchr(start, '\0', pool_.size() - cell.phraseOffset);
  if (!end) return std::nullopt;
  return std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(end) - start));
}

// The table.

namespace {

struct LoadedUnit {
  char name[kMessageUnitNameLength + 1] = {};
  std::unique_ptr<MessageUnit> unit;
};

// The units serving the chess library's texts.
class LoadedUnitsTextSource : public MessageUnitService {
 public:
  void selectUnit(const char* name) override { SetMessageUnit(name); }
  void getMessage(unsigned id, int selector1, int selector2, char* out, std::size_t capacity) override {
    get_message(id, selector1, selector2, out, capacity);
  }
};

std::array<LoadedUnit, kMostMessageUnits> unitTable;
std::size_t unitCount = 0;
const MessageUnit* currentUnit = nullptr;
LoadedUnitsTextSource textSource;

LoadedUnit* loadedUnitNamed(const char* name) {
  for (std::size_t i = 0; i < unitCount; ++i)
    if (std::strcmp(unitTable[i].name, name) == 0) return &unitTable[i];
  return nullptr;
}

std::unique_ptr<MessageUnit> readUnit(const char* name) {
  const std::string base(name);
  TeachingServices& services = teachingServices();
  const auto cellFile = services.readFile((base + ".CEL").c_str());
  if (!cellFile) return nullptr;
  auto stringPool = services.readFile((base + ".STR").c_str());
  if (!stringPool) return nullptr;
  std::optional<MessageUnit> unit = MessageUnit::fromFiles(*cellFile, std::move(*stringPool));
  return unit ? std::make_unique<MessageUnit>(std::move(*unit)) : nullptr;
}

}  // namespace

int LoadMessageUnit(const char* name) {
  if (!name || !*name || std::strlen(name) > kMessageUnitNameLength) return 0;
  LoadedUnit* entry = loadedUnitNamed(name);
  if (!entry && unitCount == kMostMessageUnits) return 0;
  // The files are read and checked before the table is touched, so a failure leaves the old unit
  // and the current one as they were.
  std::unique_ptr<MessageUnit> unit = readUnit(name);
  if (!unit) return 0;
  if (!entry) {
    entry = &unitTable[unitCount++];
    std::strcpy(entry->name, name);
  }
  // The assignment frees a unit formerly held under this name, to which currentUnit may still
  // point, hence its reset right after.
  entry->unit = std::move(unit);
  currentUnit = entry->unit.get();
  eInstallMessageUnitService(&textSource);
  return 1;
}

void SetMessageUnit(const char* name) {
  const LoadedUnit* entry = name ? loadedUnitNamed(name) : nullptr;
  currentUnit = entry ? entry->unit.get() : nullptr;
}

void UnloadMessageUnits() {
  if (unitCount) eInstallMessageUnitService(nullptr);
  for (std::size_t i = 0; i < unitCount; ++i) unitTable[i] = LoadedUnit{};
  unitCount = 0;
  currentUnit = nullptr;
}

std::size_t MessageUnitCount() { return unitCount; }

const MessageUnit* CurrentMessageUnit() { return currentUnit; }

// Lookups.

namespace {

std::optional<std::string_view> chosenPhrase(unsigned id, int selector1, int selector2) {
  if (!currentUnit) return std::nullopt;
  const MessageCell* cell = currentUnit->find(id, selector1, selector2);
  // With a count of 3 the draw is 0, 1 or 2 steps; a chain shorter than its count can lead to null
  // and so to an empty text. Counts of 0 and 1 take the found cell without a draw.
  if (cell && cell->alternatives > 1) cell = currentUnit->alternative(*cell, teachingServices().random(cell->alternatives));
  if (!cell) return std::nullopt;
  return currentUnit->phrase(*cell);
}

}  // namespace

char* get_message(unsigned id, int selector1, int selector2, char* dst) {
  return get_message(id, selector1, selector2, dst, kMessageTextSize);
}

char* get_message(unsigned id, int selector1, int selector2, char* dst, std::size_t capacity) {
  if (!dst || capacity == 0) return dst;
  const std::string_view phrase = chosenPhrase(id, selector1, selector2).value_or(std::string_view());
  // The NUL needs a byte too: with a capacity of 4, "abc" fits, while "abcd" is cut to 3
  // characters.
  const bool cut = phrase.size() >= capacity;
  const std::size_t length = cut ? capacity - 1 : phrase.size();
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (length) std::memcpy(dst, phrase.data(), length);
  dst[length] = '\0';
  if (cut) eDropOpenCommand(dst);
  return dst;
}
