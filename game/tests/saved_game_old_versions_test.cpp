// Saved games of versions 4 to 8, which only older programs wrote: fixtures
// written here from their stored layouts load to the games they describe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess_rules.h"
#include "saved_game_fixtures.h"

namespace {

using namespace savedgametest;

// The tests build an image with `StoredBytes`, load it through the fixture's `load`, which gives
// null on refusal, and compare the game's fields and its `treeText`.
class OldSavedGames : public SavedGameTest {
 protected:
  // The latest error recorded, which may stem from an earlier load of the same test; empty when
  // there is none.
  std::string lastError() const { return services.errors.empty() ? "" : services.errors.back(); }
};

TEST_F(OldSavedGames, Version4HeaderAndPackedMoves) {
  StoredBytes bytes = oldHeader({});
  // Four moves stored, with the third as the current one.
  standardStart(bytes, 4, 3);
  packedMove(bytes, "e2", "e4", 10);
  packedMove(bytes, "e7", "e5", 20);
  packedMove(bytes, "d1", "h5", 30);
  packedMove(bytes, "b8", "c6", 40);
  tag_GAME* game = load(bytes.bytes(), "Old Game.qvg");
  ASSERT_NE(game, nullptr) << lastError();
  // The title comes from the file's name; the "Stored title" in the header is passed over.
  EXPECT_STREQ(game->info.title, "Old Game");
  EXPECT_STREQ(game->white.name, "Alice");
  EXPECT_EQ(game->white.type, 0);
  // The old header stores no role, so it follows from the side.
  EXPECT_EQ(game->white.role, kRoleWhite);
  EXPECT_STREQ(game->black.name, "Bob");
  EXPECT_EQ(game->black.type, 1);
  EXPECT_EQ(game->black.role, kRoleBlack);
  EXPECT_STREQ(game->info.site, "Delft");
  EXPECT_STREQ(game->info.event, "Open");
  EXPECT_STREQ(game->info.date, "5-6-1999");
  EXPECT_STREQ(game->info.scoring, "Swiss");
  EXPECT_EQ(game->result, kResultWhiteWon);
  EXPECT_EQ(game->flags, 0x20000100u);
  // The loaded game carries version 9, not the 4 of its file.
  EXPECT_EQ(game->info.version, 9);
  // Each side's time counts on from its previous move after the first two
  // moves; the flags come from the position.
  EXPECT_EQ(treeText(*game),
            "e2e4/0/10 e7e5/0/20 d1h5/0/40 b8c6/0/60 | at 3 d1h5/0/40");
  // Three of the four moves are played at index 3, so Black is to move.
  EXPECT_EQ(game->side, board88::kBlack);
}

TEST_F(OldSavedGames, TitlesComeFromTheFilesName) {
  const std::string longName(200, 'n');
  // The name is cut where ".qvg" begins, in any case and even before another ending; without it
  // the whole name is kept in capitals. A title holds at most 127 characters.
  const struct {
    std::string file;
    std::string title;
  } cases[] = {
      {"club.qvg", "club"},
      {"CLUB.QVG", "CLUB"},
      {"Club.Qvg.old", "Club"},
      {"club notes", "CLUB NOTES"},
      {longName + ".qvg", longName.substr(0, 127)},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.file);
    StoredBytes bytes = oldHeader({.version = 5});
    standardStart(bytes, 0, 0);
    tag_GAME* game = load(bytes.bytes(), expected.file);
    ASSERT_NE(game, nullptr) << lastError();
    EXPECT_EQ(std::string(game->info.title), expected.title);
  }
}

TEST_F(OldSavedGames, ASetUpPositionWithBlackToMove) {
  StoredBytes bytes = oldHeader({});
  // No game comment, then the side to move in place of `kStandardStart`, which makes the reader
  // expect 64 squares.
  bytes.u8(0).u8(board88::kBlack);
  // One byte a square, row by row from rank 8, so the index is row * 8 + file. The high digit is
  // the colour, 1 for White and 2 for Black, and the low digit the kind.
  std::vector<std::uint8_t> squares(64, 0);
  squares[0 * 8 + 6] = 0x20;  // black king g8
  squares[1 * 8 + 0] = 0x25;  // black pawn a7
  squares[7 * 8 + 6] = 0x10;  // white king g1
  squares[6 * 8 + 3] = 0x12;  // white rook d2
  bytes.append(squares).u16(2).u16(2);
  packedMove(bytes, "a7", "a5", 0);
  packedMove(bytes, "d2", "d8", 0);
  tag_GAME* game = load(bytes.bytes());
  ASSERT_NE(game, nullptr) << lastError();
  EXPECT_EQ(game->startSide, board88::kBlack);
  EXPECT_EQ(game->startBoard[squareOf("g8")], 0x20);
  // The file holds no king cells; they have to be worked out from the squares.
  EXPECT_EQ(game->startBoard[board88::kBlackKingCell], squareOf("g8"));
  // A set-up position of this version comes without castling rights.
  EXPECT_EQ(game->startBoard[board88::kCastlingCell], 0);
  // The rook's move checks the king on g8: the king's cell was found.
  EXPECT_EQ(treeText(*game), "a7a5/0/0 d2d8/128/0 | at 2 d2d8/128/0");
  // Two moves were played from a start with Black to move, so it is Black's turn again.
  EXPECT_EQ(game->side, board88::kBlack);
}

