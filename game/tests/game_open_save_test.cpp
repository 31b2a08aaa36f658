// File kinds by extension, Mac type and content; listing kinds; the open
// and save commands with the user's answers given by test services; and
// the clipboard texts through the process's own clipboard.
#include "game_open_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CFile.h"
#include "game_clipboard.h"
#include "game_file_kinds.h"
#include "game_files.h"
#include "game_moves.h"
#include "game_test_support.h"
#include "game_text_test_support.h"
#include "pgn_export.h"
#include "pgn_import.h"
#include "position_text.h"
#include "random_pgn_games.h"
#include "saved_game.h"
#include "text_move_list.h"

namespace {

// Checks how game files are recognised, loaded, saved and passed through the clipboard, with
// scripted answers in place of dialogs. AnsweringServices hands out the name, kind and button a
// test has set, and records the questions, messages and list openings that result. OpenSave
// installs it for each test beside a scratch folder, writes raw bytes there, and gives the game
// code backslash names for the same files. Games that are created, loaded or pasted go through
// keep, so no test destroys them by hand.
class AnsweringServices : public gametest::TestServices {
 public:
  bool chooseGameFile(bool, std::string& name, int& kind, int& format) override {
    // An empty chosenName plays a cancelled dialog and leaves the output arguments untouched.
    if (chosenName.empty()) return false;
    name = chosenName;
    kind = chosenKind;
    format = chosenFormat;
    return true;
  }
  int messageBox(const std::string& text, int style) override {
    // Plain notices and real questions are stored apart, since only the latter use the scripted
    // answer.
    if (style == kBoxOk) {
      messages.push_back(text);
      return kAnswerOk;
    }
    questions.push_back(text);
    return answer;
  }
  // Zero means the test has no preference, so the offered side is accepted.
  std::uint8_t askSideToMove(const std::uint8_t*, std::uint8_t offered) override { return sideChosen ? sideChosen : offered; }
  void openPGNGameList(const std::string& name) override { listOpenedOn = name; }

