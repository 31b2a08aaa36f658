// The opening-book editor's model.
#include "book_editor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "book_reader.h"
#include "chess_rules.h"
#include "move_notation.h"

namespace {

// File name an editor takes when it is constructed with a null name; such an editor loads nothing
// and starts with an empty tree.
std::string defaultBookFileName = "Untitled.OBK";

// Value of a move's mentorEval that means the move is tied to no tree node; tagOf turns it into
// -1.
constexpr std::uint32_t kNoTag = 0xFFFFFFFF;

// Copies at most size - 1 bytes and always terminates the field, so size must be at least 1: with
// a size of 4, "Sicilian" is stored as "Sic".
void copyCut(char* field, std::size_t size, const std::string& text) {
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// Within the editor a CHESSMOVE carries the index of its tree node in mentorEval, which is how a
// move handed to the game finds its way back to the tree.
int tagOf(const CHESSMOVE& move) { return move.mentorEval == kNoTag ? -1 : static_cast<int>(move.mentorEval); }

}  // namespace

void setDefaultBookFileName(const char* name) { defaultBookFileName = name ? name : ""; }

OBEdit::OBEdit(BookEditorWindow* window, const char* fileName, bool readOnly)
    : window_(window),
      fileName_(fileName ? fileName : defaultBookFileName),
      book_(std::make_unique<OpeningBook>()),
      moves_(0),
      readOnly_(readOnly) {
  // A failed load shows only in loadResult_; construction goes on, and a book without moves gives
  // an empty tree that can still be filled.
  if (fileName) loadResult_ = book_->load(fileName);
  book_->setReadOnly(false);
  const int count = book_->getMoveCount();
  if (count > 0) {
    moves_ = OBEMove(count);
    // Node 0 is the root, the initial position rather than a move, so the book's first move is
    // hung below it with white to play.
    convertOBMovesToEditor(0, 0, true);
    keepLinkBitsInStep();
    comments_.initializeCommentEditor(book_.get());
  } else {
    moves_ = OBEMove(OBEMove::kGrowthStep);
  }
}

BookEditorWindow* OBEdit::setWindow(BookEditorWindow* window) {
  BookEditorWindow* previous = window_;
  window_ = window;
  return previous;
}

// Returns the length without the terminator, or -1 with out untouched when the name and its
// terminator do not fit: "Untitled.OBK" has 12 characters and needs a size of 13.
int OBEdit::getFileName(char* out, std::size_t size) const {
  if (!out || fileName_.size() >= size) return -1;
  std::memcpy(out, fileName_.c_str(), fileName_.size() + 1);
  return static_cast<int>(fileName_.size());
}

// Walks the book's links with an explicit stack, so that a long line cannot exhaust the call
// stack. An alternative keeps the parent and colour of its move; a reply hangs below the new node
// and changes colour. Returns the number of nodes made, which falls short when the tree refuses a
// move.
int OBEdit::convertOBMovesToEditor(int bookIndex, int parent, bool white) {
  struct Pending {
    int index;
    int parent;
    bool white;
  };
  std::vector<Pending> pending{{bookIndex, parent, white}};
  int converted = 0;
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    const BOOKMOVE word = book_->getMove(at.index);
    if (at.index < 0 || word == OBK_NO_MOVE) continue;
    const int node = moves_.addMove(at.index, word, at.parent, at.white);
    if (node < 0) break;
    ++converted;
    const int alternative = book_->getAlternateIndex(at.index);
    // Pushed before the reply, so that the reply is popped first and the whole continuation is
    // added ahead of the alternative.
    if (alternative >= 0) pending.push_back({alternative, at.parent, at.white});
    const int reply = OpeningBook::getOffspringIndex(word, at.index);
    if (reply >= 0) pending.push_back({reply, node, !at.white});
  }
  return converted;
}

