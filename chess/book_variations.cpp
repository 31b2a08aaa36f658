// The book reader's variation names: the table of name records with their
// named ancestors and alphabetical order, full names, and the lines that
// lead to a book move.
#include <algorithm>
#include <strings.h>

#include "book_reader_slots.h"
#include "chess_rules.h"
#include "move_notation.h"
#include "nla_globals.h"

using bookreader::BookSlot;
using bookreader::VariationEntry;

namespace {

BookCancelCallback variationCancel = nullptr;

bool cancelRequested() { return variationCancel && variationCancel(0) != 0; }

std::string withoutBraceGroups(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return eDeBrace(copy.data());
}

std::string withCapitalFirst(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return eCapFirstChar(copy.data());
}

// The name records of the block in block order (up to its end or a key of 0).
std::vector<VariationEntry> collectNameRecords(const BookSlot& slot) {
  std::vector<VariationEntry> entries;
  const BookFileLayout& layout = slot.layout;
  for (std::size_t offset = layout.commentStart; offset + layout.recordHeaderSize() <= slot.commentEnd();) {
    const std::uint8_t* at = &slot.image[offset];
    const std::uint32_t key = layout.keyWidth == 2 ? loadLittle16(at) : loadLittle32(at);
    if (key == 0) break;
    if (at[layout.keyWidth + 1] == OBK_COMMENT_NAME)
      entries.push_back({static_cast<std::int32_t>(key - 1), static_cast<std::uint32_t>(offset), -1, 0});
    offset += layout.recordHeaderSize() + at[layout.keyWidth];
  }
  return entries;
}

// The entry of a move (binary search on the sorted table), -1 when none.
int findEntry(const BookSlot& slot, int moveIndex) {
  const auto& table = slot.variations;
  const auto found = std::lower_bound(table.begin(), table.end(), moveIndex,
                                      [](const VariationEntry& entry, int index) { return entry.moveIndex < index; });
  if (found == table.end() || found->moveIndex != moveIndex) return -1;
  return static_cast<int>(found - table.begin());
}

// Gives every entry the entry of its nearest named ancestor by one walk of
// the tree (alternatives keep the parent's entry, replies take the move's).
void TraverseTreeForVariations(BookSlot& slot) {
  struct Pending {
    int index;
    int parentEntry;
  };
  std::vector<Pending> pending{{0, -1}};
  while (!pending.empty()) {
    auto [s, parentEntry] = pending.back();
    pending.pop_back();
    while (slot.holds(s)) {
      const int alternative = slot.alternative(s);
      if (alternative >= 0) pending.push_back({alternative, parentEntry});
      const int entry = findEntry(slot, s);
      if (entry >= 0) {
        slot.variations[static_cast<std::size_t>(entry)].parent = parentEntry;
        parentEntry = entry;
      }
      s = slot.reply(s);
    }
  }
}

std::string fullNameOfEntry(const BookSlot& slot, int entry) {
  std::vector<std::string> names;
  for (std::size_t steps = 0; entry >= 0 && steps < slot.variations.size(); ++steps) {
    const VariationEntry& variation = slot.variations[static_cast<std::size_t>(entry)];
    names.push_back(bookreader::bookRecordText(slot, variation.recordOffset));
    entry = variation.parent;
  }
  return withCapitalFirst(joinVariationNames(names, " / "));
}

void forgetVariations(BookSlot& slot) {
  slot.variations.clear();
  slot.variations.shrink_to_fit();
  slot.namesReady = false;
}

// Builds the active slot's table; false when a cancel request stopped it.
bool SearchVariationNames() {
  BookSlot& slot = bookreader::activeSlot();
  forgetVariations(slot);
  std::vector<VariationEntry> entries = collectNameRecords(slot);
  if (cancelRequested()) return false;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const VariationEntry& a, const VariationEntry& b) { return a.moveIndex < b.moveIndex; });
  if (cancelRequested()) return false;
  slot.variations = std::move(entries);
  slot.namesReady = true;
  TraverseTreeForVariations(slot);
  std::vector<std::string> names;
  names.reserve(slot.variations.size());
  for (std::size_t i = 0; i < slot.variations.size(); ++i) {
    if (cancelRequested()) {
      forgetVariations(slot);
      return false;
    }
    names.push_back(withoutBraceGroups(fullNameOfEntry(slot, static_cast<int>(i))));
  }
  std::vector<std::int32_t> order(slot.variations.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&names](std::int32_t a, std::int32_t b) {
    return strcasecmp(names[static_cast<std::size_t>(a)].c_str(), names[static_cast<std::size_t>(b)].c_str()) < 0;
  });
  for (std::size_t i = 0; i < order.size(); ++i) slot.variations[i].nameOrder = order[i];
  return true;
}