TEST_F(OldSavedGames, AStoredSquareThatHoldsNoPieceIsRefused) {
  // The first two have a kind beyond the pawn's 5, the last two a colour digit that is neither 1
  // nor 2.
  for (std::uint8_t content : {0x17, 0x26, 0x30, 0x05}) {
    SCOPED_TRACE(content);
    StoredBytes bytes = oldHeader({});
    std::vector<std::uint8_t> squares(64, 0);
    // Kings on e8 and e1 keep the rest of the board in order, so the refusal can only be due to
    // the byte on e6.
    squares[4] = 0x20;
    squares[60] = 0x10;
    squares[20] = content;
    bytes.u8(0).u8(board88::kWhite).append(squares).u16(0).u16(0);
    EXPECT_EQ(load(bytes.bytes()), nullptr);
    EXPECT_EQ(lastError(), "308 \"" + gameName("game.QVG") + "\"");
  }
  StoredBytes empty = oldHeader({});
  // Every square here is a valid empty one, yet the load must fail.
  empty.u8(0).u8(board88::kWhite).zeros(64).u16(0).u16(0);
  EXPECT_EQ(load(empty.bytes()), nullptr) << "a board without pieces";
}

TEST_F(OldSavedGames, MinimumSizeOfVersion5) {
  // 302 bytes pass the size check and reach the game's reader, which finds
  // no body; one byte fewer is refused before it.
  StoredBytes header = oldHeader({.version = 5});
  ASSERT_EQ(header.size(), 302u);
  EXPECT_EQ(load(header.bytes()), nullptr);
  // The quotes around the name tell the two refusals apart: the game's reader reports it quoted,
  // the size check below without them.
  EXPECT_EQ(lastError(), "308 \"" + gameName("game.QVG") + "\"");
  std::vector<std::uint8_t> shorter = header.bytes();
  shorter.pop_back();
  EXPECT_EQ(load(shorter), nullptr);
  EXPECT_EQ(lastError(), "308 " + gameName("game.QVG"));
}

TEST_F(OldSavedGames, StreamFormWithTakeBacks) {
  StoredBytes bytes = oldHeader({.version = 5});
  // A count of -1 selects the stream form, in which a letter precedes each record.
  standardStart(bytes, -1, 3);
  packedMove(bytes.u8('M'), "e2", "e4", 10);
  packedMove(bytes.u8('M'), "e7", "e5", 20);
  packedMove(bytes.u8('M'), "g1", "f3", 30);
  // Takes back g1f3, so that the next move starts from the position after e7e5.
  bytes.u8('T').u16(0);
  bytes.u8('?');  // skipped
  packedMove(bytes.u8('M'), "d2", "d4", 5);
  bytes.u8('X');
  packedMove(bytes.u8('M'), "a2", "a3", 5);  // after the end: not read
  tag_GAME* game = load(bytes.bytes());
  ASSERT_NE(game, nullptr) << lastError();
  // The move played after the take-back becomes the main line and g1f3 its alternative. White's
  // clock keeps the time of the move taken back: 10 + 30 = 40, then 40 + 5 = 45.
  EXPECT_EQ(treeText(*game), "e2e4/0/10 e7e5/0/20 d2d4/0/45 ( g1f3/0/40 ) | at 3 d2d4/0/45");
  EXPECT_EQ(game->black.type, kPlayerHuman) << "version 5 keeps no type for Black";
}

