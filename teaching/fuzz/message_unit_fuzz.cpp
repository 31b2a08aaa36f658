// A message unit's two files split from one input (a little-endian u32 with
// the .CEL size, the .CEL bytes, then the .STR bytes), loaded and asked for
// every message under the selectors its cells hold, then dumped.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "message_compiler.h"
#include "message_units.h"
#include "opening_book_file.h"
#include "teaching_services.h"

namespace {

// Serves one fuzz input as the unit's two files: a name ending in .CEL answers the cell bytes, and
// whatever else is asked for answers the pool.
class FuzzedFiles : public TeachingServices {
 public:
  FuzzedFiles(std::vector<std::uint8_t> cells, std::vector<std::uint8_t> pool)
      : cells_(std::move(cells)), pool_(std::move(pool)), generator_(1) {}
  int random(int n) override { return generator_.random(n); }
  std::optional<std::vector<std::uint8_t>> readFile(const char* name) override {
    const std::string_view file(name);
    return file.ends_with(".CEL") ? cells_ : pool_;
  }

 private:
  std::vector<std::uint8_t> cells_;
  std::vector<std::uint8_t> pool_;
  StandardTeachingServices generator_;
};

constexpr unsigned kMostIdsAsked = 512;
constexpr int kMostCellsAskedPerId = 8;

void askEveryMessage(const MessageUnit& unit) {
  char text[kMessageTextSize];
  char small[6];
  // One id past the message count is asked as well, so the lookup of an id that does not exist
  // gets its turn.
  const unsigned ids = std::min<unsigned>(static_cast<unsigned>(unit.messageCount()) + 1, kMostIdsAsked);
  for (unsigned id = 0; id < ids; ++id) {
    get_message(id, 0, 0, text);
    std::uint16_t index = unit.firstCell(id);
    // The next links come from the input and may form a ring, so the walk ends after eight cells
    // even if it never reaches an invalid index.
    for (int n = 0; n < kMostCellsAskedPerId && unit.cell(index); ++n) {
      const MessageCell& cell = *unit.cell(index);
      get_message(id, cell.selector1, cell.selector2, text);
      // Six bytes are too few for most texts, so this asks for the cut at the buffer's size.
      get_message(id, cell.selector1, cell.selector2, small, sizeof small);
      // The two links take turns: nextSelector2 after cell 0, nextSelector1 after cell 1, and so
      // on.
      index = n % 2 ? cell.nextSelector1 : cell.nextSelector2;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // A declared size beyond the input is cut: 10 bytes that declare 100 give 6 cell bytes and an
  // empty pool.
  const std::size_t cellSize = std::min<std::size_t>(loadLittle32(data), size - 4);
  FuzzedFiles files(std::vector<std::uint8_t>(data + 4, data + 4 + cellSize),
                    std::vector<std::uint8_t>(data + 4 + cellSize, data + size));
  teachingInstallServices(&files);
  if (LoadMessageUnit("FUZZ")) {
    askEveryMessage(*CurrentMessageUnit());
    if (CurrentMessageUnit()->messageCount() <= kMostIdsAsked) dumpMessageUnit(*CurrentMessageUnit());
  }
  UnloadMessageUnits();
  // The installed pointer refers to a local object, so it must be withdrawn before the return.
  teachingInstallServices(nullptr);
  return 0;
}
