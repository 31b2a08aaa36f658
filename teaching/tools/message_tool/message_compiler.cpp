#include "message_compiler.h"

#include <map>
#include <string_view>

#include "message_units.h"
#include "opening_book_file.h"
#include "text_source.h"
#include "windows1252.h"

namespace {

constexpr std::size_t kMostAlternatives = 0xFF;
// Phrases are shorter than kMessageTextSize, so the pool of the largest unit
// stays far below the 32-bit offset limit.
static_assert(static_cast<unsigned long long>(kMostCells) * kMessageTextSize < 0xFFFFFFFFull);

struct Wording {
  const std::string* phrase;
  const SourceLocation* where;
};

// Every wording by message, selector 1 and selector 2, in ascending order.
using Wordings = std::map<std::uint16_t, std::map<std::uint8_t, std::map<std::uint8_t, std::vector<Wording>>>>;

Wordings sortWordings(const std::vector<SourceEntry>& entries, std::vector<SourceError>& errors) {
  Wordings sorted;
  for (const SourceEntry& entry : entries)
    for (const std::uint8_t selector1 : entry.selector1)
      for (const std::uint8_t selector2 : entry.selector2) {
        std::vector<Wording>& wordings = sorted[entry.id][selector1][selector2];
        if (wordings.size() == kMostAlternatives)
          errors.push_back({entry.where, "message " + std::to_string(entry.id) + " " + std::to_string(selector1) +
                                             " " + std::to_string(selector2) + " has more than 255 wordings"});
        else
          wordings.push_back({&entry.phrase, &entry.where});
      }
  return sorted;
}

class PoolBuilder {
 public:
  std::uint32_t offsetOf(const std::string& phrase) {
    if (phrase.empty()) return kNoPhrase;
    const auto [found, added] = offsets_.try_emplace(phrase, 0);
    if (!added) return found->second;
    // kNoPhrase is a possible 32-bit offset; a pad byte keeps phrases off it.
    if (pool_.size() == kNoPhrase) pool_.push_back(0);
    found->second = static_cast<std::uint32_t>(pool_.size());
    pool_.insert(pool_.end(), phrase.begin(), phrase.end());
    pool_.push_back(0);
    return found->second;
  }
  std::vector<std::uint8_t> take() { return std::move(pool_); }

 private:
  std::map<std::string, std::uint32_t> offsets_;
  std::vector<std::uint8_t> pool_;
};

class UnitBuilder {
 public:
  explicit UnitBuilder(std::size_t messages) : firstCells_(messages, kNoCell) {}

  // Lays one message's cells out and links its chains; false, with the
  // reason in errors, when the cells run out.
  bool addMessage(std::uint16_t id, const Wordings::mapped_type& bySelector1, std::vector<SourceError>& errors) {
    std::optional<std::uint16_t> previousRow;
    for (const auto& [selector1, bySelector2] : bySelector1) {
      std::optional<std::uint16_t> previousInRow;
      for (const auto& [selector2, wordings] : bySelector2) {
        if (cells_.size() + wordings.size() > kMostCells) {
          errors.push_back({*wordings.front().where, "the unit has more than 65,535 cells"});
          return false;
        }
        const auto head = static_cast<std::uint16_t>(cells_.size());
        addWordings(selector1, selector2, wordings);
        if (previousInRow) cells_[*previousInRow].nextSelector2 = head;
        else if (previousRow) cells_[*previousRow].nextSelector1 = head;
        else firstCells_[id] = head;
        if (!previousInRow) previousRow = head;
        previousInRow = head;
      }
    }
    return true;
  }

  CompiledMessageUnit finish() {
    CompiledMessageUnit unit;
    std::vector<std::uint8_t>& file = unit.cellFile;
    file.resize(kMessageCountSize + kFirstCellEntrySize * firstCells_.size() + kCellSize * cells_.size());
    storeLittle16(file.data(), static_cast<std::uint16_t>(firstCells_.size()));
    std::uint8_t* at = file.data() + kMessageCountSize;
    for (const std::uint16_t first : firstCells_) {
      storeLittle16(at, first);
      at += kFirstCellEntrySize;
    }
    for (const MessageCell& cell : cells_) {
      writeMessageCell(cell, at);
      at += kCellSize;
    }
    unit.stringPool = pool_.take();
    return unit;
  }