TEST_F(OldSavedGames, Version4And5Comments) {
  // Longer than the 8191 characters that are kept of a comment.
  const std::string longComment(9000, 'c');
  StoredBytes bytes = oldHeader({});
  standardStart(bytes, 3, 0, true).terminated("About the game");
  packedMove(bytes, "e2", "e4", 0, true).terminated("Best by test");
  packedMove(bytes, "e7", "e5", 0, true).terminated("Solid {%arrow e7e5} reply");
  packedMove(bytes, "g1", "f3", 0, true).terminated(longComment);
  tag_GAME* game = load(bytes.bytes());
  ASSERT_NE(game, nullptr) << lastError();
  EXPECT_STREQ(game->info.annotations[0], "About the game");
  EXPECT_STREQ(gameMoveGetByIndex(game, 1)->annotations[0], "Best by test");
  const CHESSMOVE* reply = gameMoveGetByIndex(game, 2);
  // A comment with a "{%" command is split: the command goes to text 3 and the rest to text 1,
  // leaving text 0 unset. Both spaces around the command remain, hence the double space.
  EXPECT_EQ(reply->annotations[0], nullptr);
  EXPECT_STREQ(reply->annotations[1], "Solid  reply");
  EXPECT_STREQ(reply->annotations[3], "{%arrow e7e5}");
  const char* cut = gameMoveGetByIndex(game, 3)->annotations[0];
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(std::string(cut), longComment.substr(0, 8191));
}

TEST_F(OldSavedGames, Version6CommentBlocks) {
  StoredBytes bytes = oldHeader({.version = 6});
  standardStart(bytes, 1, 1, true);
  commentBlocks(bytes, "game user", "game analysis", "", "game hidden");
  packedMove(bytes, "e2", "e4", 0, true);
  commentBlocks(bytes, "user", "analysis", "automatic", "hidden");
  tag_GAME* game = load(bytes.bytes());
  ASSERT_NE(game, nullptr) << lastError();
  EXPECT_STREQ(game->info.annotations[0], "game user");
  EXPECT_STREQ(game->info.annotations[2], "game analysis");
  // An empty block gives a null pointer, not an empty text.
  EXPECT_EQ(game->info.annotations[1], nullptr);
  EXPECT_STREQ(game->info.annotations[3], "game hidden");
  EXPECT_EQ(game->flags, 0x100u);
  const CHESSMOVE* move = gameMoveGetByIndex(game, 1);
  EXPECT_STREQ(move->annotations[0], "user");
  // The texts are not kept in the file's order: AUTO, third in the file, is text 1, and ANAL,
  // second in the file, is text 2.
  EXPECT_STREQ(move->annotations[1], "automatic");
  EXPECT_STREQ(move->annotations[2], "analysis");
  EXPECT_STREQ(move->annotations[3], "hidden");

  StoredBytes wrongTag = oldHeader({.version = 6});
  // AUTO stands where ANAL has to come, so the load is refused.
  standardStart(wrongTag, 0, 0, true).chars("USER").u32(0).chars("AUTO").u32(0);
  EXPECT_EQ(load(wrongTag.bytes()), nullptr);
}

TEST_F(OldSavedGames, Version6ClocksByKind) {
  // `time` and `moves` are the numbers of the words expected for each kind, with 0 for none. Kind
  // 5 takes words 5 and 8, so its clock shows 5000 and its moves 8000.
  const struct {
    std::uint32_t kind;
    std::uint32_t time;
    std::uint32_t moves;
  } cases[] = {{0, 2, 1}, {1, 2, 1}, {2, 3, 0}, {3, 2, 0}, {4, 2, 0}, {5, 5, 8},
               {6, 6, 0}, {7, 0, 0}, {8, 0, 0}, {9, 7, 0}, {10, 0, 0}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.kind);
    // Word i holds 1000 i, so the word taken shows in the value.
    OldHeader header{.version = 6};
    // Starts at 1 because word 0 is the kind, set on the next line.
    for (std::uint32_t i = 1; i < 9; ++i) header.whiteClock[i] = header.blackClock[i] = 1000 * i;
    header.whiteClock[0] = header.blackClock[0] = expected.kind;
    StoredBytes bytes = oldHeader(header);
    standardStart(bytes, 0, 0);
    tag_GAME* game = load(bytes.bytes());
    ASSERT_NE(game, nullptr) << lastError();
    for (const tag_PLAYER* player : {&game->white, &game->black}) {
      EXPECT_EQ(player->clockType, expected.kind);
      EXPECT_EQ(player->clockTime, 1000 * expected.time);
      EXPECT_EQ(player->clockMoves, 1000 * expected.moves);
    }
    destroy(game);
  }
}

TEST_F(OldSavedGames, TextsThatFillTheirStoredFieldsAreCutToTheBlocksFields) {
  // These texts fill their fields to the last byte, so no NUL ends them in the file.
  OldHeader header{.version = 6};
  header.date = std::string(20, 'd');
  header.round = std::string(12, 'r');
  header.scoring = std::string(79, 's');
  header.white = std::string(32, 'w');
  header.site = std::string(50, 'p');
  StoredBytes bytes = oldHeader(header);
  standardStart(bytes, 0, 0);
  tag_GAME* game = load(bytes.bytes());
  ASSERT_NE(game, nullptr) << lastError();
  // Date, round and scoring lose their last character, while the 32-byte name and the 50-byte site
  // below survive whole.
  EXPECT_EQ(std::string(game->info.date), std::string(19, 'd'));
  EXPECT_EQ(std::string(game->info.round), std::string(11, 'r'));
  EXPECT_EQ(std::string(game->info.scoring), std::string(78, 's'));
  EXPECT_EQ(std::string(game->white.name), std::string(32, 'w'));
  EXPECT_EQ(std::string(game->info.site), std::string(50, 'p'));
  EXPECT_EQ(game->info.annotator[0], '\0') << "the field after the scoring stays untouched";
}