// A damaged book may hold link bits that its order does not bear out (a
// reply promised past the last move, an alternative that never comes); the
// tree's links decide, so that a rebuilt book is always a valid pre-order.
void OBEdit::keepLinkBitsInStep() {
  for (int node = 1; node < moves_.getCapacity(); ++node) {
    if (!isMoveNode(node)) continue;
    // Each link is written back with the value just read, so the tree keeps its shape; the calls
    // are made for what the setters do to the link bits of the move word.
    moves_.setChildIdx(node, moves_.getChildIdx(node));
    moves_.setSiblingIdx(node, moves_.getSiblingIdx(node));
  }
}

// Writes node, its alternatives and everything below them in pre-order from index on, and returns
// the number of moves written. A move A with reply B and alternative C gives A at index, B at
// index + 1 and C at index + 2. commentOffset moves past each record copied, so the caller ends up
// with the bytes used.
int OBEdit::makeOBFromEditor(OpeningBook& book, int node, int index, int& commentOffset) {
  std::vector<int> pending{node};
  int written = 0;
  std::uint8_t record[kBookCommentRecordLimit];
  auto copyRecord = [&](int size, int key) {
    std::uint8_t* at = book.getCommentBlockOffset(commentOffset);
    // A record that would pass the end of the comment block is left out whole and the offset
    // stays, so a shorter one may still fit.
    if (!at || commentOffset + size > book.getCommentBlockSize()) return;
    // The first four bytes of a record name its move. They are replaced because a move's position
    // in the rebuilt book can differ from the key its comments are held under; the stored number
    // is the new position plus 1.
    storeLittle32(record, static_cast<std::uint32_t>(key));
    std::memcpy(at, record, static_cast<std::size_t>(size));
    commentOffset += size;
  };
  while (!pending.empty()) {
    const int x = pending.back();
    pending.pop_back();
    if (!isMoveNode(x)) continue;
    const int k = index + written++;
    book.setMove(k, static_cast<BOOKMOVE>(moves_.getMoveBookMove(x)));
    const int key = moves_.getMoveBookMoveIndex(x);
    int size = 0;
    if (comments_.getMoveBookComment(key, 0, OBK_COMMENT_CODE, record, &size) >= 0) copyRecord(size, k + 1);
    if (comments_.getMoveBookComment(key, 0, OBK_COMMENT_NAME, record, &size) >= 0) copyRecord(size, k + 1);
    // A long comment is spread over several records: a negative result means there is no record n,
    // 0 that the one just fetched is the last.
    for (int n = 0;; ++n) {
      const int after = comments_.getMoveBookComment(key, n, OBK_COMMENT_TEXT, record, &size);
      if (after < 0) break;
      copyRecord(size, k + 1);
      if (after == 0) break;
    }
    // The sibling goes on the stack first, so the reply is written directly after its move and the
    // alternative after the whole continuation.
    pending.push_back(moves_.getSiblingIdx(x));
    pending.push_back(moves_.getChildIdx(x));
  }
  return written;
}

// With changes the book is rebuilt from the tree, even down to an empty one. Without changes the
// loaded book is written only to a different path; saving to its own name does nothing and returns
// 0.
int OBEdit::saveFile(const char* path) {
  const std::string target = path ? path : fileName_;
  if (bookChanged_) {
    OpeningBook rebuilt;
    const int count = moves_.getMoveCount();
    if (count > 0) {
      const int created = rebuilt.createNew(count, comments_.getCommentSize(), comments_.getCommentCount());
      if (created != 0) return created;
      int commentOffset = 0;
      makeOBFromEditor(rebuilt, moves_.getChildIdx(0), 0, commentOffset);
      // The block was created for the size of all comments held; this cuts it to the bytes really
      // written.
      rebuilt.truncateCommentBlock(commentOffset);
    }
    return rebuilt.save(target.c_str());
  }
  if (target != fileName_) return book_->save(target.c_str());
  return 0;
}

std::uint8_t OBEdit::colourOf(int node) const {
  return moves_.isWhiteMove(node) ? board88::kWhite : board88::kBlack;
}