 private:
  // A cell per wording, the first counting them all and each linking the next.
  void addWordings(std::uint8_t selector1, std::uint8_t selector2, const std::vector<Wording>& wordings) {
    for (std::size_t i = 0; i < wordings.size(); ++i) {
      MessageCell cell;
      cell.selector1 = selector1;
      cell.selector2 = selector2;
      cell.alternatives = static_cast<std::uint8_t>(wordings.size() - i);
      cell.phraseOffset = pool_.offsetOf(*wordings[i].phrase);
      if (i + 1 < wordings.size()) cell.nextAlternative = static_cast<std::uint16_t>(cells_.size() + 1);
      cells_.push_back(cell);
    }
  }

  std::vector<std::uint16_t> firstCells_;
  std::vector<MessageCell> cells_;
  PoolBuilder pool_;
};

// Source text of a phrase: Windows-1252 to UTF-8, with the escapes that
// the source reads back.
std::string escaped(std::string_view phrase) {
  std::string text;
  for (const char c : windows1252ToUtf8(phrase)) {
    switch (c) {
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      case '\\': text += "\\\\"; break;
      default: text += c;
    }
  }
  return text;
}

// Writes the cells of a unit as source lines, each cell at most once, so
// that a damaged unit whose chains meet or loop is still written out in
// time proportional to its size.
class UnitDumper {
 public:
  explicit UnitDumper(const MessageUnit& unit) : unit_(unit), written_(unit.cellCount(), false) {}

  std::string dump() {
    out_ = "# " + std::to_string(unit_.messageCount()) + " message numbers, " + std::to_string(unit_.cellCount()) +
           " cells\n";
    for (unsigned id = 0; id < unit_.messageCount(); ++id) {
      std::uint16_t row = unit_.firstCell(id);
      while (const MessageCell* rowCell = unfinished(row)) {
        writeRow(id, *rowCell);
        row = rowCell->nextSelector1;
      }
    }
    return std::move(out_);
  }

 private:
  // The cell of that index, marked written; null outside the cells or once
  // written.
  const MessageCell* unfinished(std::uint16_t index) {
    const MessageCell* cell = unit_.cell(index);
    if (!cell || written_[index]) return nullptr;
    written_[index] = true;
    return cell;
  }

  // The cells of one selector-1 value, from the row's first, which is
  // marked written already.
  void writeRow(unsigned id, const MessageCell& first) {
    for (const MessageCell* cell = &first; cell; cell = unfinished(cell->nextSelector2)) writeWordings(id, *cell);
  }

  void writeWordings(unsigned id, const MessageCell& key) {
    const int wordings = key.alternatives > 1 ? key.alternatives : 1;
    const MessageCell* cell = &key;
    for (int n = 0; n < wordings && cell; ++n) {
      out_ += std::to_string(id) + " " + std::to_string(key.selector1) + " " + std::to_string(key.selector2) + " =";
      const std::string_view phrase = unit_.phrase(*cell).value_or(std::string_view());
      if (!phrase.empty()) out_ += " " + escaped(phrase);
      out_ += "\n";
      if (n + 1 < wordings) cell = unfinished(cell->nextAlternative);
    }
  }

  const MessageUnit& unit_;
  std::vector<bool> written_;
  std::string out_;
};

}  // namespace

std::optional<CompiledMessageUnit> compileMessageUnit(const std::vector<SourceEntry>& entries,
                                                      std::vector<SourceError>& errors) {
  const std::size_t errorsBefore = errors.size();
  const Wordings sorted = sortWordings(entries, errors);
  UnitBuilder builder(sorted.empty() ? 0 : sorted.rbegin()->first + 1u);
  for (const auto& [id, bySelector1] : sorted)
    if (!builder.addMessage(id, bySelector1, errors)) break;
  if (errors.size() != errorsBefore) return std::nullopt;
  return builder.finish();
}

std::string dumpMessageUnit(const MessageUnit& unit) { return UnitDumper(unit).dump(); }