TEST_F(OldSavedGames, Version7) {
  StoredBytes bytes = version7(initialBoard());
  // Links 3: the record after this one is the alternative d2d4, and the one after that, c7c5,
  // continues this move.
  moveV7(bytes, "e2", "e4", 1500, 3, "king's pawn");
  moveV7(bytes, "d2", "d4", 900, 0);
  moveV7(bytes, "c7", "c5", 2500, 0);
  bytes.u32(4);
  tag_GAME* game = load(bytes.bytes());
  ASSERT_NE(game, nullptr) << lastError();
  EXPECT_STREQ(game->info.title, "Version seven");
  EXPECT_STREQ(game->info.annotations[0], "first");
  EXPECT_EQ(game->info.annotations[1], nullptr);
  EXPECT_STREQ(game->info.annotations[2], "third");
  // This version stores four texts, so the fifth stays unset.
  EXPECT_EQ(game->info.annotations[4], nullptr);
  EXPECT_STREQ(game->white.name, "Deep");
  EXPECT_EQ(game->white.type, 1);
  EXPECT_EQ(game->white.role, 1);
  EXPECT_EQ(game->white.userData, 41u);
  EXPECT_STREQ(game->black.name, "Carla");
  EXPECT_EQ(game->black.userData, 40u);
  EXPECT_EQ(game->white.clockType, 100u);
  // The clock's kind, time and moves are words 0, 7 and 8 of the eleven, here 100, 107 and 108.
  EXPECT_EQ(game->white.clockTime, 107u);
  EXPECT_EQ(game->white.clockMoves, 108u);
  EXPECT_EQ(game->black.clockType, 200u);
  EXPECT_EQ(game->black.clockTime, 207u);
  EXPECT_EQ(game->result, kResultBlackWon);
  EXPECT_EQ(treeText(*game), "e2e4/0/1500{0:king's pawn} ( d2d4/0/900 ) c7c5/0/2500 | at 1 e2e4/0/1500{0:king's pawn}");
  EXPECT_EQ(gameMoveGetByIndex(game, 1)->notation[0], '\0') << "the move's text is made again";

  std::vector<std::uint8_t> badBoard = initialBoard();
  // A white piece of kind 7, which does not exist: the 128-cell board of this version is checked
  // as well.
  badBoard[squareOf("d4")] = 0x17;
  StoredBytes bad = version7(badBoard);
  bad.u32(4);
  EXPECT_EQ(load(bad.bytes()), nullptr);
}

// Version 8: the block and texts of version 9, players of 4,500 bytes.
TEST_F(OldSavedGames, Version8Players) {
  StoredBytes bytes;
  // The block is 788 bytes long, against 784 in version 7, and five texts follow instead of four.
  bytes.field("Eight", 32).u8(26).u8(8).padTo(788);
  for (int i = 0; i < 5; ++i) bytes.textEntry("");
  bytes.u8(8).u32(0x100);
  for (const auto& [role, name] : {std::pair{1, "White eight"}, std::pair{0, "Black eight"}}) {
    const std::size_t start = bytes.size();
    // After the name come type, role and user data, then three clock words at 272 to 280. The last
    // word, at 284, reuses `role`, so White is blindfold and Black is not.
    bytes.field(name, 260).u32(0).u32(role).u32(7).u32(5).u32(60000).u32(10).u32(role);  // ... blindfold at 284
    bytes.padTo(start + 4500);
  }
  // Result, side, board and current index; the 4 is the end mark, which directly follows because
  // there are no moves.
  bytes.u32(0).u8(board88::kWhite).append(initialBoard()).u32(0).u32(4);
  tag_GAME* game = load(bytes.bytes());
  ASSERT_NE(game, nullptr) << lastError();
  EXPECT_STREQ(game->white.name, "White eight");
  EXPECT_EQ(game->white.role, 1);
  EXPECT_EQ(game->white.userData, 7u);
  EXPECT_EQ(game->white.blindfold, 1u);
  EXPECT_EQ(game->white.clockType, 0u) << "the clock words of version 8 are not read";
  EXPECT_STREQ(game->black.name, "Black eight");
  EXPECT_EQ(game->black.blindfold, 0u);
  EXPECT_EQ(gameMoveCount(game), 0);
}

}  // namespace
