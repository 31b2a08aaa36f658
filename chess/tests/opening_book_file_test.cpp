/*
 * Checks the opening book file format and the OpeningBook class that reads and writes it. Images
 * come from TestBook, from encodeOpeningBook, or byte by byte from the little-endian helpers, so
 * the encoder is also measured against bytes it did not produce. They then go through loadImage,
 * load or readBookFileLayout, and the tests compare words, comment records, error codes and the
 * bytes saved again. The file system tests work in a BookFolder and also count its entries,
 * because a save must leave no extra file behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "book_test_support.h"
#include "fifo_test_support.h"
#include "opening_book.h"

namespace {

// 1.e4 (1...e5, 1...c5), 1.d4.
TestBook openingTree() {
  TestBook book;
  // Parent 0 is the starting position, and the returned node serves as parent for the replies. The
  // omitted last argument comes out as 3 in the word, as the first test checks.
  const int e4 = book.add(0, "e2e4");
  book.add(e4, "e7e5", 2);
  book.add(e4, "c7c5", 1);
  book.add(0, "d2d4", 0);
  return book;
}

// A literal is converted to std::string first, which stops at its first zero byte: "BOO!\x01\x00"
// gives five bytes, not six.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Low byte first, whatever the host's byte order: 0x1C0C becomes 0C 1C.
void appendLittle16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Starts with the lowest byte: 17 becomes 11 00 00 00 in hex.
void appendLittle32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Builds the 12-byte header: magic, move count, comment size. Move words of two bytes each follow
// at offset 12, so comments start at 12 + 2 * moves. The counts are written as given, which lets a
// test promise more than the image holds.
std::vector<std::uint8_t> newHeader(std::uint32_t moves, std::uint32_t commentSize) {
  std::vector<std::uint8_t> bytes = bytesOf("BOO!");
  appendLittle32(bytes, moves);
  appendLittle32(bytes, commentSize);
  return bytes;
}

TEST(OpeningBookFile, PreOrderWordsAndTheirAlternatives) {
  const TestBook tree = openingTree();
  const std::vector<BOOKMOVE> words = tree.words();
  ASSERT_EQ(words.size(), 4u);
  // Pre-order puts both replies to e2e4 between it and d2d4. The first word carries neither flag
  // because it has a reply and a later alternative; c7c5 and d2d4 close their lists and have no
  // reply, so they carry both.
  EXPECT_EQ(words[0], bookWord("e2e4", 3));
  EXPECT_EQ(words[1], bookWord("e7e5", 2) | OBK_NO_CONTINUATION);
  EXPECT_EQ(words[2], bookWord("c7c5", 1) | OBK_NO_CONTINUATION | OBK_LAST_ALTERNATIVE);
  EXPECT_EQ(words[3], bookWord("d2d4", 0) | OBK_NO_CONTINUATION | OBK_LAST_ALTERNATIVE);
  // Book squares count from a1 = 0 along the ranks: e2 is 8 * 1 + 4 = 12 and e4 is 8 * 3 + 4 = 28.
  // The board's own cells are numbered differently, hence the conversion checked below.
  EXPECT_EQ(bookFromSquare(words[0]), 12);  // e2
  EXPECT_EQ(bookToSquare(words[0]), 28);    // e4
  EXPECT_EQ(bookSquareToCell(0), squareFromName("a1"));
  EXPECT_EQ(bookSquareToCell(63), squareFromName("h8"));

  OpeningBook book;
  ASSERT_EQ(book.loadImage(tree.image()), kBookLoaded);
  // The alternative to e2e4 lies behind its whole subtree: words 1 and 2 are skipped and d2d4 is
  // found at 3. A word flagged as last alternative gives -1.
  EXPECT_EQ(book.getAlternateIndex(0), 3);
  EXPECT_EQ(book.getAlternateIndex(1), 2);
  EXPECT_EQ(book.getAlternateIndex(2), -1);
  EXPECT_EQ(book.getAlternateIndex(3), -1);
  // In pre-order the first reply directly follows its move, so the word's flag and its index are
  // enough and no book object is needed.
  EXPECT_EQ(OpeningBook::getOffspringIndex(words[0], 0), 1);
  EXPECT_EQ(OpeningBook::getOffspringIndex(words[1], 1), -1);
  // Index 4 is one past the last word and must give the "no move" answers, not a read beyond the
  // array.
  EXPECT_EQ(book.getMove(4), OBK_NO_MOVE);
  EXPECT_EQ(book.getAlternateIndex(4), -1);
  EXPECT_TRUE(book.isReadOnly());
}

TEST(OpeningBookFile, EncodedBytesAreLittleEndianFieldByField) {
  std::vector<std::uint8_t> comments;
  appendBookComment(comments, 0, OBK_COMMENT_NAME, "King's Pawn");
  const std::vector<BOOKMOVE> moves = {0x1C0C | OBK_NO_CONTINUATION | OBK_LAST_ALTERNATIVE};
  const std::vector<std::uint8_t> bytes = encodeOpeningBook(moves, comments);

  // The 17 comment bytes are a four-byte key, one length byte, one type byte and 11 characters of
  // text.
  std::vector<std::uint8_t> expected = newHeader(1, 17);
  appendLittle16(expected, moves[0]);
  appendLittle32(expected, 1);  // key: move index 0 + 1
  expected.push_back(11);
  expected.push_back(OBK_COMMENT_NAME);
  for (char c : std::string("King's Pawn")) expected.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(bytes, expected);
}

TEST(OpeningBookFile, LongCommentsAreSplitAndNamesCut) {
  std::vector<std::uint8_t> block;
  // The length field is one byte, so a record holds at most 255 characters. Plain text of 600
  // continues in further records (255 + 255 + 90), a name of 300 is cut to 255, and the empty code
  // adds no record at all, which leaves four lengths.
  appendBookComment(block, 4, OBK_COMMENT_TEXT, std::string(600, 'c'));
  appendBookComment(block, 4, OBK_COMMENT_NAME, std::string(300, 'n'));
  appendBookComment(block, 4, OBK_COMMENT_CODE, "");
  std::vector<std::size_t> lengths;
  BookCommentView record{};
  // Records have no index: each one is found by stepping over the size of the one before, and the
  // walk stops when viewBookComment finds no further record.
  for (std::size_t offset = 0; viewBookComment(block, offset, record); offset += record.size()) {
    // Keys are the move index plus one, so index 4 is stored as 5 and 0 stays free to end the
    // list.
    EXPECT_EQ(record.key, 5u);
    lengths.push_back(record.text.size());
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{255, 255, 90, 255}));
}

TEST(OpeningBookFile, SizeFieldZeroTakesTheRestOfTheFile) {
  std::vector<std::uint8_t> image = newHeader(1, 0);
  appendLittle16(image, bookLeaf("e2e4"));
  appendBookComment(image, 0, OBK_COMMENT_TEXT, "The most popular first move.");
  BookFileLayout layout;
  ASSERT_EQ(readBookFileLayout(image, layout), BookFileError::kNone);
  // One move word follows the 12-byte header, so the comments start at 12 + 2 = 14 and reach to
  // the end of the image.
  EXPECT_EQ(layout.commentStart, 14u);
  EXPECT_EQ(layout.commentSize, image.size() - 14);
}

TEST(OpeningBookFile, LargeCommentBlockIsStoredWithSizeZeroAndReadsBack) {
  TestBook tree;
  int node = 0;
  // Four comments of 17000 characters make 68000 bytes of text, enough to pass 65536. Each move
  // becomes the parent of the next, so the knights go out and back in a single line.
  for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    node = tree.add(node, move);
    tree.comment(node, std::string(17000, move[0]));
  }
  const std::vector<std::uint8_t> image = tree.image();
  ASSERT_GE(tree.comments().size(), 65536u);
  // Offset 8 is the comment size field, after the magic and the move count. Zero stands for "up to
  // the end of the file" here, so loading must take the size from the image length.
  EXPECT_EQ(loadLittle32(&image[8]), 0u);
  OpeningBook book;
  ASSERT_EQ(book.loadImage(image), kBookLoaded);
  EXPECT_EQ(std::vector<std::uint8_t>(book.commentBlock().begin(), book.commentBlock().end()), tree.comments());
  EXPECT_EQ(encodeOpeningBook(book.moves(), book.commentBlock()), image);
}

TEST(OpeningBookFile, OldVersionIsReadAndWidenedToTheNewLayout) {
  const std::vector<BOOKMOVE> words = openingTree().words();
  std::vector<std::uint8_t> oldRecords;
  // An old record has a 16-bit key, then length, type and text: four bytes before the text, where
  // the new layout has six.
  auto addOld = [&](std::uint16_t key, std::uint8_t type, const std::string& text) {
    appendLittle16(oldRecords, key);
    oldRecords.push_back(static_cast<std::uint8_t>(text.size()));
    oldRecords.push_back(type);
    oldRecords.insert(oldRecords.end(), text.begin(), text.end());
  };
  addOld(1, OBK_COMMENT_NAME, "King's Pawn");
  addOld(3, OBK_COMMENT_TEXT, "Sicilian.");
  addOld(0, 0, "");  // the list ends here; what follows is not read
  oldRecords.push_back(0xEE);
  // The old header is eight bytes, with 16-bit counts. Its comment size covers the end record and
  // the stray byte too: 15 + 13 + 4 + 1 = 33.
  std::vector<std::uint8_t> image = bytesOf("UGWS");
  appendLittle16(image, static_cast<std::uint16_t>(words.size()));
  appendLittle16(image, static_cast<std::uint16_t>(oldRecords.size()));
  for (BOOKMOVE word : words) appendLittle16(image, word);
  image.insert(image.end(), oldRecords.begin(), oldRecords.end());

  OpeningBook book;
  ASSERT_EQ(book.loadImage(image), kBookLoaded);
  EXPECT_TRUE(book.isOldVersion());
  EXPECT_EQ(book.getCommentCount(), 2);
  std::vector<std::uint8_t> widened;
  // Old keys 1 and 3 are move indexes 0 and 2. Widening drops the end record and the byte after
  // it, so the expected block holds just these two records.
  appendBookComment(widened, 0, OBK_COMMENT_NAME, "King's Pawn");
  appendBookComment(widened, 2, OBK_COMMENT_TEXT, "Sicilian.");
  EXPECT_EQ(std::vector<std::uint8_t>(book.commentBlock().begin(), book.commentBlock().end()), widened);

  BookFolder folder;
  ASSERT_EQ(book.save(folder.file("old.obk").c_str()), 0);
  // A book read in the old layout is saved in the new one.
  EXPECT_EQ(readBytes(folder.file("old.obk")), encodeOpeningBook(words, widened));
}

// One image with two expected answers: the precise reason from lastLoadError and the coarser code
// returned by loadImage. Several reasons share kBookDamaged, so the code alone would not show
// which check refused the image.
struct DamagedCase {
  const char* name;
  std::vector<std::uint8_t> image;
  BookFileError error;
  int result;
};

// Takes the image by value, so the caller's header stays unchanged. The words are plain 16-bit
// values and may also land in the comment block, as some cases below use them.
std::vector<std::uint8_t> withWords(std::vector<std::uint8_t> image, const std::vector<BOOKMOVE>& words) {
  for (BOOKMOVE word : words) appendLittle16(image, word);
  return image;
}

std::vector<DamagedCase> damagedCases() {
  const BOOKMOVE leaf = bookLeaf("e2e4");
  // The block size of 8 is honest (4 + 1 + 1 + 2 bytes), so the layout fits the image and only the
  // record's own length can be refused.
  std::vector<std::uint8_t> recordTooLong = withWords(newHeader(1, 8), {leaf});
  appendLittle32(recordTooLong, 1);
  recordTooLong.push_back(10);  // ten text bytes promised, two present
  recordTooLong.push_back(OBK_COMMENT_TEXT);
  recordTooLong.push_back('a');
  recordTooLong.push_back('b');
  // Every move opens another alternative and has a reply: nothing closes them.
  std::vector<BOOKMOVE> waiting(kBookPendingLimit + 1, bookWord("g1f3"));
  waiting.push_back(leaf);
  // MovesPastEnd promises six bytes of moves and has two; CommentsPastEnd promises 20 bytes and
  // has six. 0xFFFFFFF0 would be -16 as a signed number and has to count as too large.
  // RecordHeaderPastEnd has a block of four bytes that hold just the key; the key is 1 because a
  // zero key would end the list before the missing length mattered.
  return {
      {"Empty", {}, BookFileError::kBadMagic, kBookBadMagic},
      {"OtherMagic", bytesOf("PK\x03\x04 more bytes"), BookFileError::kBadMagic, kBookBadMagic},
      {"HeaderCutShort", bytesOf("BOO!\x01\x00"), BookFileError::kTruncatedHeader, kBookDamaged},
      {"MovesPastEnd", withWords(newHeader(3, 0), {leaf}), BookFileError::kMovesPastEnd, kBookDamaged},
      {"CommentsPastEnd", withWords(newHeader(1, 20), {leaf, 0, 0, 0}), BookFileError::kCommentsPastEnd,
       kBookDamaged},
      {"NegativeCommentSize", withWords(newHeader(1, 0xFFFFFFF0), {leaf}), BookFileError::kCommentsPastEnd,
       kBookDamaged},
      {"RecordHeaderPastEnd", withWords(newHeader(1, 4), {leaf, 1, 0}), BookFileError::kRecordPastEnd, kBookDamaged},
      {"RecordTextPastEnd", recordTooLong, BookFileError::kRecordPastEnd, kBookDamaged},
      {"TooManyPending", withWords(newHeader(static_cast<std::uint32_t>(waiting.size()), 0), waiting),
       BookFileError::kTooManyPending, kBookDamaged},
  };
}

class DamagedBook : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedBook, IsRefusedWithItsReasonAndLeavesNothingLoaded) {
  const DamagedCase& damaged = GetParam();
  OpeningBook book;
  // A good book goes in first, so the zero counts below show that the failed load cleared it, not
  // that nothing was ever there.
  ASSERT_EQ(book.loadImage(openingTree().image()), kBookLoaded);
  EXPECT_EQ(book.loadImage(damaged.image), damaged.result);
  EXPECT_EQ(book.lastLoadError(), damaged.error) << describeBookFileError(book.lastLoadError());
  EXPECT_EQ(book.getMoveCount(), 0);
  EXPECT_EQ(book.getCommentBlockSize(), 0);
  EXPECT_EQ(book.getMove(0), OBK_NO_MOVE);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Images, DamagedBook, ::testing::ValuesIn(damagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpeningBookFile, BytesAfterAKeyZeroAreKeptButNotRead) {
  std::vector<std::uint8_t> comments;
  appendBookComment(comments, 0, OBK_COMMENT_CODE, "C20");
  // Six zero bytes form a whole record header with key 0, which ends the list. The two bytes after
  // it must survive saving although no record covers them.
  comments.insert(comments.end(), {0, 0, 0, 0, 0, 0, 0xAB, 0xCD});
  const std::vector<BOOKMOVE> moves = {bookLeaf("e2e4")};
  const std::vector<std::uint8_t> image = encodeOpeningBook(moves, comments);
  OpeningBook book;
  ASSERT_EQ(book.loadImage(image), kBookLoaded);
  EXPECT_EQ(book.getCommentCount(), 1);
  EXPECT_EQ(encodeOpeningBook(book.moves(), book.commentBlock()), image);
}

TEST(OpeningBookFile, BookReadAndSavedUnchangedIsByteIdentical) {
  TestBook tree = openingTree();
  tree.code(1, "B20").name(1, "King's Pawn Opening").comment(3, std::string(400, 'x'));
  BookFolder folder;
  writeBytes(folder.file("in.obk"), tree.image());
  OpeningBook book;
  ASSERT_EQ(book.load(folder.file("in.obk").c_str()), kBookLoaded);
  // The code and the name are one record each, and the 400 characters are split into 255 + 145:
  // four records in all.
  EXPECT_EQ(book.getCommentCount(), 4);
  ASSERT_EQ(book.save(folder.file("out.obk").c_str()), 0);
  EXPECT_EQ(readBytes(folder.file("out.obk")), tree.image());
  EXPECT_EQ(book.load(folder.file("missing.obk").c_str()), kBookCannotOpen);
  EXPECT_EQ(book.load(nullptr), kBookCannotOpen);
}

TEST(OpeningBookFile, FifosAndFoldersAreNoBooks) {
  BookFolder folder;
  const std::string fifo = folder.file("fifo.obk");
  makeFifo(fifo);
  OpeningBook book;
  int loaded = 0;
  // Opening a FIFO for reading normally blocks until a writer appears, so load has to find out the
  // file type without waiting. The helper checks that the call comes back while nobody writes.
  EXPECT_TRUE(returnsWithoutAWriter(fifo, [&] { loaded = book.load(fifo.c_str()); }));
  EXPECT_EQ(loaded, kBookCannotOpen);
  EXPECT_EQ(book.lastLoadError(), BookFileError::kNotARegularFile);
  EXPECT_EQ(book.load(folder.path().c_str()), kBookCannotOpen);
  EXPECT_EQ(book.lastLoadError(), BookFileError::kNotARegularFile);
}

TEST(OpeningBookFile, AFileLargerThanAnyBookIsRefusedBeforeItIsRead) {
  BookFolder folder;
  const std::string path = folder.file("huge.obk");
  writeBytes(path, openingTree().image());
  // The file begins as a valid book, so its size is the only reason to refuse it. The shift is
  // done in off_t because 2 << 30 does not fit a 32-bit int.
  ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);  // 2 GB, sparse
  OpeningBook book;
  EXPECT_EQ(book.load(path.c_str()), kBookCannotOpen);
  EXPECT_EQ(book.lastLoadError(), BookFileError::kTooLarge);
}

TEST(OpeningBookFile, ASaveOverAPipeOrADeviceIsRefusedAndReplacesNothing) {
  BookFolder folder;
  const std::string fifo = folder.file("fifo.obk");
  makeFifo(fifo);
  const std::string device = folder.file("device.obk");
  ASSERT_TRUE(fifotest::MakeDeviceLink(device));
  const auto entries = [&folder] { return std::distance(std::filesystem::directory_iterator(folder.path()), {}); };
  // Taken before the saves, so that a temporary file left in the folder would show up as a higher
  // count.
  const auto before = entries();
  OpeningBook book;
  ASSERT_EQ(book.loadImage(openingTree().image()), kBookLoaded);
  EXPECT_EQ(book.save(fifo.c_str()), -1);
  EXPECT_EQ(book.save(device.c_str()), -1);
  // save answers just -1; the function beneath it gives the reason.
  EXPECT_EQ(writeOpeningBookFile(device.c_str(), {}, {}), BookSaveError::kNotARegularFile);
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
  // is_symlink looks at the link itself and status follows it, so together they show that neither
  // the link nor its target was replaced.
  EXPECT_TRUE(std::filesystem::is_symlink(device));
  EXPECT_EQ(std::filesystem::status(device).type(), std::filesystem::file_type::character);
  EXPECT_EQ(entries(), before);
}

TEST(OpeningBookFile, SavingReplacesTheFileAndKeepsItsPermissions) {
  BookFolder folder;
  const std::string path = folder.file("book.obk");
  writeBytes(path, bytesOf("old contents"));
  // Under the common umask 022 a new file would get 0644, so 0640 can only remain if the save
  // carries the old mode over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  OpeningBook book;
  ASSERT_EQ(book.loadImage(openingTree().image()), kBookLoaded);
  ASSERT_EQ(book.save(path.c_str()), 0);
  EXPECT_EQ(readBytes(path), openingTree().image());
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(OpeningBookFile, FailedSaveLeavesWhatWasThereAndNoTemporaryFile) {
  BookFolder folder;
  OpeningBook book;
  ASSERT_EQ(book.loadImage(openingTree().image()), kBookLoaded);
  EXPECT_EQ(book.save(folder.file("no/such/folder/book.obk").c_str()), -1);
  EXPECT_EQ(book.save(nullptr), -1);
  const std::string taken = folder.file("taken");
  // A folder that is not empty cannot be replaced by a file, so this save fails at the target
  // itself and not for lack of a parent folder.
  std::filesystem::create_directory(taken);
  writeBytes(taken + "/inside", bytesOf("kept"));
  EXPECT_EQ(book.save(taken.c_str()), -1);
  EXPECT_EQ(readBytes(taken + "/inside"), bytesOf("kept"));
  // The one entry is "taken": no temporary file is left, and the missing folders of the first save
  // were not created.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(OpeningBookFile, CreatedBooksAreWritableAndBounded) {
  OpeningBook book;
  EXPECT_EQ(book.createNew(0, 0, 0), -1);
  ASSERT_EQ(book.createNew(2, 8, 1), 0);
  EXPECT_FALSE(book.isReadOnly());
  EXPECT_TRUE(book.setReadOnly(true) == false);
  // Two moves were created, so index 2 is the first one outside.
  EXPECT_EQ(book.setMove(2, 1), -1);
  EXPECT_EQ(book.setMove(1, bookWord("d2d4")), bookWord("d2d4"));
  EXPECT_EQ(book.getAlternateIndex(0), -1);
  // Offset 8, the end of the 8-byte block, is still a valid position to point at; 9 is beyond it.
  EXPECT_NE(book.getCommentBlockOffset(8), nullptr);
  EXPECT_EQ(book.getCommentBlockOffset(9), nullptr);
  EXPECT_FALSE(book.truncateCommentBlock(9));
  EXPECT_TRUE(book.truncateCommentBlock(0));
  // Offset 0 now equals the size, but an empty block has no address to give.
  EXPECT_EQ(book.getCommentBlockOffset(0), nullptr);
  // Starts with one byte so that the copy of an empty block is seen to clear it.
  std::vector<std::uint8_t> copy = {1};
  EXPECT_EQ(book.duplicateComments(copy), 1);
  EXPECT_TRUE(copy.empty());
}

}  // namespace