// board must be the position before the move, since both legality and notation depend on it. An
// illegal move still gets the text "ERROR" and its tag, so it can be shown in the tree, but
// callers must not make it on a board.
bool OBEdit::moveOfNode(int node, const Board88Type& board, CHESSMOVE& move) const {
  const bool legal =
      eConvertBookToCHESSMOVE(board, colourOf(node), static_cast<BOOKMOVE>(moves_.getMoveBookMove(node)), move);
  if (legal) {
    char text[kMoveTextSize];
    eNotateMove(board, move, colourOf(node), kShortAlgebraic, text);
    copyCut(move.notation, sizeof move.notation, text);
  } else {
    copyCut(move.notation, sizeof move.notation, "ERROR");
  }
  // Set last, so that nothing the conversion writes into move can replace the tag.
  move.mentorEval = static_cast<std::uint32_t>(node);
  return legal;
}

// Replays the line to node on the game, from the initial position. Returns the number of moves, 0
// without a game or a first move, and -1 at a move that cannot be played; the game then keeps the
// moves before it.
int OBEdit::addLineMovesToGame(int node) {
  if (!game_) return 0;
  game_->resetToInitialPosition();
  const int start = node == 0 ? moves_.getChildIdx(0) : moves_.makePrimaryDescendent(node);
  if (start < 0) return 0;
  if (game_->hasEnginePlayer()) game_->sendEngineNewGame();
  const int depth = moves_.getMoveDepth(node);
  Board88Type board;
  eSetupInitialBoard(board);
  int x = start;
  for (int added = 0; added < depth; ++added) {
    CHESSMOVE move{};
    if (x < 0 || !moveOfNode(x, board, move)) return -1;
    eMakeMove(move, board);
    game_->addMove(move);
    if (game_->hasEnginePlayer()) game_->forwardMoveToEngine(move);
    // Only first replies are followed, so the walk arrives at node because makePrimaryDescendent
    // was asked beforehand to put its line in front.
    x = moves_.getChildIdx(x);
  }
  return depth;
}

// Collects the path from node up to the root, then plays it in reverse on a fresh board. Returns
// the number of moves made; an illegal move ends the replay, leaving the position before it.
int OBEdit::setBoardToMove(int node, Board88Type& board) {
  std::vector<int> path;
  // The capacity bound ends the climb even if damaged parent links form a loop.
  for (int x = node; isMoveNode(x) && static_cast<int>(path.size()) < moves_.getCapacity();
       x = moves_.getParentIdx(x))
    path.push_back(x);
  eSetupInitialBoard(board);
  std::uint8_t side = board88::kWhite;
  int made = 0;
  for (auto at = path.rbegin(); at != path.rend(); ++at, ++made) {
    CHESSMOVE move;
    if (!eConvertBookToCHESSMOVE(board, side, static_cast<BOOKMOVE>(moves_.getMoveBookMove(*at)), move)) break;
    eMakeMove(move, board);
    side ^= board88::kColourMask;
  }
  return made;
}

// Depth-first walk with an explicit stack. A node's move stays on the board while its replies are
// visited and is taken back before its alternative, which starts from the same position; board
// therefore ends as it came in. Returns the number of nodes visited.
int OBEdit::traverseMoves(int node, int flags, Board88Type& board, int action) {
  struct Visit {
    int node;
    CHESSMOVE move;
    bool made;
    bool repliesDone;
  };
  std::vector<Visit> stack;
  int visited = 0;
  // Visits one node: its move on the board, then the action.
  auto enter = [&](int x) {
    // Also ends a branch: enter is called with the negative index of a missing reply or
    // alternative.
    if (moves_.getMoveBookMove(x) <= 0) return;
    Visit visit{x, CHESSMOVE{}, false, false};
    visit.made = moveOfNode(x, board, visit.move);
    if (visit.made) eMakeMove(visit.move, board);
    if (action == kAddTreeItems || action == kAddBoth) addMoveToWindow(x, visit.move);
    if ((action == kAddToGame || action == kAddBoth) && visit.made && game_) game_->addMove(visit.move);
    ++visited;
    stack.push_back(visit);
  };
  enter(node);
  while (!stack.empty()) {
    Visit& top = stack.back();
    if (!top.repliesDone) {
      // Must be set before enter, which pushes onto the stack and may leave the reference top
      // dangling.
      top.repliesDone = true;
      if (flags & kVisitReplies) enter(moves_.getChildIdx(top.node));
      continue;
    }
    const Visit done = top;
    stack.pop_back();
    if (done.made) eUnMakeMove(done.move, board);
    if (flags & kVisitAlternatives) enter(moves_.getSiblingIdx(done.node));
  }
  return visited;
}

