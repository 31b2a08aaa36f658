// Storing games: from the game model and the game buffer, PGN import with
// its progress, errors and reports, shared texts, set-up positions, results,
// and a store that cannot complete.
#include <cstring>

#include "game_test_support.h"
#include "value_index.h"

using dbtest::fileBytes;

namespace {
// The tests lean on the base fixture for an open, empty base in a scratch folder. Those that
// compare two ways of storing close it, empty the folder and lay a new base down in the middle of
// the test.
class GameWritingTest : public dbtest::OpenBase {};

// The games differ in their Round tag alone, so every other tag value gives the store a chance to
// reuse what it already holds.
std::string threeGames() {
  std::string text;
  for (int round = 1; round <= 3; ++round)
    text += "[Event \"Open\"]\n[Site \"Paris\"]\n[White \"Anne\"]\n[Black \"Bruno\"]\n[Round \"" +
            std::to_string(round) + "\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. c4 1-0\n\n";
  return text;
}

// The callbacks append here without a bounds check, so a test sets callCount back to 0 before each
// import and stays within eight calls per import.
long progressCalls[8];
int callCount = 0;
// Returns 1 after the first game and 0 after the second; the 0 asks the import to stop.
int stopAfterTwo(long done, long) {
  progressCalls[callCount++] = done;
  return done < 2;
}
int keepGoing(long done, long) {
  progressCalls[callCount++] = done;
  return 1;
}
}  // namespace

TEST_F(GameWritingTest, ImportCallsProgressPerGameAndStopsWhenAsked) {
  const std::string pgn = writePgn("three.pgn", threeGames());
  callCount = 0;
  ASSERT_EQ(PgnImport(pgn.c_str(), 0, nullptr, keepGoing, 0), 0);
  EXPECT_EQ(callCount, 3);
  EXPECT_EQ(progressCalls[0], 1);
  EXPECT_EQ(progressCalls[2], 3);
  EXPECT_EQ(baseHeader().gameCount, 3u);
  // Still 1 after three stored games, so this field works as a mark and not as a count.
  EXPECT_EQ(baseHeader().storedSinceIndex, 1u);
  callCount = 0;
  // A stop asked for by the callback is no error: the import returns 0 and keeps the game it had
  // just reported, giving 3 + 2 = 5 games.
  ASSERT_EQ(PgnImport(pgn.c_str(), 0, nullptr, stopAfterTwo, 0), 0);
  EXPECT_EQ(callCount, 2);
  EXPECT_EQ(baseHeader().gameCount, 5u);
}

TEST_F(GameWritingTest, SharedTextsAreStoredOnce) {
  ASSERT_EQ(PgnImport(writePgn("three.pgn", threeGames()).c_str(), 0, nullptr, nullptr, 0), 0);
  EXPECT_EQ(fileSize(".dbt"), 64u);
  EXPECT_EQ(fileSize(".dbl"), 128u);
  // Anne and Bruno take one 48-byte record each although three games name them, while the three
  // different rounds below need three records.
  EXPECT_EQ(fileSize(".dbj"), 2 * 48u);
  EXPECT_EQ(fileSize(".dbr"), 3 * 12u);
  // Moves are not shared: three games of three plies at two bytes a ply make 18 bytes.
  EXPECT_EQ(fileSize(".dbm"), 3 * 3 * 2u);
}

TEST_F(GameWritingTest, ASingleBadGameIsReportedWithItsLineAndNotStored) {
  // After 1. e4 the king can step to e2 but not to e3, so the second White move matches nothing.
  // It stands on the third line of the file, behind the tag and the blank line.
  const std::string pgn = writePgn("bad.pgn", "[Event \"x\"]\n\n1. e4 e5 2. Ke3 *\n");
  ASSERT_EQ(PgnImport(pgn.c_str(), 0, nullptr, nullptr, 0), 0);
  EXPECT_EQ(baseHeader().gameCount, 0u);
  // The mark is set even though the import stored no game.
  EXPECT_EQ(baseHeader().storedSinceIndex, 1u);
  ASSERT_EQ(dbtest::recordedMessages().size(), 1u);
  EXPECT_EQ(dbtest::recordedMessages()[0].stringId, kPGNErrorMessageBase + kPGNErrorNoSuchMove);
  EXPECT_NE(dbtest::recordedMessages()[0].details.find("Line #:3 Char #:"), std::string::npos)
      << dbtest::recordedMessages()[0].details;
}

