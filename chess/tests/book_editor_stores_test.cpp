/*
 * Checks the two stores a book editor works on: a move tree kept in numbered slots, with slot 0 as
 * the root, and a block of comment records filed by move key. The tree tests add nodes and then
 * compare the links with the link bits inside the move words, which have to agree. The comment
 * tests write texts through the store and then walk its raw block, to see what is really kept.
 */
#include <gtest/gtest.h>

#include "book_editor_comments.h"
#include "book_editor_moves.h"
#include "book_test_support.h"

namespace {

constexpr BOOKMOVE kLeafBits = OBK_NO_CONTINUATION | OBK_LAST_ALTERNATIVE;

// Follows the first reply and then the sibling links until a negative index, so a lost or
// misplaced link shows up as a different list.
std::vector<int> replies(const OBEMove& tree, int node) {
  std::vector<int> order;
  for (int reply = tree.getChildIdx(node); reply >= 0; reply = tree.getSiblingIdx(reply)) order.push_back(reply);
  return order;
}

TEST(BookEditorMoves, AddedNodesAreLinkedWithTheirBitsInStep) {
  OBEMove tree(8);
  EXPECT_TRUE(tree.isRootMove(0));
  EXPECT_EQ(tree.getMoveCount(), 0);
  // The words come in with both link bits set, so the adds have to correct them: d4 clears e4's
  // last-alternative bit and e5 clears its no-continuation bit.
  const int e4 = tree.addMove(0, bookWord("e2e4") | kLeafBits, 0, true);
  const int d4 = tree.addMove(1, bookWord("d2d4") | kLeafBits, 0, true);
  const int e5 = tree.addMove(2, bookWord("e7e5") | kLeafBits, e4, false);
  EXPECT_EQ(replies(tree, 0), (std::vector<int>{e4, d4}));
  EXPECT_EQ(tree.getParentIdx(e5), e4);
  EXPECT_EQ(tree.getMoveBookMove(e4) & kLeafBits, 0);  // has a reply and an alternative now
  EXPECT_EQ(tree.getMoveBookMove(d4) & kLeafBits, kLeafBits);
  EXPECT_TRUE(tree.isWhiteMove(e4));
  EXPECT_FALSE(tree.isWhiteMove(e5));
  EXPECT_EQ(tree.getMoveDepth(0), 0);
  EXPECT_EQ(tree.getMoveDepth(e5), 2);
  EXPECT_EQ(tree.getMoveCount(), 3);

  // The call hands back the former first reply. Cutting the link must also put the no-continuation
  // bit back, or the word would promise a reply the tree no longer has.
  EXPECT_EQ(tree.setChildIdx(e4, -1), e5);
  EXPECT_EQ(tree.getMoveBookMove(e4) & OBK_NO_CONTINUATION, OBK_NO_CONTINUATION);
  EXPECT_EQ(tree.setMovePref(d4, 1), 0);
  EXPECT_EQ(tree.getMovePref(d4), 1);
  EXPECT_EQ(tree.getMoveBookMove(d4) & OBK_SQUARES, bookWord("d2d4") & OBK_SQUARES);

  EXPECT_EQ(tree.deleteMove(d4), 0);
  // e5 was cut off from e4 but not deleted, so e4 and e5 make the count of 2.
  EXPECT_EQ(tree.getMoveCount(), 2);
  EXPECT_EQ(tree.getChildIdx(d4), -1);
  EXPECT_EQ(tree.getMoveBookMove(d4), -1);
  EXPECT_EQ(tree.deleteMove(99), -1);
  EXPECT_EQ(tree.getMoveDepth(99), -1);
}

// The capacity includes the root, so 3 leaves slots 1 and 2 for moves. A freed slot is filled
// before the store grows; the next add needs slot 3 and so one growth step.
TEST(BookEditorMoves, FreedSlotsAreReusedAndAFullStoreGrows) {
  OBEMove tree(3);
  EXPECT_EQ(tree.addMove(-1, bookWord("e2e4"), 0, true), 1);
  EXPECT_EQ(tree.addMove(-1, bookWord("d2d4"), 0, true), 2);
  tree.deleteMove(1);
  EXPECT_EQ(tree.addMove(-1, bookWord("c2c4"), 0, true), 1);
  ASSERT_EQ(tree.getCapacity(), 3);
  EXPECT_EQ(tree.addMove(-1, bookWord("g1f3"), 0, true), 3);
  EXPECT_EQ(tree.getCapacity(), 3 + OBEMove::kGrowthStep);
}

TEST(BookEditorMoves, NewNodesGetKeysNoOtherNodeHasHad) {
  OBEMove tree(4);
  for (int key = 0; key < 3; ++key) tree.addMove(key, bookWord("e2e4"), 0, true);
  tree.deleteMove(1);  // the node of key 0
  // A key of -1 asks for a new one. Slot 1 comes back, but keys 0 to 2 have been given out, so the
  // node gets 3; under key 0 it could pick up texts filed for the deleted move.
  const int reused = tree.addMove(-1, bookWord("d2d4"), 0, true);
  EXPECT_EQ(reused, 1);
  EXPECT_EQ(tree.getMoveBookMoveIndex(reused), 3);
}

TEST(BookEditorMoves, MakingALineTheMainLineRotatesEachLevel) {
  OBEMove tree(16);
  const int e4 = tree.addMove(-1, bookWord("e2e4"), 0, true);
  const int d4 = tree.addMove(-1, bookWord("d2d4"), 0, true);
  std::vector<int> level;
  for (const char* move : {"g8f6", "d7d5", "e7e6", "c7c5"}) level.push_back(tree.addMove(-1, bookWord(move), d4, false));
  const int a = level[0], b = level[1], c = level[2], d = level[3];
  const int deep = tree.addMove(-1, bookWord("c2c4"), c, true);

  // The result is the line's node on the first level. On each level the chosen move comes first
  // and those before it go to the end in their order, so a, b, c, d with c chosen becomes c, d, a,
  // b.
  EXPECT_EQ(tree.makePrimaryDescendent(deep), d4);
  EXPECT_EQ(replies(tree, 0), (std::vector<int>{d4, e4}));
  EXPECT_EQ(replies(tree, d4), (std::vector<int>{c, d, a, b}));
  EXPECT_EQ(tree.getMoveBookMove(b) & OBK_LAST_ALTERNATIVE, OBK_LAST_ALTERNATIVE);
  EXPECT_EQ(tree.getMoveBookMove(d) & OBK_LAST_ALTERNATIVE, 0);
  EXPECT_EQ(tree.getMoveBookMove(e4) & OBK_LAST_ALTERNATIVE, OBK_LAST_ALTERNATIVE);
  EXPECT_EQ(tree.makePrimaryDescendent(0), -1);
  EXPECT_EQ(tree.makePrimaryDescendent(40), -1);
}

std::vector<std::pair<std::uint32_t, std::size_t>> liveRecords(const OBEComment& store) {
  std::vector<std::pair<std::uint32_t, std::size_t>> records;
  BookCommentView record{};
  // Deleted records are stepped over by their size and do not end the walk, since live ones may
  // follow them.
  for (std::size_t offset = 0; viewBookComment(store.block(), offset, record); offset += record.size())
    if (record.type != OBK_COMMENT_DELETED) records.push_back({record.key, record.text.size()});
  return records;
}

// One record holds up to 255 characters, so 600 become 255, 255 and 90. Move key 4 appears in the
// records as 5.
TEST(BookEditorComments, LongCommentsAreStoredInPiecesAndReadJoined) {
  OBEComment store;
  const std::string comment = std::string(255, 'a') + std::string(255, 'b') + std::string(90, 'c');
  EXPECT_EQ(store.setMoveComment(4, OBK_COMMENT_TEXT, comment.c_str()), 0);
  EXPECT_EQ(liveRecords(store), (std::vector<std::pair<std::uint32_t, std::size_t>>{{5, 255}, {5, 255}, {5, 90}}));
  std::string text;
  EXPECT_EQ(store.getMoveComment(4, OBK_COMMENT_TEXT, text), 0);
  EXPECT_EQ(text, comment);

  std::uint8_t record[kBookCommentRecordLimit];
  int size = 0;
  // The result is the number of pieces after the asked one: 2 for the first, 0 for the last. Sizes
  // include 6 bytes before the text, so 255 gives 261 and 90 gives 96.
  EXPECT_EQ(store.getMoveBookComment(4, 0, OBK_COMMENT_TEXT, record, &size), 2);
  EXPECT_EQ(size, 261);
  EXPECT_EQ(store.getMoveBookComment(4, 2, OBK_COMMENT_TEXT, record, &size), 0);
  EXPECT_EQ(size, 96);
  EXPECT_EQ(record[6], 'c');
  EXPECT_EQ(store.getMoveBookComment(4, 3, OBK_COMMENT_TEXT, record, &size), -1);
  EXPECT_EQ(store.getMoveBookComment(4, 0, OBK_COMMENT_NAME, record, &size), -1);

  // Replacing it leaves no record of the old text live.
  EXPECT_EQ(store.setMoveComment(4, OBK_COMMENT_TEXT, "short"), 0);
  EXPECT_EQ(liveRecords(store), (std::vector<std::pair<std::uint32_t, std::size_t>>{{5, 5}}));
  EXPECT_EQ(store.getCommentSize(), 11);
  store.getMoveComment(4, OBK_COMMENT_TEXT, text);
  EXPECT_EQ(text, "short");
}

TEST(BookEditorComments, TheFirstTextCreatesTheBlockAndCodesLoseLineEnds) {
  OBEComment store;
  std::string text;
  EXPECT_EQ(store.getMoveComment(0, OBK_COMMENT_CODE, text), -1);
  EXPECT_EQ(store.deleteMoveComment(0, OBK_COMMENT_CODE), -1);
  EXPECT_EQ(store.setMoveComment(0, OBK_COMMENT_CODE, "C42\r\n"), 0);
  EXPECT_EQ(store.getMoveComment(0, OBK_COMMENT_CODE, text), 0);
  EXPECT_EQ(text, "C42");
  // A name is cut to one record's 255 characters, where a text would be split. Null is then
  // refused, while an empty string is accepted and replaces the name.
  EXPECT_EQ(store.setMoveComment(0, OBK_COMMENT_NAME, std::string(300, 'n').c_str()), 0);
  store.getMoveComment(0, OBK_COMMENT_NAME, text);
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(store.setMoveComment(0, OBK_COMMENT_NAME, nullptr), -1);
  EXPECT_EQ(store.setMoveComment(0, OBK_COMMENT_NAME, ""), 0);
  store.getMoveComment(0, OBK_COMMENT_NAME, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(store.addMoveComment(-1, "x", OBK_COMMENT_TEXT), -1);
  EXPECT_EQ(store.getCommentCount(), 2);
}

TEST(BookEditorComments, DeletingAllOfAMoveMarksEveryRecord) {
  OBEComment store;
  store.setMoveComment(2, OBK_COMMENT_CODE, "A00");
  store.setMoveComment(2, OBK_COMMENT_NAME, "Grob");
  store.setMoveComment(2, OBK_COMMENT_TEXT, std::string(300, 'g').c_str());
  store.setMoveComment(3, OBK_COMMENT_NAME, "Kept");
  // The 300 characters take two records, so four records of move 2 have to be marked. The size
  // left counts move 3's name alone, 6 + 4 bytes.
  EXPECT_EQ(store.deleteAllMoveComments(2), 0);
  EXPECT_EQ(liveRecords(store), (std::vector<std::pair<std::uint32_t, std::size_t>>{{4, 4}}));
  EXPECT_EQ(store.getCommentSize(), 10);
  BookCommentView record{};
  ASSERT_TRUE(viewBookComment(store.block(), 0, record));
  EXPECT_EQ(record.key, kDeletedBookCommentKey);
  EXPECT_EQ(record.text[0], '\0');
  EXPECT_EQ(store.deleteAllMoveComments(40), -1);
}

TEST(BookEditorComments, IndexingAStoredBlockStopsAtAKeyBeyondTheBook) {
  TestBook tree;
  const int e4 = tree.add(0, "e2e4");
  tree.code(e4, "B00").comment(e4, "first");
  std::vector<std::uint8_t> comments = tree.comments();
  appendBookComment(comments, 0, OBK_COMMENT_TEXT, "second");
  // Key 7 is out of range in a book of one move, so indexing ends at this record, and the name
  // after it is not found although its key is valid.
  appendBookComment(comments, 7, OBK_COMMENT_NAME, "beyond the book");
  appendBookComment(comments, 0, OBK_COMMENT_NAME, "never registered");
  OpeningBook book;
  ASSERT_EQ(book.loadImage(encodeOpeningBook(tree.words(), comments)), kBookLoaded);

  OBEComment store;
  EXPECT_EQ(store.initializeCommentEditor(&book), 0);
  // A null book leaves the index as the first call made it: the reads below still find its texts.
  EXPECT_EQ(store.initializeCommentEditor(nullptr), 0);
  std::string text;
  store.getMoveComment(0, OBK_COMMENT_TEXT, text);
  EXPECT_EQ(text, "firstsecond");
  store.getMoveComment(0, OBK_COMMENT_NAME, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(store.getMoveComment(1, OBK_COMMENT_TEXT, text), -1);

  OBEComment fresh;
  fresh.initializeCommentEditor(&book);
  EXPECT_EQ(fresh.indexMoveComments(1), -1);
}

TEST(BookEditorComments, GrowingAndShrinkingTheBlock) {
  OBEComment store;
  EXPECT_EQ(store.growComments(10), 10);
  EXPECT_EQ(store.growComments(0), 10);
  // Shrinking by more than the block holds stops at 0.
  EXPECT_EQ(store.growComments(-20), 0);
  EXPECT_TRUE(store.block().empty());
}

}  // namespace