// Returns 1 when the node already has an item, else 0. The parent's item is passed along as the
// place to insert, so parents have to be added before their replies.
int OBEdit::addMoveToWindow(int node, const CHESSMOVE& move) {
  if (moves_.getMoveTreeItem(node)) return 1;
  if (!window_) return 0;
  BookTreeItemRequest request{moves_.getMoveTreeItem(moves_.getParentIdx(node)), &move,
                              moves_.getChildIdx(node) >= 0, nullptr, moves_.getMovePref(node)};
  window_->addTreeItem(request);
  moves_.setMoveTreeItem(node, request.newItem);
  return 0;
}

int OBEdit::addAncestorMovesToWindow(int node, BookTreeItem* item) {
  std::vector<int> path;
  for (int x = node; isMoveNode(x) && static_cast<int>(path.size()) < moves_.getCapacity();
       x = moves_.getParentIdx(x))
    path.push_back(x);
  Board88Type board;
  eSetupInitialBoard(board);
  int added = 0;
  for (auto at = path.rbegin(); at != path.rend(); ++at) {
    CHESSMOVE move{};
    // Needed even for a node that already has an item, since the board must advance for the moves
    // below it.
    const bool legal = moveOfNode(*at, board, move);
    if (!moves_.getMoveTreeItem(*at)) {
      addMoveToWindow(*at, move);
      ++added;
    }
    if (legal) eMakeMove(move, board);
  }
  if (item) *item = moves_.getMoveTreeItem(node);
  return added;
}

int OBEdit::addNewMove(CHESSMOVE& move, int parent) {
  const BOOKMOVE squares = makeBookMove(move.from, move.to, 0, 0);
  for (int reply = moves_.getChildIdx(parent); reply >= 0; reply = moves_.getSiblingIdx(reply)) {
    // Only the two squares are compared, so a reply with any weight or link bits matches; the move
    // then takes that reply's tag and no second node is made.
    if ((moves_.getMoveBookMove(reply) & OBK_SQUARES) == squares) {
      move.mentorEval = static_cast<std::uint32_t>(reply);
      break;
    }
  }
  const int tag = tagOf(move);
  if (isMoveNode(tag)) {
    if (window_) window_->selectGameMove(move);
    bookChanged_ = true;
    return tag;
  }
  // Read before addMove, after which the parent has a reply in any case. The first reply to a
  // position gets 3, a later one 1.
  const bool hadReplies = moves_.getChildIdx(parent) >= 0;
  const BOOKMOVE word = makeBookMove(move.from, move.to, OBK_LAST_ALTERNATIVE | OBK_NO_CONTINUATION, hadReplies ? 1 : 3);
  // The colour comes from currentDepth_, not from parent, so parent has to be the current move:
  // depth 0 gives a white move, depth 1 a black one.
  const int node = moves_.addMove(-1, word, parent, currentDepth_ % 2 == 0);
  if (node < 0) return -1;
  move.mentorEval = static_cast<std::uint32_t>(node);
  addMoveToWindow(node, move);
  if (window_) window_->selectGameMove(move);
  bookChanged_ = true;
  return node;
}

void OBEdit::deleteNode(int node) {
  // The comments go first, because their key is read from the node that is about to be deleted.
  comments_.deleteAllMoveComments(moves_.getMoveBookMoveIndex(node));
  moves_.deleteMove(node);
  bookChanged_ = true;
}

// Of the replies A, B, C, unlinking B joins A to C; with alternatives, A becomes the last and C is
// cut off too. Replies in front of node stay in both cases. Node's own sibling link must still be
// intact here.
void OBEdit::unlinkFromParent(int node, bool withAlternatives) {
  const int parent = moves_.getParentIdx(node);
  const int next = withAlternatives ? -1 : moves_.getSiblingIdx(node);
  if (moves_.getChildIdx(parent) == node) {
    moves_.setChildIdx(parent, next);
    return;
  }
  for (int before = moves_.getChildIdx(parent); before >= 0; before = moves_.getSiblingIdx(before)) {
    if (moves_.getSiblingIdx(before) == node) {
      moves_.setSiblingIdx(before, next);
      return;
    }
  }
}

