/*
 * Drives the book editor against a real book file in a temporary folder, with a fake window and a
 * fake game that log the calls made to them. A test opens the book, selects, plays, deletes or
 * edits moves, and then compares the editor's tree, the two logs and the saved bytes with what it
 * expects. A move in the game is tied to its tree node by a tag in mentorEval, and much of the
 * behaviour here depends on that tag being set and followed. Saved books are compared byte for
 * byte with images built by the test helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "book_editor.h"
#include "book_reader.h"
#include "book_test_support.h"
#include "move_notation.h"

namespace {

// Records what the editor asks of the book window; tree items are numbers.
class FakeWindow : public BookEditorWindow {
 public:
  struct Item {
    std::uintptr_t parent;
    std::string notation;
    int tag;
    bool hasReplies;
    int weightClass;
  };
  // The handle given back is the number of items so far, so the first item is 1 and no handle is
  // null. It is a number dressed as a pointer and must not be dereferenced.
  void addTreeItem(BookTreeItemRequest& request) override {
    items.push_back({reinterpret_cast<std::uintptr_t>(request.parentItem), request.move->notation,
                     static_cast<int>(request.move->mentorEval), request.hasReplies, request.weightClass});
    request.newItem = reinterpret_cast<BookTreeItem>(items.size());
  }
  void showMoveTexts(const BookMoveTexts& texts) override { shown.push_back(texts); }
  void postCurrentMove(int node) override { posted.push_back(node); }
  void selectGameMove(const CHESSMOVE& move) override { selected.push_back(static_cast<int>(move.mentorEval)); }

  std::vector<Item> items;
  std::vector<BookMoveTexts> shown;
  std::vector<int> posted;
  std::vector<int> selected;
};

// A game that keeps its main line and records the editor's calls.
class FakeGame : public BookEditorGame {
 public:
  void resetToInitialPosition() override {
    moves.clear();
    ++resets;
  }
  void addMove(const CHESSMOVE& move) override { moves.push_back(move); }
  bool hasEnginePlayer() const override { return engine; }
  void sendEngineNewGame() override { engineLog.push_back("new"); }
  void forwardMoveToEngine(const CHESSMOVE& move) override { engineLog.push_back(coordinateText(move)); }
  void sendGameUpdate(int window, int kind) override { updates.push_back({window, kind}); }
  void updateStatusBar() override { ++statusUpdates; }
  // Answers 0 when the game already stands at the asked move, which is its last one, and 1
  // otherwise. After a 0 the editor posts the current move to the window itself.
  int setMove(int moveNumber) override {
    setMoves.push_back(moveNumber);
    return moveNumber == static_cast<int>(moves.size()) ? 0 : 1;
  }
  // The pointer goes into the vector, so it holds only until the next added move or reset.
  const CHESSMOVE* lastMove() const override { return moves.empty() ? nullptr : &moves.back(); }

  std::vector<std::string> notations() const {
    std::vector<std::string> texts;
    for (const CHESSMOVE& move : moves) texts.push_back(move.notation);
    return texts;
  }

  std::vector<CHESSMOVE> moves;
  bool engine = false;
  int resets = 0;
  int statusUpdates = 0;
  std::vector<std::string> engineLog;
  std::vector<std::pair<int, int>> updates;
  std::vector<int> setMoves;
};

// 1.e4 e5 (2.Nf3) 1...c5, 1.d4 Nf6: loaded nodes are book index + 1.
TestBook editorTree() {
  // The adds run in pre-order: e4, e5, Nf3, c5, d4, Nf6 get book indices 0 to 5. The third
  // argument of add is the weight class.
  TestBook tree;
  const int e4 = tree.add(0, "e2e4");
  tree.name(e4, "King's Pawn").code(e4, "B00");
  const int e5 = tree.add(e4, "e7e5", 2);
  tree.name(e5, "Open Game").comment(e5, "Symmetry.");
  tree.add(e5, "g1f3");
  tree.name(tree.add(e4, "c7c5", 1), "Sicilian");
  tree.add(tree.add(0, "d2d4", 1), "g8f6");
  return tree;
}
// Node numbers after loading, in the order of the adds above. A move put into the tree anywhere
// but at its end shifts those behind it.
constexpr int kE4 = 1, kE5 = 2, kNf3 = 3, kC5 = 4, kD4 = 5, kNf6 = 6;

// The words of the editor's tree in pre-order, as a save writes them.
std::vector<BOOKMOVE> treeWords(const OBEMove& tree) {
  // Uses its own stack. The sibling is pushed before the reply, so the reply is popped first and a
  // whole subtree is written before the next alternative; links of -1 are pushed too and skipped
  // when popped.
  std::vector<BOOKMOVE> words;
  std::vector<int> pending{tree.getChildIdx(0)};
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    if (node < 0) continue;
    words.push_back(static_cast<BOOKMOVE>(tree.getMoveBookMove(node)));
    pending.push_back(tree.getSiblingIdx(node));
    pending.push_back(tree.getChildIdx(node));
  }
  return words;
}

// The last move of the line as the game holds it: notation written, no tag.
CHESSMOVE playedMove(const std::vector<std::string>& line) {
  // The line must hold at least one move: all but the last are played on the board, and the last
  // is looked up and notated in the position before it, since its notation depends on that
  // position.
  TestPosition position;
  eSetupInitialBoard(position.board);
  playMoves(position, std::vector<std::string>(line.begin(), line.end() - 1));
  CHESSMOVE move = legalMove(position.board, position.side, line.back());
  char text[kMoveTextSize];
  eNotateMove(position.board, move, position.side, kShortAlgebraic, text);
  std::strcpy(move.notation, text);
  move.mentorEval = 0xFFFFFFFF;
  return move;
}

// Each test starts with a fresh folder holding the sample book. The path is built from the folder,
// so the folder has to stay declared before it.
class BookEditor : public ::testing::Test {
 protected:
  void SetUp() override { writeBytes(path, tree.image()); }
  std::unique_ptr<OBEdit> open(bool readOnly = false) {
    auto editor = std::make_unique<OBEdit>(&window, path.c_str(), readOnly);
    editor->setGame(&game);
    return editor;
  }

  BookFolder folder;
  TestBook tree = editorTree();
  std::string path = folder.file("book.obk");
  FakeWindow window;
  FakeGame game;
};

TEST_F(BookEditor, OpeningABookBuildsItsTree) {
  const auto editor = open();
  EXPECT_EQ(editor->getLoadResult(), kBookLoaded);
  const OBEMove& moves = editor->moves();
  EXPECT_EQ(moves.getMoveCount(), 6);
  EXPECT_EQ(treeWords(moves), tree.words());
  // A loaded node's key is its book index, one less than its node number, because slot 0 is the
  // root.
  for (int node = kE4; node <= kNf6; ++node) EXPECT_EQ(moves.getMoveBookMoveIndex(node), node - 1);
  EXPECT_EQ(moves.getParentIdx(kC5), kE4);
  EXPECT_EQ(moves.getSiblingIdx(kE5), kC5);
  EXPECT_EQ(moves.getSiblingIdx(kE4), kD4);
  EXPECT_TRUE(moves.isWhiteMove(kNf3));
  EXPECT_FALSE(moves.isWhiteMove(kNf6));
  EXPECT_FALSE(editor->isBookDirty());
  char name[260];
  EXPECT_EQ(editor->getFileName(name, sizeof name), static_cast<int>(path.size()));
  EXPECT_EQ(path, name);
  // A buffer of exactly the path's length has no room for the closing null, so the call fails.
  EXPECT_EQ(editor->getFileName(name, path.size()), -1);
}

TEST_F(BookEditor, ABookThatDoesNotLoadGivesOnlyTheRoot) {
  setDefaultBookFileName("New book.obk");
  const OBEdit fresh(nullptr, nullptr, false);
  char name[260];
  fresh.getFileName(name, sizeof name);
  EXPECT_STREQ(name, "New book.obk");
  EXPECT_EQ(fresh.moves().getMoveCount(), 0);
  EXPECT_TRUE(fresh.moves().isRootMove(0));

  writeBytes(path, {'B', 'O', 'O', '!', 9, 0, 0, 0});
  // A file that is refused leaves an editor that can still be asked for its moves, with the root
  // alone in the tree.
  const auto damaged = open();
  EXPECT_EQ(damaged->getLoadResult(), kBookDamaged);
  EXPECT_EQ(damaged->moves().getMoveCount(), 0);
}

TEST_F(BookEditor, SavingUnchangedWritesTheLoadedBookOnlyToAnotherPath) {
  const auto editor = open();
  EXPECT_EQ(editor->saveFile(folder.file("copy.obk").c_str()), 0);
  EXPECT_EQ(readBytes(folder.file("copy.obk")), tree.image());
  // The file is removed so that a needless write would show: saving an unchanged book to its own
  // path succeeds without creating it again.
  std::filesystem::remove(path);
  EXPECT_EQ(editor->saveFile(nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BookEditor, SelectingAMoveReplaysItsLineAndShowsItsReplies) {
  const auto editor = open();
  editor->treeSelectMove(kE4);
  EXPECT_EQ(editor->getCurrentMove(), kE4);
  EXPECT_EQ(game.notations(), std::vector<std::string>{"e4"});
  // The replayed move carries its node number as tag, which lets a later step find the node from
  // the game.
  EXPECT_EQ(game.moves[0].mentorEval, static_cast<std::uint32_t>(kE4));
  ASSERT_EQ(window.items.size(), 2u);
  EXPECT_EQ(window.items[0].notation, "e5");
  EXPECT_TRUE(window.items[0].hasReplies);
  EXPECT_EQ(window.items[0].weightClass, 2);
  EXPECT_EQ(window.items[1].notation, "c5");
  EXPECT_FALSE(window.items[1].hasReplies);
  // Compared as a whole list, so the order of the updates counts as well as their values.
  EXPECT_EQ(game.updates, (std::vector<std::pair<int, int>>{{4, 0}, {6, 0}, {16, 0}, {13, 0}, {27, 9}}));
  EXPECT_EQ(game.setMoves, std::vector<int>{1});
  EXPECT_EQ(window.posted, std::vector<int>{kE4});  // the game stood there already

  // Replaying starts from a reset game; without it e4 would stand in the list twice.
  editor->treeSelectMove(kNf3);
  EXPECT_EQ(game.notations(), (std::vector<std::string>{"e4", "e5", "Nf3"}));
  EXPECT_EQ(editor->getCurrentDepth(), 3);
}

// The root is current after opening, so selecting it leaves the game alone and just fills the
// window. Coming back to it from d4 does reset the game: once for d4 and once for the root.
TEST_F(BookEditor, SelectingTheRootFirstReplaysNothing) {
  const auto editor = open();
  editor->treeSelectMove(0);
  EXPECT_EQ(game.resets, 0);
  EXPECT_TRUE(game.updates.empty());
  EXPECT_EQ(window.items.size(), 2u);  // the first moves are shown
  editor->treeSelectMove(kD4);
  editor->treeSelectMove(0);
  EXPECT_EQ(game.resets, 2);
  EXPECT_TRUE(game.moves.empty());
}

TEST_F(BookEditor, AnEnginePlayerFollowsTheReplayedLine) {
  game.engine = true;
  const auto editor = open();
  editor->treeSelectMove(kNf6);
  // The engine is told of a new game before the first move, and then gets the line move by move.
  EXPECT_EQ(game.engineLog, (std::vector<std::string>{"new", "d2d4", "g8f6"}));
}

TEST_F(BookEditor, ABookMoveThatIsNoLegalMoveBreaksTheLine) {
  TestBook broken;
  // Black's e-pawn cannot go from e7 to e4, so the stored reply matches no legal move. It is still
  // listed, with an error text, and replaying the line stops after e4.
  broken.add(broken.add(0, "e2e4"), "e7e4");
  writeBytes(path, broken.image());
  const auto editor = open();
  editor->treeSelectMove(1);
  ASSERT_EQ(window.items.size(), 1u);
  EXPECT_EQ(window.items[0].notation, "ERROR");
  EXPECT_EQ(editor->addLineMovesToGame(2), -1);
  EXPECT_EQ(game.notations(), std::vector<std::string>{"e4"});
}

TEST_F(BookEditor, PlayingABookMoveSelectsItAndAddsNothing) {
  const auto editor = open();
  editor->setCurrentMove(kE4);
  CHESSMOVE move = playedMove({"e2e4", "e7e5"});
  // The move is known under e4, so its existing node comes back. The tag is written before the
  // window is told, as the window's log reads the node number from it.
  EXPECT_EQ(editor->addNewMove(move, kE4), kE5);
  EXPECT_EQ(move.mentorEval, static_cast<std::uint32_t>(kE5));
  EXPECT_EQ(editor->moves().getMoveCount(), 6);
  EXPECT_EQ(window.selected, std::vector<int>{kE5});
}

TEST_F(BookEditor, PlayingANewMoveAddsItWithItsWeight) {
  const auto editor = open();
  editor->setCurrentMove(kNf3);
  CHESSMOVE knight = playedMove({"e2e4", "e7e5", "g1f3", "b8c6"});
  const int nc6 = editor->addNewMove(knight, kNf3);
  // The only reply to a position gets weight 3, while e6 below, added behind two existing replies,
  // gets 1.
  EXPECT_EQ(editor->moves().getMovePref(nc6), 3);
  EXPECT_FALSE(editor->moves().isWhiteMove(nc6));
  EXPECT_EQ(editor->moves().getMoveBookMove(nc6) & (OBK_NO_CONTINUATION | OBK_LAST_ALTERNATIVE),
            OBK_NO_CONTINUATION | OBK_LAST_ALTERNATIVE);
  EXPECT_EQ(editor->moves().getMoveBookMoveIndex(nc6), 6);  // after the book's keys 0-5
  EXPECT_EQ(window.items.back().notation, "Nc6");
  EXPECT_TRUE(editor->isBookDirty());

  editor->setCurrentMove(kE4);
  CHESSMOVE french = playedMove({"e2e4", "e7e6"});
  const int e6 = editor->addNewMove(french, kE4);
  EXPECT_EQ(editor->moves().getMovePref(e6), 1);
  EXPECT_EQ(editor->moves().getSiblingIdx(kC5), e6);
}

TEST_F(BookEditor, FollowingATakeBackAddsTheNextMoveUnderTheParent) {
  const auto editor = open();
  editor->setCurrentMove(kNf3);
  // Taking back Nf3 makes e5 current, so the bishop move becomes an alternative to Nf3 and not a
  // reply to it.
  EXPECT_EQ(editor->setCurrentMovePrevious(), kE5);
  CHESSMOVE bishop = playedMove({"e2e4", "e7e5", "f1c4"});
  const int bc4 = editor->addNewMove(bishop, editor->getCurrentMove());
  EXPECT_EQ(editor->moves().getParentIdx(bc4), kE5);
  EXPECT_EQ(editor->moves().getSiblingIdx(kNf3), bc4);
  EXPECT_TRUE(editor->moves().isWhiteMove(bc4));
}

TEST_F(BookEditor, DeletingAMoveTakesItsRepliesAndTextsAndKeepsItsAlternatives) {
  const auto editor = open();
  // Four of the six nodes go: e4, e5, Nf3 and c5. The alternative d4 moves up as the root's first
  // reply.
  editor->deleteMove(kE4, false);
  EXPECT_EQ(editor->moves().getChildIdx(0), kD4);
  EXPECT_EQ(editor->moves().getMoveCount(), 2);
  EXPECT_TRUE(editor->isBookDirty());
  std::string text;
  // Texts are asked for by key, one less than the node number. The call still succeeds, but the
  // name is empty.
  EXPECT_EQ(editor->comments().getMoveComment(kE5 - 1, OBK_COMMENT_NAME, text), 0);
  EXPECT_EQ(text, "");

  ASSERT_EQ(editor->saveFile(nullptr), 0);
  TestBook expected;
  expected.add(expected.add(0, "d2d4", 1), "g8f6");
  EXPECT_EQ(readBytes(path), expected.image());
  EXPECT_TRUE(editor->isBookDirty());
}

TEST_F(BookEditor, ChangedBooksAreWrittenInTheTreesOrderWithTheirTexts) {
  const auto editor = open();
  // Selecting reorders the tree, so the saved order becomes e4, c5, e5, Nf3, d4, Nf6. The expected
  // book below is built in that order.
  editor->treeSelectMove(kC5);  // now the main line: c5 comes before e5
  editor->updateCurrentMove("B20\r\n", std::string(600, 'x').c_str(), "Sicilian Defence", 3);
  ASSERT_EQ(editor->saveFile(folder.file("saved.obk").c_str()), 0);
  EXPECT_TRUE(editor->isBookDirty());

  TestBook expected;
  const int e4 = expected.add(0, "e2e4");
  expected.name(e4, "King's Pawn").code(e4, "B00");
  const int c5 = expected.add(e4, "c7c5", 3);
  expected.name(c5, "Sicilian Defence").code(c5, "B20").comment(c5, std::string(600, 'x'));
  const int e5 = expected.add(e4, "e7e5", 2);
  expected.name(e5, "Open Game").comment(e5, "Symmetry.");
  expected.add(e5, "g1f3");
  expected.add(expected.add(0, "d2d4", 1), "g8f6");
  EXPECT_EQ(readBytes(folder.file("saved.obk")), expected.image());

  // Reads the saved file back through the book reader as well. The reader's book is shared state,
  // so it is unloaded at the end to keep it out of later tests.
  ASSERT_EQ(eLoadBookData(folder.file("saved.obk").c_str()), 1);
  const std::vector<CHESSMOVE> sicilian = sequence({"e2e4", "c7c5"});
  std::string comment, name, code;
  EXPECT_EQ(eIsSequenceInBook(sicilian.data(), 2, &comment, &name, &code), 1);
  EXPECT_EQ(comment, std::string(600, 'x'));
  EXPECT_EQ(code, "B20");
  eUnloadBookData();
}

TEST_F(BookEditor, TextsAreShownCutToTheirFields) {
  const auto editor = open();
  editor->setCurrentMove(kE5);
  ASSERT_FALSE(window.shown.empty());
  EXPECT_STREQ(window.shown.back().name, "Open Game");
  EXPECT_STREQ(window.shown.back().comment, "Symmetry.");
  EXPECT_EQ(window.shown.back().weightClass, 2);
  EXPECT_NE(window.shown.back().item, nullptr);

  // The code shown is cut to 3 characters and the comment to its field less the closing null. A
  // null name leaves the stored name as it was.
  editor->updateCurrentMove("ABCDE", std::string(3000, 'y').c_str(), nullptr, -1);
  editor->setMoveInWindow(kE5);
  EXPECT_STREQ(window.shown.back().code, "ABC");
  EXPECT_EQ(std::string(window.shown.back().comment), std::string(kBookTextFieldSize - 1, 'y'));
  EXPECT_STREQ(window.shown.back().name, "Open Game");
}

TEST_F(BookEditor, TextChangedBitsFollowTheCurrentMove) {
  const auto editor = open();
  // With the root current there is no move to hold a text, so the mark is dropped and the book
  // stays unchanged.
  editor->setCurrentCommentDirty(OBK_COMMENT_NAME);
  EXPECT_FALSE(editor->isCurrentCommentDirty(OBK_COMMENT_NAME));
  EXPECT_FALSE(editor->isBookDirty());
  editor->setCurrentMove(kE5);
  editor->setCurrentCommentDirty(OBK_COMMENT_NAME);
  EXPECT_TRUE(editor->isCurrentCommentDirty(OBK_COMMENT_NAME));
  EXPECT_FALSE(editor->isCurrentCommentDirty(OBK_COMMENT_CODE));
  // Asking with 0 means whether the mark is set for any text type. Selecting another move clears
  // the marks.
  EXPECT_TRUE(editor->isCurrentCommentDirty(0));
  EXPECT_TRUE(editor->isBookDirty());
  editor->treeSelectMove(kNf3);
  EXPECT_FALSE(editor->isCurrentCommentDirty(0));
  editor->setCurrentMoveDirty();
  EXPECT_TRUE(editor->moves().isMoveDirty(kNf3));
}

TEST_F(BookEditor, AMoveUpdateIsFollowedAtItsEnd) {
  const auto editor = open();
  editor->setCurrentMove(kE4);
  editor->moveUpdateStart();
  // During an update the game's moves are in flux, so stepping forward or back leaves the current
  // move where it is.
  EXPECT_EQ(editor->setCurrentMoveNext(), kE4);
  EXPECT_EQ(editor->setCurrentMovePrevious(), kE4);
  game.resetToInitialPosition();
  std::vector<CHESSMOVE> line = sequence({"d2d4", "g8f6"});
  // The tags lead the editor from the finished game line to its nodes: at the end of the update
  // Nf6 becomes current, at depth 2.
  line[0].mentorEval = kD4;
  line[1].mentorEval = kNf6;
  for (const CHESSMOVE& move : line) game.addMove(move);
  editor->moveUpdateEnd();
  EXPECT_FALSE(editor->isInMoveUpdate());
  EXPECT_EQ(editor->getCurrentMove(), kNf6);
  EXPECT_EQ(editor->getCurrentDepth(), 2);
  editor->setCurrentMovePrevious();
  EXPECT_EQ(editor->setCurrentMoveNext(), kNf6);
}

TEST_F(BookEditor, TheVariationNameOfAGameLineJoinsItsBookNames) {
  TestBook named = editorTree();
  // The name ends in a period, which is dropped when names are joined. The second argument of the
  // calls below is the number of moves taken from the line.
  named.name(3, "Latvian.");
  writeBytes(path, named.image());
  const auto editor = open();
  std::vector<CHESSMOVE> line = sequence({"e2e4", "e7e5", "g1f3"});
  const int tags[] = {kE4, kE5, kNf3};
  for (int i = 0; i < 3; ++i) line[static_cast<std::size_t>(i)].mentorEval = static_cast<std::uint32_t>(tags[i]);
  EXPECT_EQ(editor->buildFullVariation(line.data(), 2), "King's Pawn\\Open Game");
  EXPECT_EQ(editor->buildFullVariation(line.data(), 3), "King's Pawn\\Open Game\\Latvian");
  EXPECT_EQ(editor->buildFullVariation(line.data(), 0), "");
}

}  // namespace
