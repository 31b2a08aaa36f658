#include "saved_game_image.h"

#include <cstring>
#include <vector>

#include "game_moves.h"
#include "game_services.h"
#include "move_tree.h"
#include "saved_game.h"
#include "stored_numbers.h"

namespace savedgame {

const std::uint8_t* ImageReader::take(std::size_t size) {
  if (failed() || size > remaining()) {
    fail(ReadError::kDamaged);
    return nullptr;
  }
  const std::uint8_t* taken = at_;
  at_ += size;
  return taken;
}

std::uint8_t ImageReader::u8() {
  const std::uint8_t* byte = take(1);
  return byte != nullptr ? *byte : 0;
}

std::uint16_t ImageReader::u16() {
  const std::uint8_t* bytes = take(2);
  return bytes != nullptr ? loadLittle16(bytes) : 0;
}

std::uint32_t ImageReader::u32() {
  const std::uint8_t* bytes = take(4);
  return bytes != nullptr ? loadLittle32(bytes) : 0;
}

char* ImageReader::textEntry() {
  const std::uint32_t length = u32();
  if (length == 0) return nullptr;
  const std::uint8_t* text = take(length);
  if (text == nullptr) return nullptr;
  const void* end = std::memchr(text, '\0', length);
  return copyText(text, end != nullptr ? static_cast<const std::uint8_t*>(end) - text : length);
}

char* ImageReader::terminatedText(std::size_t limit) {
  if (failed()) return nullptr;
  const void* end = std::memchr(at_, '\0', remaining());
  if (end == nullptr) {
    fail(ReadError::kDamaged);
    return nullptr;
  }
  const std::uint8_t* text = at_;
  const std::size_t length = static_cast<const std::uint8_t*>(end) - text;
  at_ += length + 1;
  return copyText(text, length < limit ? length : limit);
}

char* ImageReader::copyText(const std::uint8_t* text, std::size_t length) {
  if (length == 0) return nullptr;
  auto* copy = static_cast<char*>(gameAllocate(length + 1));
  if (copy == nullptr) {
    fail(ReadError::kNoMemory);
    return nullptr;
  }
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

std::uint8_t* ImageWriter::reserve(std::size_t size) {
  std::uint8_t* at = buffer_ != nullptr ? buffer_ + size_ : nullptr;
  size_ += size;
  return at;
}

void ImageWriter::bytes(const void* data, std::size_t size) {
  if (std::uint8_t* at = reserve(size)) std::memcpy(at, data, size);
}

void ImageWriter::u32(std::uint32_t value) {
  if (std::uint8_t* at = reserve(4)) storeLittle32(at, value);
}

void ImageWriter::textEntry(const char* text) {
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length == 0) {
    u32(0);
    return;
  }
  u32(static_cast<std::uint32_t>(length + 1));
  bytes(text, length + 1);
}

namespace {

bool isSquareContent(std::uint8_t cell) {
  const std::uint8_t colour = cell & 0xF0;
  return cell == 0 || ((colour == board88::kWhite || colour == board88::kBlack) && (cell & 0x0F) <= board88::kPawn);
}

bool namesSquareOrNone(std::uint8_t cell) { return cell == board88::kNoSquare || board88::onBoard(cell); }

// The 60-byte slot of a version-7 move: the stored move's first 54 bytes,
// then 6 bytes that are not read.
constexpr std::size_t kV7MoveSlotSize = 60;
constexpr int kV7AnnotationCount = 4;

void loadChessMoveV7(const std::uint8_t* in, CHESSMOVE& move) {
  move = CHESSMOVE{};
  move.from = in[0];
  move.to = in[1];
  move.moveTime = loadLittle32(in + 40);
  move.repSignature = loadLittle32(in + 44);
  move.flags = loadLittle16(in + 48);
  move.prevCastling = in[50];
  move.prevEnPassant = in[51];
  move.capturedSquare = in[52];
  move.capturedPiece = in[53];
}

// One move record into move (with its own texts, which the caller frees).
void readMoveRecord(ImageReader& reader, MoveRecordForm form, CHESSMOVE& move, std::uint32_t& links) {
  int texts = kMoveAnnotationCount;
  if (form == MoveRecordForm::kVersion8) {
    const std::uint8_t* stored = reader.take(kStoredChessMoveSize);
    if (stored != nullptr) loadChessMove(stored, move);
  } else {
    const std::uint8_t* stored = reader.take(kV7MoveSlotSize);
    if (stored != nullptr) loadChessMoveV7(stored, move);
    texts = kV7AnnotationCount;
  }
  // The move's text is made again when it is first asked for.
  move.notation[0] = '\0';
  for (int i = 0; i < texts; ++i) move.annotations[i] = reader.textEntry();
  links = reader.u32();
}

// Brings the game from a node of the alternative just read to `target`, a
// move read before it whose continuation comes next: back to the target's
// parent, then to the target among the parent's moves.
void goToMove(tag_GAME& game, _MNODE* target) {
  _LLIST* tree = game.moveList;
  const _MNODE* parentNode = target->parent == &tree->root ? nullptr : target->parent;
  while (tree->current != parentNode && gameMoveBack(&game) != nullptr) {
  }
  gameMoveForward(&game);
  int index = 0;
  for (const _MNODE* sibling = target->parent->firstChild; sibling != target; sibling = sibling->nextAlt) ++index;
  if (index > 0) gameMoveIthAltSet(&game, index);
}

// Reads the records in order, each added below the current move behind the
// moves already there, so that the tree keeps its stored order. A move
// whose alternative follows is left for the alternative's subtree and
// returned to afterwards, through a list of such moves rather than the call
// stack, so that the depth of a tree costs no stack.
void readRecords(ImageReader& reader, tag_GAME& game, MoveRecordForm form) {
  std::vector<_MNODE*> awaitingContinuation;
  for (;;) {
    CHESSMOVE move{};
    std::uint32_t links = 0;
    readMoveRecord(reader, form, move, links);
    const bool added = !reader.failed() && gameMoveAddAppended(&game, &move) != 0;
    MVfreeAnnotations(move);
    if (reader.failed()) return;
    if (!added) {
      reader.fail(ReadError::kNoMemory);
      return;
    }
    _MNODE* node = game.moveList->current;
    if (links & kAlternativeFollows) {
      if (links & kContinuationFollows) awaitingContinuation.push_back(node);
      gameMoveBack(&game);
    } else if (!(links & kContinuationFollows)) {
      if (awaitingContinuation.empty()) return;
      goToMove(game, awaitingContinuation.back());
      awaitingContinuation.pop_back();
    }
  }
}

}  // namespace

bool isPlayableStartBoard(const Board88Type& board) {
  bool anyPiece = false;
  for (int square = 0; square < 128; ++square) {
    if (!board88::onBoard(square)) continue;
    if (!isSquareContent(board[square])) return false;
    anyPiece = anyPiece || board[square] != 0;
  }
  return anyPiece && namesSquareOrNone(board[board88::kWhiteKingCell]) &&
         namesSquareOrNone(board[board88::kBlackKingCell]) && namesSquareOrNone(board[board88::kEnPassantCell]);
}

void readMoveTree(ImageReader& reader, tag_GAME& game, MoveRecordForm form) {
  game.board = game.startBoard;
  game.side = game.startSide;
  // Moves are stored only when more than the end mark follows.
  if (reader.remaining() > sizeof kSavedGameEndMark) readRecords(reader, game, form);
  gameMoveSetByIndex(&game, 0);
  if (reader.u32() != kSavedGameEndMark) reader.fail(ReadError::kDamaged);
}

}  // namespace savedgame
