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

void dumpWordings(const MessageUnit& unit, unsigned id, const MessageCell& first, std::string& out) {
  const int wordings = first.alternatives > 1 ? first.alternatives : 1;
  for (int pick = 0; pick < wordings; ++pick) {
    const MessageCell* cell = unit.alternative(first, pick);
    if (!cell) return;
    out += std::to_string(id) + " " + std::to_string(first.selector1) + " " + std::to_string(first.selector2) + " =";
    const std::string_view phrase = unit.phrase(*cell).value_or(std::string_view());
    if (!phrase.empty()) out += " " + escaped(phrase);
    out += "\n";
  }
}

// Visits the cells of a chain from `index` on, each at most once.
template <class Visit>
void walkChain(const MessageUnit& unit, std::uint16_t index, std::uint16_t MessageCell::*link, Visit visit) {
  for (std::size_t steps = 0; unit.cell(index) && steps < unit.cellCount(); ++steps) {
    const MessageCell& cell = *unit.cell(index);
    visit(index, cell);
    index = cell.*link;
  }
}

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

std::string dumpMessageUnit(const MessageUnit& unit) {
  std::string out = "# " + std::to_string(unit.messageCount()) + " message numbers, " +
                    std::to_string(unit.cellCount()) + " cells\n";
  for (unsigned id = 0; id < unit.messageCount(); ++id)
    walkChain(unit, unit.firstCell(id), &MessageCell::nextSelector1, [&](std::uint16_t row, const MessageCell&) {
      walkChain(unit, row, &MessageCell::nextSelector2,
                [&](std::uint16_t, const MessageCell& cell) { dumpWordings(unit, id, cell, out); });
    });
  return out;
}