void OBEdit::deleteMove(int node, bool withAlternatives) {
  if (!isMoveNode(node)) return;
  // The links are gathered before anything is deleted, since a deleted node can no longer be asked
  // for them. Alternatives here are only those that follow node.
  std::vector<int> pending{moves_.getChildIdx(node)};
  if (withAlternatives) pending.push_back(moves_.getSiblingIdx(node));
  unlinkFromParent(node, withAlternatives);
  while (!pending.empty()) {
    const int x = pending.back();
    pending.pop_back();
    if (!isMoveNode(x)) continue;
    pending.push_back(moves_.getChildIdx(x));
    pending.push_back(moves_.getSiblingIdx(x));
    deleteNode(x);
  }
  deleteNode(node);
}

void OBEdit::setMoveInWindow(int node) {
  const int key = moves_.getMoveBookMoveIndex(node);
  if (key < 0 || !window_) return;
  BookMoveTexts texts{};
  addAncestorMovesToWindow(node, &texts.item);
  std::string text;
  comments_.getMoveComment(key, OBK_COMMENT_CODE, text);
  copyCut(texts.code, sizeof texts.code, text);
  comments_.getMoveComment(key, OBK_COMMENT_TEXT, text);
  copyCut(texts.comment, sizeof texts.comment, text);
  comments_.getMoveComment(key, OBK_COMMENT_NAME, text);
  copyCut(texts.name, sizeof texts.name, text);
  texts.weightClass = moves_.getMovePref(node);
  window_->showMoveTexts(texts);
}

void OBEdit::showReplies(int node) {
  const int firstReply = moves_.getChildIdx(node);
  if (firstReply < 0) return;
  Board88Type board;
  // The replies are notated from this position, so the board has to stand at node first.
  setBoardToMove(node, board);
  // Visits the replies without their own continuations, so the tree window fills one level per
  // selection; replies that already have an item are not added twice.
  traverseMoves(firstReply, kVisitAlternatives, board, kAddTreeItems);
}

// Replays the line to node on the game and tells the game's windows.
void OBEdit::replayLineForWindows(int node, bool allWindows) {
  if (!game_) return;
  addLineMovesToGame(node);
  game_->sendGameUpdate(kBookBoardWindow, 0);
  game_->sendGameUpdate(kBookMoveListWindow, 0);
  if (allWindows) {
    game_->sendGameUpdate(kBookCoachWindow, 0);
    game_->sendGameUpdate(kBookAnnotationWindow, 0);
    game_->sendGameUpdate(kBookMentorLinesWindow, 9);
  }
  game_->updateStatusBar();
}

// Returns false, with firstSelection untouched, when node is already current. A current_ of -1
// means nothing has been selected, so firstSelection must be worked out before current_ changes.
bool OBEdit::selectAsCurrent(int node, bool& firstSelection) {
  if (node == current_) return false;
  firstSelection = node == 0 && current_ == -1;
  current_ = node;
  dirtyTexts_ = 0;
  showReplies(node);
  return true;
}

// Selection that also drives the game: the line is replayed and its windows updated, and the book
// window is notified by a posted message once the game accepts the depth. The very first selection
// of the root leaves the game alone.
void OBEdit::treeSelectMove(int node) {
  bool rootFirst = false;
  if (!selectAsCurrent(node, rootFirst) || rootFirst) return;
  replayLineForWindows(node, true);
  currentDepth_ = std::max(moves_.getMoveDepth(node), 0);
  if (game_ && game_->setMove(currentDepth_) == 0 && window_) window_->postCurrentMove(node);
}

