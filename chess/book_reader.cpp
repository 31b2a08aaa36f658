// The book reader's slots, raw access, comment lookup, sequence search and
// the weighted choice of a book move.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <random>

#include "book_reader_slots.h"
#include "chess_rules.h"
#include "move_notation.h"
#include "nla_globals.h"

using bookreader::BookSlot;

namespace {

BookSlot slots[kBookSlotCount];
// Stays within the slot range because eSetActiveBookNumber refuses other numbers, so activeSlot
// can index without a test.
int activeBook = 0;
// Shared by all slots: it tells how the latest load ended, whichever slot was active.
BookFileError lastLoadError = BookFileError::kNone;
BookRandomSource randomSource = nullptr;

int defaultRandom(int bound) {
  // Seeded from the clock once, at the first draw. The bound must be above 0 because of the
  // remainder below; eCalcNextBookMove returns before drawing when its total is 0.
  static std::mt19937 generator(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return static_cast<int>(generator() % static_cast<std::uint32_t>(bound));
}

CHESSMOVE nullMove() {
  CHESSMOVE move{};
  move.flags = moveflags::kIllegal;
  move.mentorEval = 0xFFFFFFFF;
  return move;
}

// The board after the sequence, and the side to move then.
void replaySequence(const CHESSMOVE* moves, int count, Board88Type& board, std::uint8_t& side) {
  // The moves are made as given, without a legality test. A count of 0 leaves the initial position
  // with white to move.
  eSetupInitialBoard(board);
  side = board88::kWhite;
  for (int i = 0; i < count; ++i) {
    CHESSMOVE move = moves[i];
    eMakeMove(move, board);
    side ^= board88::kColourMask;
  }
}

// The texts of a matched path: the last move's comment (when wanted), the
// first code from the deepest move up, and the joined name.
void fillPathTexts(const int* path, int length, bool withComment, std::string* comment, std::string* name,
                   std::string* code) {
  // The length must be at least 1. The path holds book indexes, one per ply, and the texts are
  // read from the active book, so the path must come from that same book.
  const int last = path[length - 1];
  if (comment && withComment) *comment = eGetBookComment(last, OBK_COMMENT_TEXT);
  if (code) {
    for (int d = length - 1; d >= 0 && code->empty(); --d) *code = eGetBookComment(path[d], OBK_COMMENT_CODE);
  }
  if (name) {
    std::vector<std::string> names;
    // Names are collected from the last move back to the first, the order that joinVariationNames
    // expects.
    for (int d = length - 1; d >= 0; --d) names.push_back(eGetBookComment(path[d], OBK_COMMENT_NAME));
    *name = joinVariationNames(names, " / ");
    if (!name->empty()) {
      // eCapFirstChar works on a C string, so the text is copied into a buffer with its own
      // terminator.
      std::vector<char> text(name->begin(), name->end());
      text.push_back('\0');
      *name = eCapFirstChar(text.data());
    }
  }
}

void clearTexts(std::string* comment, std::string* name, std::string* code) {
  if (comment) comment->clear();
  if (name) name->clear();
  if (code) code->clear();
}

// The state of one transposition search.
struct TranspositionSearch {
  const BookSlot& slot;
  const CHESSMOVE* sequence;
  int length;
  Board88Type target;
  std::uint8_t targetSide;
  // Entry n holds the book index tried at ply n. Failed attempts leave old entries behind, so the
  // path counts only after TraverseBook returned true.
  int path[kBookSequenceLimit];
};

// A book line from index matches the rest of the sequence from ply on. The
// line is played on board as it descends (a word that is no legal move of
// its position cannot lead to the sequence's position), and at the full
// length the two positions are compared.
bool TraverseBook(TranspositionSearch& search, int ply, int index, Board88Type& board, std::uint8_t side) {
  // Using the same moves is not enough, since a move may have been matched twice or another left
  // out, so the position itself decides.
  if (ply == search.length) return eBoardsMatch(search.target, board, search.targetSide) != 0;
  for (int s = index; search.slot.holds(s); s = search.slot.alternative(s)) {
    const BOOKMOVE word = search.slot.word(s);
    // A book word may match any move of the sequence, not just the one at this ply, which is how
    // transpositions are found. The sequence d4, Nf6, c4 can thus be found along the book line c4,
    // Nf6, d4.
    for (int m = 0; m < search.length; ++m) {
      if (!eBookMoveMatches(word, search.sequence[m])) continue;
      search.path[ply] = s;
      CHESSMOVE move;
      if (eConvertBookToCHESSMOVE(board, side, word, move)) {
        eMakeMove(move, board);
        const bool found = TraverseBook(search, ply + 1, search.slot.reply(s), board,
                                        static_cast<std::uint8_t>(side ^ board88::kColourMask));
        // The move is taken back before the result is looked at, so the next alternative starts
        // from the same position and the caller gets its board back even on success.
        eUnMakeMove(move, board);
        if (found) return true;
      }
      // One matching move is enough: a further match would play the same book word again from the
      // same position.
      break;
    }
  }
  return false;
}

// The book's own line of the sequence, move by move; false when it leaves
// the book.
bool walkDirectly(const BookSlot& slot, const CHESSMOVE* moves, int count, int* path) {
  int index = 0;
  for (int d = 0; d < count; ++d) {
    int s = index;
    while (slot.holds(s) && !eBookMoveMatches(slot.word(s), moves[d])) s = slot.alternative(s);
    if (!slot.holds(s)) return false;
    path[d] = s;
    // A reply is needed only while moves remain, so a sequence that ends on the last move of a
    // book line still succeeds.
    if (d + 1 < count) {
      index = slot.reply(s);
      if (index < 0) return false;
    }
  }
  return true;
}

}  // namespace

BookSlot& bookreader::activeSlot() { return slots[activeBook]; }

std::string bookreader::bookRecordText(const BookSlot& slot, std::size_t offset) {
  const std::size_t textStart = offset + slot.layout.recordHeaderSize();
  // This test comes first because the subtraction below is unsigned and would wrap if the text
  // began past the end of the comments.
  if (textStart > slot.commentEnd()) return {};
  std::size_t length = slot.image[offset + slot.layout.keyWidth];
  if (length > slot.commentEnd() - textStart) return {};
  // One trailing newline is dropped from each record, not only from the last one of a longer text.
  if (length > 0 && slot.image[textStart + length - 1] == '\n') --length;
  return std::string(reinterpret_cast<const char*>(&slot.image[textStart]), length);
}

int eSetActiveBookNumber(int slot) {
  // A number out of range returns 0 and leaves the current slot active.
  if (slot < 0 || slot >= kBookSlotCount) return 0;
  activeBook = slot;
  return 1;
}

int eGetActiveBookNumber() { return activeBook; }

void eUnloadBookData() { bookreader::activeSlot() = BookSlot{}; }

// The old book is dropped first, so a failed load leaves the slot empty. The new one is built in a
// local slot and moved in only when complete. The image must not point into the active slot, whose
// memory is released by the unload.
int eLoadBookImage(std::span<const std::uint8_t> image) {
  eUnloadBookData();
  BookSlot loaded;
  lastLoadError = readBookFileLayout(image, loaded.layout);
  if (lastLoadError != BookFileError::kNone) return 0;
  try {
    loaded.image.assign(image.begin(), image.end());
    loaded.alternatives.resize(loaded.layout.moveCount);
  } catch (const std::bad_alloc&) {
    lastLoadError = BookFileError::kNoMemory;
    return 0;
  }
  const std::uint8_t* words = loaded.image.data() + loaded.layout.headerSize;
  // The move words follow the header as two-byte little-endian values. The file holds no
  // alternative indexes, so one per move is worked out here.
  const bool derived = deriveBookAlternatives(
      loaded.alternatives.size(), [words](std::size_t i) { return loadLittle16(words + 2 * i); },
      loaded.alternatives.data());
  if (!derived) {
    lastLoadError = BookFileError::kTooManyPending;
    return 0;
  }
  bookreader::activeSlot() = std::move(loaded);
  return 1;
}

int eLoadBookData(const char* path) {
  // Unloading before the read means that an unreadable file also leaves the slot empty; the reason
  // is then in lastLoadError.
  eUnloadBookData();
  std::vector<std::uint8_t> image;
  if (!readWholeBookFile(path, image, lastLoadError)) return 0;
  return eLoadBookImage(image);
}

BookFileError eGetBookLoadError() { return lastLoadError; }

int eGetMovesInBook() { return bookreader::activeSlot().moveCount(); }

void eGetBookData(void* destination, std::size_t size, int unit, std::size_t offset) {
  const std::vector<std::uint8_t>& image = bookreader::activeSlot().image;
  auto* out = static_cast<std::uint8_t*>(destination);
  // Clearing first makes every byte beyond the end of the image read as 0, including the whole
  // buffer when the offset lies outside.
  std::memset(out, 0, size);
  if (offset < image.size()) std::memcpy(out, image.data() + offset, std::min(size, image.size() - offset));
  // Any other unit leaves the bytes exactly as they stand in the file.
  if (unit != 2 && unit != 4 && unit != 8) return;
  const std::size_t width = static_cast<std::size_t>(unit);
  for (std::size_t at = 0; at + width <= size; at += width) {
    std::uint64_t value = 0;
    // The file is little-endian, so the value is put together byte by byte and stored back in the
    // host's order: bytes 34 12 become 0x1234. Bytes left over after the last full unit stay
    // unconverted.
    for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(out[at + i]) << (8 * i);
    if (width == 2) {
      const auto host = static_cast<std::uint16_t>(value);
      std::memcpy(out + at, &host, 2);
    } else if (width == 4) {
      const auto host = static_cast<std::uint32_t>(value);
      std::memcpy(out + at, &host, 4);
    } else {
      std::memcpy(out + at, &value, 8);
    }
  }
}

BOOKMOVE eGetBookMove(int index) { return bookreader::activeSlot().word(index); }

// Books are stored in pre-order, so a move's first reply is the very next word unless the flag
// says there is none.
int eGetOffspringIndex(BOOKMOVE word, int index) { return (word & OBK_NO_CONTINUATION) ? -1 : index + 1; }

int eGetAlternativeIndex(int index) { return bookreader::activeSlot().alternative(index); }

namespace {

// The key of the record at offset and its size; false when it ends the
// list (key 0) or would pass the block end.
bool readRecordHeader(const BookSlot& slot, std::size_t offset, std::uint32_t& key, std::size_t& size) {
  const BookFileLayout& layout = slot.layout;
  const std::size_t end = slot.commentEnd();
  // The first test protects the unsigned subtraction in the second, and together they ensure that
  // the whole header lies within the comments before it is read.
  if (offset >= end || end - offset < layout.recordHeaderSize()) return false;
  const std::uint8_t* at = &slot.image[offset];
  key = layout.keyWidth == 2 ? loadLittle16(at) : loadLittle32(at);
  size = layout.recordHeaderSize() + at[layout.keyWidth];
  // Key and size may already be set when this returns false, so callers use them only after true.
  // A record that ends exactly at the block end is accepted.
  return key != 0 && end - offset >= size;
}

// Must run once per loaded book, because it appends; commentIndexReady guards that. Every step
// moves on by at least a header, so the walk ends.
void indexComments(BookSlot& slot) {
  std::uint32_t key = 0;
  std::size_t size = 0;
  for (std::size_t offset = slot.layout.commentStart; readRecordHeader(slot, offset, key, size); offset += size)
    slot.commentIndex.emplace_back(key, static_cast<std::uint32_t>(offset));
  // Sorting the pairs orders by key and then by offset, so records of one move stay in file order.
  std::sort(slot.commentIndex.begin(), slot.commentIndex.end());
  slot.commentIndexReady = true;
}

std::uint8_t recordType(const BookSlot& slot, std::size_t offset) {
  // A record is its key, a length byte, a type byte and then the text. With a two-byte key the
  // length is at byte 2 and the type at byte 3.
  return slot.image[offset + slot.layout.keyWidth + 1];
}

}  // namespace

// Returns the offset of a record, or 0 for none. With onlyHere it tests just the record at start;
// otherwise it finds the first fitting one at or after start through the sorted index, which is
// built on first use.
std::size_t GetBookCommentIndex(std::size_t start, bool onlyHere, int moveIndex, std::uint8_t type) {
  BookSlot& slot = bookreader::activeSlot();
  if (slot.image.empty() || start < slot.layout.commentStart || moveIndex < 0) return 0;
  // Keys are one higher than the move index because a key of 0 ends the list: move 0 has its texts
  // under key 1.
  const std::uint32_t wanted = static_cast<std::uint32_t>(moveIndex) + 1;
  std::uint32_t key = 0;
  std::size_t size = 0;
  if (onlyHere) {
    const bool matches = readRecordHeader(slot, start, key, size) && key == wanted && recordType(slot, start) == type;
    return matches ? start : 0;
  }
  // Records past a key of 0 are not in the list; the index stops there too.
  if (!slot.commentIndexReady) indexComments(slot);
  // Searching for the pair of key and start lands on the move's first record that does not lie
  // before start.
  const auto first = std::lower_bound(slot.commentIndex.begin(), slot.commentIndex.end(),
                                      std::make_pair(wanted, static_cast<std::uint32_t>(start)));
  for (auto at = first; at != slot.commentIndex.end() && at->first == wanted; ++at)
    if (recordType(slot, at->second) == type) return at->second;
  return 0;
}

std::string eGetBookComment(int moveIndex, std::uint8_t type) {
  const BookSlot& slot = bookreader::activeSlot();
  std::string text;
  std::size_t offset = GetBookCommentIndex(slot.layout.commentStart, false, moveIndex, type);
  while (offset != 0) {
    text += bookreader::bookRecordText(slot, offset);
    // The length is a single byte, so a longer text spans several records. A continuation must
    // follow directly with the same move and type; anything else ends the text.
    const std::size_t next = offset + slot.layout.recordHeaderSize() + slot.image[offset + slot.layout.keyWidth];
    offset = GetBookCommentIndex(next, true, moveIndex, type);
  }
  return text;
}

std::string joinVariationNames(const std::vector<std::string>& deepestFirst, const char* separator) {
  std::string joined;
  for (const std::string& name : deepestFirst) {
    if (name.empty()) continue;
    // A name ending in a full stop is used, without the stop, only if nothing deeper has a name.
    // With the separator " / ", "Najdorf", "Open.", "Sicilian" give "Sicilian / Najdorf", while
    // "Open.", "Sicilian" give "Sicilian / Open".
    if (name.back() == '.') {
      if (joined.empty()) joined = name.substr(0, name.size() - 1);
    } else {
      joined = joined.empty() ? name : name + separator + joined;
    }
  }
  return joined;
}

bool eBookMoveMatches(BOOKMOVE word, const CHESSMOVE& move) {
  // A book word is compared by its squares only and stands for the queen's promotion, so an
  // under-promotion between the same squares must not match.
  const int promotion = move.flags & moveflags::kPromotionKindMask;
  return move.from == bookSquareToCell(bookFromSquare(word)) && move.to == bookSquareToCell(bookToSquare(word)) &&
         (promotion == 0 || promotion == board88::kQueen);
}

// Finds the word among the legal moves of the position, which supplies the flags that a book word
// lacks. Without a match the move is set to the illegal null move, so callers must check the
// result.
bool eConvertBookToCHESSMOVE(const Board88Type& board, std::uint8_t side, BOOKMOVE word, CHESSMOVE& move) {
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, side);
  for (int i = 0; i < count; ++i) {
    if (eBookMoveMatches(word, list[i])) {
      move = list[i];
      return true;
    }
  }
  move = nullMove();
  return false;
}