TEST_F(GameWritingTest, BadGamesAmongOthersAreCountedByIndex) {
  std::string text = threeGames();
  // Searching from offset 10 passes over the tag at the start of the text and finds the second
  // game's, so the bad game becomes index 1 of the import and game 2 of the base.
  text.insert(text.find("[Event", 10), "[Event \"bad\"]\n\n1. e4 e5 2. Ke3 Nc6 *\n\n");
  std::string longGame = "[Event \"long\"]\n\n";
  // Each line brings both knights home again, so every move stays legal and it is the length alone
  // that cuts the game.
  for (int i = 0; i < 130; ++i) longGame += "Nf3 Nf6 Ng1 Ng8\n";  // 520 plies
  text += longGame + "*\n";
  ASSERT_EQ(PgnImport(writePgn("mixed.pgn", text).c_str(), 0, nullptr, nullptr, 0), 0);
  const PgnImportReport& report = lastPgnImportReport();
  EXPECT_EQ(report.games, 5);
  EXPECT_EQ(report.stored, 5);
  ASSERT_EQ(report.partial.size(), 1u);
  // The report counts from 0 and ReadGame from 1: index 1 here is ReadGame(2) below, and the cut
  // game's index 4 is ReadGame(5).
  EXPECT_EQ(report.partial[0].index, 1);
  ASSERT_EQ(report.cut.size(), 1u);
  EXPECT_EQ(report.cut[0], 4);
  ReadGame(2);
  // Only e4 and e5 remain; the Nc6 behind the unreadable king move is dropped with it.
  EXPECT_EQ(dbEngine().gameBuffer->plyCount, 2) << "stored as far as it read";
  ReadGame(5);
  EXPECT_EQ(dbEngine().gameBuffer->plyCount, kMaxGamePlies);
  ASSERT_EQ(dbtest::recordedMessages().size(), 1u) << dbtest::recordedMessages()[1].details;
}

TEST_F(GameWritingTest, ASetUpGameWithBlackToMoveKeepsItsPosition) {
  store("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 20\"]\n[Result \"1/2-1/2\"]\n\n20... Kd7 21. e4 1/2-1/2\n");
  ReadGame(1);
  const sGameHeader& header = *dbEngine().gameHeader;
  EXPECT_EQ(header.whiteToMove, 0u);
  EXPECT_EQ(header.hasStartPosition, 1u);
  // Position records are 70 bytes long and the new base already holds one, so this game's record
  // starts at 70 and the file grows to 140 bytes.
  EXPECT_EQ(header.positionOffset, 70u) << "after the initial record of a new base";
  EXPECT_EQ(header.result, 0u) << "a draw is result index 0";
  const std::vector<unsigned char> positions = fileBytes(file(".dbp"));
  ASSERT_EQ(positions.size(), 140u);
  int pieces = 0;
  for (int square = 0; square < 64; ++square) pieces += positions[70 + square] != 0;
  EXPECT_EQ(pieces, 3);
  // Squares count from a1 = 0 along the ranks, so 4 is e1; the side to move is the byte right
  // after the 64 squares.
  EXPECT_EQ(positions[70 + 4], dbpiece::kKing + dbpiece::kWhite);
  EXPECT_EQ(positions[70 + 64], 0) << "Black to move";
}

TEST_F(GameWritingTest, WriteGameAndSaveGameWriteTheSameFiles) {
  const std::string pgn = "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n";
  store(pgn);
  std::vector<std::vector<unsigned char>> saved;
  // Both loops step through the same order of extensions, with the index into saved following
  // along. ".dbg" stands last here, so leaving it out of the second loop shifts no other file.
  for (const char* extension : {".dbh", ".dbm", ".dbj", ".dbt", ".dki", ".dbg"}) saved.push_back(fileBytes(file(extension)));
  closeBase();
  // The second store needs a new base, because leftover records would change offsets and shared
  // values and the bytes could not match.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  layDown();
  ASSERT_TRUE(openBase());
  dbtest::Game game = dbtest::gameFromPgn(pgn);
  // Reading fills the engine's game buffer, which is what WriteGame then stores. The two report
  // success differently: 0 from the reader, 1 from WriteGame.
  ASSERT_EQ(MemReadPgnGame(game.get(), 0, nullptr, 1), 0);
  ASSERT_EQ(WriteGame(0, 0, nullptr), 1);
  std::size_t i = 0;
  for (const char* extension : {".dbh", ".dbm", ".dbj", ".dbt", ".dki"})
    EXPECT_EQ(fileBytes(file(extension)), saved[i++]) << extension;
  EXPECT_EQ(baseHeader().gameCount, 1u);
  EXPECT_EQ(baseHeader().storedSinceIndex, 1u) << "WriteGame marks the indexes stale";
}