  std::string chosenName;
  int chosenKind = 2, chosenFormat = 0, answer = kAnswerCancel;
  std::uint8_t sideChosen = 0;
  std::vector<std::string> questions, messages;
  std::string listOpenedOn;
};

class OpenSave : public ::testing::Test {
 protected:
  std::string name(const std::string& leaf) { return folder_.gameFolder() + "\\" + leaf; }
  std::string write(const std::string& leaf, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the name is returned. Binary mode keeps line ends and zero bytes exactly as given.
    std::ofstream(folder_.path() / leaf, std::ios::binary) << bytes;
    return name(leaf);
  }
  std::string read(const std::string& leaf) {
    std::ifstream in(folder_.path() / leaf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  tag_GAME* keep(tag_GAME* game) { return games_.keep(game); }

  // Order matters: members are destroyed in reverse, so the games go first, while the services are
  // still installed, and services_ outlives the installer that refers to it.
  AnsweringServices services_;
  ScopedGameServices installed_{services_};
  gametest::ScratchFolder folder_;
  gametext::OwnedGames games_;
};

TEST_F(OpenSave, KindsByExtensionTypeAndContent) {
  const struct {
    const char* leaf;
    std::string bytes;
    int kind;
    int format;
  } cases[] = {
      {"a.QVG", "x", 2, 2},          {"a.qvgame", "x", 2, 2},     {"a.pgn", "x", 4, 4},   {"a.Txt", "rnbqkbnr/pp", 3, 10},
      {"b.txt", "BR  BN", 3, 9},      {"c.txt", "abc", 3, 3},       {"a.QVT", "", 5, 5},     {"a.OBK", "", 11, 11},
      {"a.qvp", "", 7, 7},            {"a.LAY", "", 12, 12},        {"a.bmp", "", 15, 15},   {"a.DBG", "", 14, 14},
      {"a.exe", "", 16, 16},          {"noext", "BR  BN", 0, 0},
  };
  // Kind and format agree except for .txt, where the kind stays 3 and the content picks the
  // format: "rnbqkbnr/pp" gives 10, "BR  BN" gives 9 and "abc" stays at 3. The same "BR  BN" in a
  // file with neither extension nor Mac type gives 0, so content alone is not enough.
  for (const auto& c : cases) {
    const std::string file = write(c.leaf, c.bytes);
    EXPECT_EQ(GetGameFileType(0, file), c.kind) << c.leaf;
    EXPECT_EQ(GetGameFileFormat(0, file), c.format) << c.leaf;
  }
  EXPECT_EQ(GetGameFileType(4, name("a.QVG")), 4);  // a kind given stays
  // Without an extension the Mac type decides; "TEXT" is sniffed.
  const struct {
    const char* leaf;
    std::string bytes;
    int format;
  } typed[] = {{"fen", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 10}, {"board", "BR  --", 9}, {"short", "ab", 3}};
  for (const auto& c : typed) {
    const std::string file = write(c.leaf, c.bytes);
    const CFile host(CString(gameHostPath(file).c_str(), -1, kCFStringEncodingUTF8),
                     kCFURLPOSIXPathStyle);
    // Asserted because without the type these files would be like "noext" above and the checks
    // below would mean nothing.
    ASSERT_EQ(host.SetFileCreatorAndType(macFileType("Cqvx"), macFileType("TEXT")), noErr) << c.leaf;
    EXPECT_EQ(GetGameFileType(0, file), 3) << c.leaf;
    EXPECT_EQ(GetGameFileFormat(0, file), c.format) << c.leaf;
  }
}

TEST_F(OpenSave, ListingKinds) {
  // The listing looks at bytes 32 and 33: 26 followed by 9 lists as 9. With 32 in place of the 26
  // the file lists as 0, although byte 33 and the extension are unchanged.
  std::string saved(34, '\0');
  saved[32] = 26;
  saved[33] = 9;
  write("v9.QVG", saved);
  saved[32] = 32;
  write("wrong.QVG", saved);
  write("games.PGN", "");
  write("book.obk", "");
  write(".hidden.pgn", "");
  write("other.dat", "");
  std::filesystem::create_directory(folder_.path() / "sub");
  const struct {
    std::string path;
    int listing;
  } cases[] = {
      {name("v9.QVG"), 9},      {name("wrong.QVG"), 0},  {name("games.PGN"), 13}, {name("book.obk"), 17},
      {name(".hidden.pgn"), 0}, {name("other.dat"), 1},  {name("missing.pgn"), 0}, {name("sub"), 18},
      {".", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDirFileType(c.path), c.listing) << c.path;
}

TEST_F(OpenSave, LoadSavedGamesPositionTextsAndPGN) {
  tag_GAME* original = keep(gametext::gameFromFen(""));
  ASSERT_TRUE(gametext::play(original, {"e2e4", "e7e5"}));
  // Zero is success here, whereas gameSave returns 1.
  ASSERT_EQ(xSaveGame(name("game.QVG").c_str(), nullptr, original), 0);
  tag_GAME* loaded = keep(gameLoad(name("game.QVG").c_str()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(gameMoveCount(loaded), 2);

  // The "b" and the final 7 must come back as the start side and the first move number.
  write("black.txt", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 7\r\n");
  tag_GAME* fen = keep(gameLoad(name("black.txt").c_str()));
  ASSERT_NE(fen, nullptr);
  EXPECT_EQ(fen->startSide, board88::kBlack);
  EXPECT_EQ(fen->firstMoveNumber, 7u);

  char ascii[kASCIIBoardSize];
  write("board.txt", ASCIIFromBoard(&original->board, ascii));
  // White is to move in the original after two plies, so Black below can only come from this
  // answer.
  services_.sideChosen = board88::kBlack;
  tag_GAME* board = keep(gameLoad(name("board.txt").c_str()));
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->side, board88::kBlack);
  EXPECT_EQ(board->board[board88::squareAt(4, 4)], original->board[board88::squareAt(4, 4)]);

  write("list.pgn", "[Event \"x\"]\n\n1. e4 *\n");
  EXPECT_EQ(gameLoad(name("list.pgn").c_str()), nullptr);  // the game-list window takes it
  EXPECT_EQ(services_.listOpenedOn, name("list.pgn"));
  EXPECT_EQ(gameLoad(nullptr), nullptr);  // the dialog cancelled
}

TEST_F(OpenSave, SaveAsPGNAppendsReplacesOrCancels) {
  tag_GAME* game = keep(gametext::gameFromFen(""));
  ASSERT_TRUE(gametext::play(game, {"d2d4"}));
  const std::string pgn = write("games.pgn", "[Event \"old\"]\n\n1. e4 *\n\n");
  services_.chosenName = pgn;
  services_.chosenKind = 4;
  // The rows build on each other, starting from one game in the file. Yes appends, 1 + 1 = 2;
  // Cancel saves nothing and leaves 2; No replaces the file, leaving 1. Reordering them changes
  // the expected counts.
  const struct {
    int answer;
    int saved;
    int gamesAfter;
  } cases[] = {{kAnswerYes, 1, 2}, {kAnswerCancel, 0, 2}, {kAnswerNo, 1, 1}};
  for (const auto& c : cases) {
    services_.answer = c.answer;
    EXPECT_EQ(gameSave(nullptr, game), c.saved) << c.answer;
    int count = 0;
    // Each preparation is paired with DoneWithPreppedPGNFile before the next row saves to the same
    // file.
    ASSERT_EQ(PrepMultiplePGNFileForImportAllAtOnce(pgn.c_str(), &count), 0);
    EXPECT_EQ(count, c.gamesAfter) << c.answer;
    DoneWithPreppedPGNFile();
  }
  EXPECT_NE(services_.questions[0].find(pgn), std::string::npos);
}

TEST_F(OpenSave, SaveAsSavedGameAndPositionTexts) {
  tag_GAME* game = keep(gametext::gameFromFen(""));
  ASSERT_TRUE(gametext::play(game, {"e2e4"}));
  // chosenName is still empty, so a dialog would have been cancelled; the save succeeds on the
  // given name alone.
  EXPECT_EQ(gameSave(name("direct.QVG").c_str(), game), 1);
  EXPECT_EQ(GetDirFileType(name("direct.QVG")), 9);
  services_.chosenName = name("pos.fen");
  services_.chosenKind = 10;
  EXPECT_EQ(gameSave(nullptr, game), 1);
  // The current position is written, not the start: after e2e4 Black is to move and e3 is the en
  // passant square. No line end follows.
  EXPECT_EQ(read("pos.fen"), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  // The folder does not exist, so the export cannot create its file. The error text starts with
  // its number and a space, hence the four characters compared.
  services_.chosenName = name("missing\\folder\\x.pgn");
  services_.chosenKind = 4;
  EXPECT_EQ(gameSave(nullptr, game), 0);  // a PGN export error is reported
  ASSERT_FALSE(services_.errors.empty());
  EXPECT_EQ(services_.errors.back().substr(0, 4), "303 ");
  // A kind the save does not write in is a failure, not a success.
  services_.chosenName = name("moves.txt");
  // Kind 3 is what a plain .txt file is recognised as, so it is valid for loading yet refused here
  // with error 305.
  services_.chosenKind = 3;
  EXPECT_EQ(gameSave(nullptr, game), 0);
  EXPECT_EQ(services_.errors.back().substr(0, 4), "305 ");
}

TEST_F(OpenSave, DefaultSaveName) {
  tag_GAME* game = keep(gametext::gameFromFen(""));
  // Longer than the name may be: of the 40 letters, 31 reach the proposed file name.
  const std::string white(40, 'W');
  gametext::setTags(game, {"Event", "Paris", "3-5-2006", "1", white.c_str(), "Black"});
  const std::string expected = std::string(31, 'W') + " vs. Black , Paris";
  EXPECT_EQ(gameDefaultSaveName(game).substr(0, expected.size()), expected);
  EXPECT_GT(gameDefaultSaveName(game).size(), expected.size());  // and the date
  // The name proposed for the file holds no folder separator, whatever
  // the date's form or the players' names, and a game saved under it lands
  // in the chosen folder.
  gametext::setTags(game, {"Event", "", "12-17-2026", "1", "Ana/Bea", "C:\\D"});
  const std::string proposed = gameDefaultSaveName(game);
  EXPECT_EQ(proposed.find_first_of("/\\:"), std::string::npos) << proposed;
  services_.chosenName = name(proposed);
  EXPECT_EQ(gameSave(nullptr, game), 1);
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / proposed)) << proposed;
}

TEST_F(OpenSave, ClipboardCopiesAndPastes) {
  tag_GAME* game = keep(gametext::gameFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  ASSERT_TRUE(gametext::play(game, {"e7e5"}));
  // The clipboard is shared by the whole process, so each paste must directly follow the copy it
  // checks.
  ASSERT_EQ(ClipBCopyForsythe(game), 1);
  tag_GAME* pasted = keep(ClipBPasteForsythe());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->startSide, board88::kWhite);
  EXPECT_EQ(pasted->firstMoveNumber, 2u);  // after Black's first move

  // Unlike the Forsythe text, which holds only the position reached, PGN keeps the start position
  // and the moves: Black still starts and one move is counted.
  ASSERT_EQ(ClipBCopyPGN(game), 1);
  tag_GAME* pgn = keep(ClipBPastePGN());
  ASSERT_NE(pgn, nullptr);
  EXPECT_EQ(gameMoveCount(pgn), 1);
  EXPECT_EQ(pgn->startSide, board88::kBlack);

  ASSERT_EQ(ClipBCopyASCIIBoard(&game->board), 1);
  EXPECT_EQ(ClipBPastePGN(), nullptr);  // a board is no PGN
  EXPECT_EQ(ClipBCopyDiagram(&game->board), 1);
  EXPECT_EQ(ClipBCopyMoveList(game, 0, 1), 1);

  tag_GAME* longGame = keep(gametext::gameFromFen(""));
  randompgn::Random random(7);
  randompgn::playRandomMoves(longGame, random, 200);
  // Moves are numbered from 1, so the loop includes the count itself. With 400 characters of
  // comment on each, the copy is refused with 0 and a notice, string 10113.
  for (int i = 1; i <= gameMoveCount(longGame); ++i)
    MVaddAnno(gameMoveGetByIndex(longGame, i), std::string(400, 'c').c_str(), 0);
  EXPECT_EQ(ClipBCopyMoveList(longGame, 0, 1), 0);
  ASSERT_FALSE(services_.messages.empty());
  EXPECT_EQ(services_.messages.back(), gameServices().stringResource(10113));
}

}  // namespace