bool variationsReady() {
  return bookreader::activeSlot().namesReady || SearchVariationNames();
}

// The parent of the move at index in the pre-order array, -1 for a first move.
int parentOf(const BookSlot& slot, int index) {
  while (index > 0) {
    if (slot.reply(index - 1) == index) return index - 1;
    // index is the next alternative of an earlier move: each leaf passed
    // going back closes one waiting move, and the move where the balance of
    // leaves and waiting moves returns to 0 is the previous alternative.
    int balance = 0;
    int previous = -1;
    for (int k = index - 1; k >= 0 && previous < 0; --k) {
      const BOOKMOVE word = slot.word(k);
      if (word & OBK_NO_CONTINUATION) ++balance;
      if (!(word & OBK_LAST_ALTERNATIVE) && --balance == 0) previous = k;
    }
    if (previous < 0) return -1;
    index = previous;
  }
  return -1;
}

}  // namespace

void eBuildVariationNames(BookCancelCallback cancel) {
  if (bookreader::activeSlot().namesReady) return;
  variationCancel = cancel;
  SearchVariationNames();
  variationCancel = nullptr;
}

int eGetVariationCount() {
  if (!variationsReady()) return 0;
  return static_cast<int>(bookreader::activeSlot().variations.size());
}

std::string eCalcVariationNameFromEnd(int moveIndex) {
  if (!variationsReady()) return {};
  const BookSlot& slot = bookreader::activeSlot();
  const int entry = findEntry(slot, moveIndex);
  return entry < 0 ? std::string() : fullNameOfEntry(slot, entry);
}

std::string eBookLineName(int n) {
  if (n < 0 || n >= eGetVariationCount()) return {};
  const BookSlot& slot = bookreader::activeSlot();
  const int entry = slot.variations[static_cast<std::size_t>(n)].nameOrder;
  return withoutBraceGroups(fullNameOfEntry(slot, entry));
}

void eCalcBookLine(int n, std::vector<CHESSMOVE>& moves) {
  moves.clear();
  if (n < 0 || n >= eGetVariationCount()) return;
  const BookSlot& slot = bookreader::activeSlot();
  const int entry = slot.variations[static_cast<std::size_t>(n)].nameOrder;
  eBackFillHistoryFromBookIndex(slot.variations[static_cast<std::size_t>(entry)].moveIndex, moves);
}

void eBackFillHistoryFromBookIndex(int index, std::vector<CHESSMOVE>& moves) {
  moves.clear();
  const BookSlot& slot = bookreader::activeSlot();
  if (!slot.holds(index)) return;
  std::vector<int> path;
  for (int at = index; at >= 0; at = parentOf(slot, at)) {
    if (static_cast<int>(path.size()) == kBookHistoryLimit) return;
    path.push_back(at);
  }
  Board88Type board;
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  for (auto at = path.rbegin(); at != path.rend(); ++at) {
    CHESSMOVE move;
    eConvertBookToCHESSMOVE(board, side, slot.word(*at), move);
    moves.push_back(move);
    eMakeMove(move, board);
    side ^= board88::kColourMask;
  }
}