TEST_F(GameWritingTest, AStoreThatCannotCompleteLeavesTheGamesAsTheyWere) {
  store("[Result \"1-0\"]\n\n1. e4 1-0\n");
  const std::vector<unsigned char> headers = fileBytes(file(".dbh"));
  // With one of its files gone the store has to fail part of the way; the unchanged count and
  // header bytes show that nothing of the new game became visible.
  std::filesystem::remove(file(".dbn"));
  EXPECT_EQ(SaveGameDB(dbtest::gameFromPgn("[Result \"0-1\"]\n\n1. d4 0-1\n").get()), 0);
  EXPECT_EQ(baseHeader().gameCount, 1u);
  EXPECT_EQ(fileBytes(file(".dbh")), headers);
  closeBase();
  EXPECT_EQ(WriteGame(0, 0, nullptr), 0) << "no base open";
}

TEST_F(GameWritingTest, IndexedAndSearchedValueStoresWriteTheSameFiles) {
  std::string text = threeGames();
  // The remainders by 4, 5, 3 and 2 repeat values in changing combinations, and the P names serve
  // as White and as Black, so a lookup has to find values stored several games earlier.
  for (int i = 0; i < 12; ++i)
    text += "[Event \"E" + std::to_string(i % 4) + "\"]\n[White \"P" + std::to_string(i % 5) + "\"]\n[Black \"P" +
            std::to_string(i % 3) + "\"]\n[WhiteElo \"2" + std::to_string(i % 2) + "00\"]\n[Result \"*\"]\n\n1. e4 *\n\n";
  const std::string pgn = writePgn("many.pgn", text);
  ASSERT_EQ(PgnImport(pgn.c_str(), 0, nullptr, nullptr, 0), 0);
  std::vector<std::vector<unsigned char>> indexed;
  const char* files[] = {".dbh", ".dbt", ".dbj", ".dbo", ".dbc", ".dbe", ".dbn", ".dki"};
  for (const char* extension : files) indexed.push_back(fileBytes(file(extension)));
  closeBase();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  layDown();
  ASSERT_TRUE(openBase());
  // Both shortcuts are switched off for this import alone and on again before the comparison,
  // since the settings outlive the call.
  setValueIndexing(false);
  keyTreeSetCaching(false);
  ASSERT_EQ(PgnImport(writePgn("many.pgn", text).c_str(), 0, nullptr, nullptr, 0), 0);
  setValueIndexing(true);
  keyTreeSetCaching(true);
  std::size_t i = 0;
  for (const char* extension : files) EXPECT_EQ(fileBytes(file(extension)), indexed[i++]) << extension;
  // Fifteen games name thirty players, but just seven are different (Anne, Bruno and P0 to P4), so
  // the file stays far below thirty records.
  EXPECT_LT(fileSize(".dbj"), 2 * 15 * 48u) << "players are shared";
}

TEST_F(GameWritingTest, LeftoversOfAnInterruptedStoreAreNotGames) {
  // A header takes 80 bytes, so 120 bytes are one whole header and half of another, and the moves
  // file gets six bytes that belong to no game.
  store("[White \"First\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n");
  // A store that stopped after its moves and part of its header.
  std::filesystem::resize_file(file(".dbh"), 80 + 40);
  std::FILE* moves = std::fopen(file(".dbm").c_str(), "ab");
  std::fputs("orphan", moves);
  std::fclose(moves);
  // The count is taken after a reopen, where opening has to make out of the files as they lie that
  // one complete game is there.
  closeBase();
  ASSERT_TRUE(openBase());
  EXPECT_EQ(baseHeader().gameCount, 1u);
  store("[White \"Second\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n");
  EXPECT_EQ(baseHeader().gameCount, 2u);
  EXPECT_EQ(fileSize(".dbh"), 160u) << "the torn header is overwritten";
  ReadGame(2);
  EXPECT_STREQ(dbEngine().gameBuffer->whiteName, "Second");
  EXPECT_EQ(dbEngine().gameBuffer->plyCount, 2);
  // Square 51 is d7 and 35 is d5. Reading this move back shows that the second game's offset leads
  // past the orphaned bytes to its own moves.
  EXPECT_EQ(dbEngine().gameBuffer->moves[1], makeMove(51, 35));
  ReadGame(1);
  EXPECT_STREQ(dbEngine().gameBuffer->whiteName, "First");
}