int IsSequenceInBook(const CHESSMOVE* moves, int count, bool wantTexts, int* lastIndex, std::string* comment,
                     std::string* name, std::string* code) {
  clearTexts(comment, name, code);
  const BookSlot& slot = bookreader::activeSlot();
  // The length limit is also the size of the path array, so it must be tested before the search.
  if (!moves || count <= 0 || count > kBookSequenceLimit || slot.moveCount() == 0) return 0;
  TranspositionSearch search{slot, moves, count, {}, 0, {}};
  replaySequence(moves, count, search.target, search.targetSide);
  Board88Type board;
  eSetupInitialBoard(board);
  if (!TraverseBook(search, 0, 0, board, board88::kWhite)) return 0;
  const int last = search.path[count - 1];
  if (lastIndex) *lastIndex = last;
  // The path may end on another move than the sequence does. Its comment would then describe the
  // wrong move, so the comment is left out while name and code are still filled.
  if (wantTexts) fillPathTexts(search.path, count, eBookMoveMatches(slot.word(last), moves[count - 1]), comment, name, code);
  return 1;
}

int eIsSequenceInBook(const CHESSMOVE* moves, int count, std::string* comment, std::string* name,
                      std::string* code) {
  clearTexts(comment, name, code);
  const BookSlot& slot = bookreader::activeSlot();
  if (!moves || count <= 0 || count > kBookSequenceLimit || slot.moveCount() == 0) return 0;
  int path[kBookSequenceLimit];
  int last = -1;
  // The direct walk comes first because it needs no board and keeps the played order; the search
  // for transpositions runs only when it fails.
  if (walkDirectly(slot, moves, count, path)) {
    last = path[count - 1];
    fillPathTexts(path, count, true, comment, name, code);
  } else if (!IsSequenceInBook(moves, count, true, &last, comment, name, code)) {
    return 0;
  }
  // After a direct walk the last moves agree, so the suffix appears only for a transposition that
  // ends on a different move.
  if (name && count > 1 && !eBookMoveMatches(slot.word(last), moves[count - 1])) *name += TransposedStr;
  return 1;
}