// Selection that leaves the game as it is: only the replies, the depth and the texts in the window
// follow.
void OBEdit::treeInternalSelectMove(int node) {
  bool rootFirst = false;
  if (!selectAsCurrent(node, rootFirst)) return;
  currentDepth_ = std::max(moves_.getMoveDepth(node), 0);
  if (!rootFirst) setMoveInWindow(node);
}

// Selects node even if it is current already and returns the previous node. It also works without
// game or window, which is how the book compiler picks the node for updateCurrentMove.
int OBEdit::setCurrentMove(int node) {
  const int previous = current_;
  current_ = node;
  showReplies(node);
  if (node == 0 && previous == -1) return previous;
  replayLineForWindows(node, false);
  currentDepth_ = std::max(moves_.getMoveDepth(node), 0);
  setMoveInWindow(node);
  return previous;
}

int OBEdit::setCurrentMoveNext() {
  if (!inMoveUpdate_) {
    const int reply = moves_.getChildIdx(current_);
    if (reply >= 0) setCurrentMove(reply);
  }
  return current_;
}

// Only moves the position kept here one step up; unlike setCurrentMoveNext it replays nothing and
// shows no texts.
int OBEdit::setCurrentMovePrevious() {
  if (!inMoveUpdate_) {
    const int parent = moves_.getParentIdx(current_);
    if (parent >= 0) {
      current_ = parent;
      currentDepth_ = std::max(moves_.getMoveDepth(parent), 0);
    }
  }
  return current_;
}

void OBEdit::moveUpdateEnd() {
  if (!inMoveUpdate_) return;
  inMoveUpdate_ = false;
  // The tag in the game's last move tells which node the update ended on; a move without a node
  // leaves the selection as it was.
  const CHESSMOVE* last = game_ ? game_->lastMove() : nullptr;
  if (!last || !isMoveNode(tagOf(*last))) return;
  current_ = tagOf(*last);
  currentDepth_ = moves_.getMoveDepth(current_);
  setMoveInWindow(current_);
}

// A null text and a class of -1 each leave the stored value alone, but the move and the book count
// as changed regardless.
void OBEdit::updateCurrentMove(const char* code, const char* comment, const char* name, int weightClass) {
  const int key = moves_.getMoveBookMoveIndex(current_);
  if (key < 0) return;
  moves_.setMoveDirty(current_);
  bookChanged_ = true;
  if (code) comments_.setMoveComment(key, OBK_COMMENT_CODE, code);
  if (comment) comments_.setMoveComment(key, OBK_COMMENT_TEXT, comment);
  if (name) comments_.setMoveComment(key, OBK_COMMENT_NAME, name);
  if (weightClass != -1) moves_.setMovePref(current_, weightClass);
}

void OBEdit::setCurrentMoveDirty() {
  if (current_ < 0) return;
  moves_.setMoveDirty(current_);
  bookChanged_ = true;
}

namespace {
// The text-changed bit of a comment type (1 name, 2 comment, 4 code), all three for 0.
int textBits(int type) {
  if (type == 0) return 7;
  // The shift relies on the three types being consecutive, with the name lowest and the code
  // highest; any other type yields no bit.
  return type >= OBK_COMMENT_NAME && type <= OBK_COMMENT_CODE ? 1 << (type - OBK_COMMENT_NAME) : 0;
}
}  // namespace

void OBEdit::setCurrentCommentDirty(int type) {
  if (current_ < 0) return;
  dirtyTexts_ |= textBits(type);
  bookChanged_ = true;
}

bool OBEdit::isCurrentCommentDirty(int type) const { return current_ >= 0 && (dirtyTexts_ & textBits(type)) != 0; }

std::string OBEdit::buildFullVariation(const CHESSMOVE* moves, int count) const {
  if (!moves || count < 1) return {};
  std::vector<std::string> names;
  std::string name;
  // Runs from the last move to the first, so the deepest name comes first in the list; moves
  // without a node in the book are skipped.
  for (int i = count - 1; i >= 0; --i) {
    const int key = moves_.getMoveBookMoveIndex(tagOf(moves[i]));
    if (key < 0) continue;
    comments_.getMoveComment(key, OBK_COMMENT_NAME, name);
    names.push_back(name);
  }
  return joinVariationNames(names, "\\");
}