void eSetBookRandomSource(BookRandomSource source) { randomSource = source; }

int eCalcNextBookMove(const CHESSMOVE* moves, int count, bool countZeroWeight, CHESSMOVE& move) {
  // Set before any test, so every return of 0 leaves the illegal null move and not an old value.
  move = nullMove();
  const BookSlot& slot = bookreader::activeSlot();
  if (slot.moveCount() == 0 || count < 0 || (count > 0 && !moves)) return 0;
  int first = 0;
  if (count > 0) {
    int last = -1;
    if (!IsSequenceInBook(moves, count, false, &last, nullptr, nullptr, nullptr)) return 0;
    // The path may be a transposition, so the candidates are the replies in the book line that was
    // found. No reply there means that the book has ended.
    first = slot.reply(last);
    if (first < 0) return 0;
  }
  int candidates[kBookCandidateLimit];
  int weights[kBookCandidateLimit];
  int candidateCount = 0;
  std::uint16_t total = 0;
  for (int s = first; slot.holds(s) && candidateCount < kBookCandidateLimit; s = slot.alternative(s)) {
    int weight = bookClassWeight(bookWeightClass(slot.word(s)));
    // Gives unweighted moves a small chance. Without it they stay in the list with weight 0 and
    // are never drawn.
    if (weight == 0 && countZeroWeight) weight = 1;
    candidates[candidateCount] = s;
    weights[candidateCount++] = weight;
    total = static_cast<std::uint16_t>(total + weight);
  }
  // Happens also when replies exist but all weigh 0, and then no draw takes place.
  if (total == 0) return 0;
  const int draw = (randomSource ? randomSource : defaultRandom)(total);
  int chosen = 0;
  // Walks the running sum until it exceeds the draw. With weights 5, 0, 3 the total is 8: draws 0
  // to 4 pick the first move, 5 to 7 the third. The random source must return 0 to total - 1, or
  // the walk leaves the list.
  for (int running = weights[0]; running <= draw; running += weights[chosen]) ++chosen;
  Board88Type board;
  std::uint8_t side = board88::kWhite;
  replaySequence(moves, count, board, side);
  return eConvertBookToCHESSMOVE(board, side, slot.word(candidates[chosen]), move) ? 1 : 0;
}

int eGetOpenVarNameString(const CHESSMOVE* moves, int count, char* out, std::size_t size) {
  if (!moves || !out || size < kOpeningNameOutputMinimum) return 0;
  // Names come from the book in slot 0, whichever slot is active. The lookups work on the active
  // slot, so it is switched for the search and restored before the result is tested.
  const int saved = eGetActiveBookNumber();
  eSetActiveBookNumber(0);
  std::string name;
  std::string code;
  const int found = eIsSequenceInBook(moves, count, nullptr, &name, &code);
  eSetActiveBookNumber(saved);
  if (!found) return 0;
  // Without a name the result is a single space, even if a code was found.
  const std::string joined = name.empty() ? std::string(" ") : code + " " + name;
  std::vector<char> text(joined.begin(), joined.end());
  text.push_back('\0');
  eDeBrace(text.data());
  // Measured after eDeBrace, which may change the text in place, and cut so that the terminator
  // still fits.
  const std::size_t length = std::min(std::strlen(text.data()), size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
  return 1;
}
