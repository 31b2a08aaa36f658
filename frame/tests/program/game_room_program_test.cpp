// The game room in the built program, driven through the X server as a
// user drives it: the room shows the board, the notation window and its
// tiles; the user plays White against "Quorvin" by dragging pieces (each
// move chosen by chess.js among the legal ones), the engine answers, and
// the notation window's list grows. Screenshots go to
// $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "running_program.h"
#include "shown_board.h"
#include "x_display.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using programtest::ShownBoard;
namespace fs = std::filesystem;

// White's moves the game plays.
constexpr int kWhiteMoves = 6;
// The lobby's "Salle de jeu" button.
constexpr int kGameRoomButtonX = 377, kGameRoomButtonY = 543;
// The menu bar's "Fichier" title and its third item, "Enregistrer la partie".
constexpr int kMenuBarY = 10, kFileMenuX = 102, kSaveItemY = 73;

// chess.js in a node process of its own (chessjs_player.mjs), asked line by
// line.
class ChessJs {
 public:
  explicit ChessJs(unsigned seed) {
    const std::string work = Run("bash '" + std::string(CHESSJS_SOURCES) + "/chessjs_work.sh' '" + CHESSJS_FOLDER +
                                 "' whole_game");
    if (work.empty()) return;
    fs::copy_file(CHESSJS_PLAYER_SCRIPT, fs::path(work) / "chessjs_player.mjs", fs::copy_options::overwrite_existing);
    int toNode[2], fromNode[2];
    if (pipe(toNode) != 0 || pipe(fromNode) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toNode[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromNode[1], 1);
    posix_spawn_file_actions_addclose(&actions, toNode[1]);
    posix_spawn_file_actions_addclose(&actions, fromNode[0]);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    const std::string seedText = std::to_string(seed);
    char* argv[] = {const_cast<char*>("node"), const_cast<char*>("chessjs_player.mjs"), const_cast<char*>(seedText.c_str()),
                    nullptr};
    if (posix_spawnp(&process_, "node", &actions, nullptr, argv, environ) != 0) process_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toNode[0]);
    close(fromNode[1]);
    in_ = fdopen(toNode[1], "w");
    out_ = fdopen(fromNode[0], "r");
  }
  ~ChessJs() {
    if (in_ != nullptr) fclose(in_);
    if (out_ != nullptr) fclose(out_);
    if (process_ > 0) waitpid(process_, nullptr, 0);
  }
  bool Ready() const { return process_ > 0 && in_ != nullptr && out_ != nullptr; }
  std::string Ask(const std::string& line) {
    std::fprintf(in_, "%s\n", line.c_str());
    std::fflush(in_);
    return ReadLine();
  }
  // Every legal move with the board after it.
  std::vector<std::pair<std::string, std::string>> Moves() {
    std::fprintf(in_, "moves\n");
    std::fflush(in_);
    std::vector<std::pair<std::string, std::string>> moves;
    for (std::string line = ReadLine(); line != "end" && !line.empty(); line = ReadLine()) {
      const std::size_t last = line.rfind(' ');
      moves.emplace_back(line.substr(0, last), line.substr(last + 1));
    }
    return moves;
  }

 private:
  static std::string Run(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
      pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  std::string ReadLine() {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, out_) == nullptr) return {};
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }
  pid_t process_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

class GameRoomProgramTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display"; }

  std::unique_ptr<programtest::RunningProgram> Start() {
    // A user made as the program makes one, then logged in at the start.
    fs::create_directories(programtest::UsersFolder(home_.Root()));
    const std::string make = std::string(QUORVIN_FRAME_TOOL) + " user new Testeur --base '" +
                             programtest::UsersFolder(home_.Root()).parent_path().string() + "' > /dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
    // Fischer 2 minutes + 1 second a move for both players.
    const fs::path ini = programtest::UsersFolder(home_.Root()) / "Testeur" / "Testeur.ini";
    std::stringstream text;
    text << std::ifstream(ini).rdbuf();
    std::string settings = text.str();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"white_player=0 900000 0 3 0", "white_player=0 120000 1000 5 0"},
                                   {"black_player=1 900000 0 3 0", "black_player=1 120000 1000 5 0"}}) {
      const std::size_t at = settings.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) settings.replace(at, from.size(), to);
    }
    std::ofstream(ini) << settings;
    programtest::LogInAtStart(home_.Root());
    // The game room in a large window: the board on the left, the move list
    // and the captured pieces on the right, the shortcut tiles below.
    std::ofstream(programtest::UsersFolder(home_.Root()) / "Testeur" / "Testeur.lay", std::ios::app)
        << "\n[gameroom]\nApplication=240 234 1040 834 1\nNavigation=0 0 0 0 0\nNotation=1045 120 1275 700 1\n"
        << "PiecesPrises=1045 710 1275 830 1\nRaccourcis=240 850 1040 930 1\n";
    auto program = std::make_unique<programtest::RunningProgram>(home_);
    EXPECT_TRUE(program->Start(QUORVIN_APP_PROGRAM));
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 120s));
    return program;
  }
  void Shot(const std::string& name) {
    const char* folder = std::getenv("QUORVIN_SCREENSHOTS");
    if (folder != nullptr)
      screen_.Display().SavePng((fs::path(folder) / (name + ".png")).string(), 0, 0, screen_.Width(), screen_.Height());
  }
  void EndFromOutside(programtest::RunningProgram& program) {
    kill(program.Process(), SIGTERM);
    EXPECT_EQ(program.WaitForExit(120s), 0);
  }

  // Drags a piece as a user does: press, a few moves, release.
  void Drag(const ShownBoard& board, const std::string& from, const std::string& to) {
    const auto [x0, y0] = board.Centre(from);
    const auto [x1, y1] = board.Centre(to);
    xtest::XDisplay& display = screen_.Display();
    display.MoveTo(x0, y0);
    std::this_thread::sleep_for(100ms);
    display.Button(true);
    for (int step = 1; step <= 6; ++step) {
      display.MoveTo(x0 + (x1 - x0) * step / 6, y0 + (y1 - y0) * step / 6);
      std::this_thread::sleep_for(40ms);
    }
    display.Button(false);
    display.Sync();
  }

  // The lobby's game-room button pressed; whether the room's board shows.
  bool EnterTheGameRoom(ShownBoard& board) {
    std::this_thread::sleep_for(2s);
    screen_.Display().Click(kGameRoomButtonX, kGameRoomButtonY);
    const bool shown = programtest::WaitUntil(
        [&] { return board.Find(screen_.Display(), screen_.Width(), screen_.Height()); }, 60s);
    EXPECT_TRUE(shown) << "the board shows";
    std::this_thread::sleep_for(2s);
    return shown;
  }

  // Plays up to whiteMoves of White's moves (chess.js's picks, dragged)
  // and reads each engine reply off the board; the plies played.
  int PlayWhite(ChessJs& referee, const ShownBoard& board, int whiteMoves, std::vector<long long>& replies) {
    int plies = 0;
    for (int turn = 0; turn < whiteMoves && referee.Ask("state") == "playing"; ++turn) {
      std::string pick = referee.Ask("pick");
      // Promotions ask their piece in a dialog: these moves avoid them.
      for (int again = 0; again < 20 && pick.substr(pick.size() - 1) != "-"; ++again) pick = referee.Ask("pick");
      std::istringstream words(pick);
      std::string from, to, promotion;
      words >> from >> to >> promotion;
      Drag(board, from, to);
      EXPECT_EQ(referee.Ask("move " + pick), "ok") << pick;
      ++plies;
      const std::string mine = referee.Ask("board");
      if (!programtest::WaitUntil([&] { return board.Read(screen_.Display()) == mine; }, 30s)) {
        ADD_FAILURE() << "the board shows " << pick;
        return plies;
      }
      if (referee.Ask("state") != "playing") break;
      // The engine's answer: the board changes and settles; exactly one
      // legal move leads to what it shows.
      const auto asked = std::chrono::steady_clock::now();
      std::string shown;
      if (!programtest::WaitUntil([&] { return (shown = board.Read(screen_.Display())) != mine; }, 120s)) {
        Shot("game_room_no_answer");
        ADD_FAILURE() << "the engine answers " << pick;
        return plies;
      }
      replies.push_back(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
      // The piece may still be on its way: read until one legal move
      // matches what the board shows.
      const auto legal = referee.Moves();
      std::vector<std::string> matches;
      const auto readsOneMove = [&] {
        std::this_thread::sleep_for(300ms);
        shown = board.Read(screen_.Display());
        matches.clear();
        for (const auto& [move, after] : legal)
          if (after == shown && (matches.empty() || move.back() == 'q')) matches.assign(1, move);
        return matches.size() == 1u;
      };
      bool matched = programtest::WaitUntil(readsOneMove, 15s);
      if (!matched) {
        // A move that ends the game brings up the verdict's message box,
        // which may cover a corner of the board: the user closes it.
        Shot("game_room_verdict");
        screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
        matched = programtest::WaitUntil(readsOneMove, 30s);
      }
      if (!matched) {
        Shot("game_room_unread_answer");
        ADD_FAILURE() << "one legal move shows as " << shown << " after " << referee.Ask("pgn");
        return plies;
      }
      EXPECT_EQ(referee.Ask("move " + matches.front()), "ok");
      ++plies;
    }
    return plies;
  }

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  programtest::ProgramHome home_;
};

// The notation window's move list on the screen: the pure-white rectangle
// right of the board, and the number of text lines it shows.
struct ShownList {
  int left = 0, top = -1, right = -1, bottom = -1, lines = -1;
};

ShownList FindList(xtest::XDisplay& display, int fromX, int width, int height) {
  const std::vector<std::uint32_t> pixels = display.ShownPixels(fromX, 0, width - fromX, height);
  const int w = width - fromX;
  ShownList list;
  list.left = w;
  for (int y = 0; y < height; ++y) {
    int run = 0, best = 0, bestEnd = 0;
    for (int x = 0; x < w; ++x) {
      run = (pixels[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF) == 0xFFFFFF ? run + 1 : 0;
      if (run > best) best = run, bestEnd = x;
    }
    if (best >= 150) {
      if (list.top < 0) list.top = y;
      list.bottom = y;
      list.left = std::min(list.left, bestEnd - best + 1);
      list.right = std::max(list.right, bestEnd);
    }
  }
  if (list.top < 0) return list;
  // Text rows: rows of the list with dark pixels, in runs.
  list.lines = 0;
  bool inLine = false;
  for (int y = list.top; y <= list.bottom; ++y) {
    bool dark = false;
    for (int x = list.left; x <= list.right; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * w + x)];
      dark = dark || std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 110;
    }
    if (dark && !inLine) ++list.lines;
    inLine = dark;
  }
  list.left += fromX;
  list.right += fromX;
  return list;
}

TEST_F(GameRoomProgramTest, WhitePlaysTheEngineAndTheMoveListGrows) {
  ChessJs referee(115);
  ASSERT_TRUE(referee.Ready()) << "chess.js runs in node";
  auto program = Start();
  ShownBoard board;
  ASSERT_TRUE(EnterTheGameRoom(board));
  Shot("game_room_start");
  ASSERT_EQ(board.Read(screen_.Display()), referee.Ask("board"));
  std::vector<long long> replies;
  const int plies = PlayWhite(referee, board, kWhiteMoves, replies);
  ASSERT_FALSE(HasFailure());
  std::this_thread::sleep_for(1500ms);
  Shot("game_room_after_moves");
  std::sort(replies.begin(), replies.end());
  if (!replies.empty()) std::printf("engine replies seen after (median) %lld ms\n", replies[replies.size() / 2]);
  const int right = board.Centre("h1").first + 60;
  const ShownList list = FindList(screen_.Display(), right, screen_.Width(), screen_.Height());
  EXPECT_EQ(list.lines, (plies + 1) / 2) << "the move list shows a line a move pair: " << referee.Ask("pgn");
  // The replay buttons stand right above the list: the first goes to the
  // start of the game, the last back to its end.
  const std::string final = referee.Ask("board");
  const std::string start = "bbbbbbbbbbbbbbbb................................wwwwwwwwwwwwwwww";
  screen_.Display().Click(list.left + 12, list.top - 14);
  EXPECT_TRUE(programtest::WaitUntil([&] { return board.Read(screen_.Display()) == start; }, 30s)) << "to the start";
  Shot("game_room_replayed_to_start");
  screen_.Display().Click(list.right - 12, list.top - 14);
  EXPECT_TRUE(programtest::WaitUntil([&] { return board.Read(screen_.Display()) == final; }, 30s)) << "to the end";
  EndFromOutside(*program);
}


// Runs a command; its standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
  }
  return text;
}

// The moves of a PGN file as pgn-extract reads them, in SAN on one line:
// move numbers and the result left out.
std::string MovesByPgnExtract(const fs::path& pgn) {
  std::istringstream words(Output(std::string(PGN_EXTRACT) + " -s --notags -C -N -V -w 100000 '" + pgn.string() + "'"));
  std::string moves, word;
  while (words >> word) {
    if (std::isdigit(static_cast<unsigned char>(word.front())) || word == "*") continue;
    moves += (moves.empty() ? "" : " ") + word;
  }
  return moves;
}

// The name the user gives the saved game.
constexpr const char* kSavedName = "partiefinie";

// The files the save made: those under the folder named as the user named
// the game.
std::vector<fs::path> SavedGames(const fs::path& root) {
  std::vector<fs::path> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The file being written has a temporary name until it is whole.
    const bool partial = name.size() > 7 && name.substr(name.size() - 7) == ".saving";
    if (it->is_regular_file(error) && name.rfind(kSavedName, 0) == 0 && !partial) found.push_back(it->path());
  }
  return found;
}

TEST_F(GameRoomProgramTest, AWholeGameIsPlayedToItsEndSavedAndReadBack) {
  ChessJs referee(1151);
  ASSERT_TRUE(referee.Ready()) << "chess.js runs in node";
  auto program = Start();
  ShownBoard board;
  ASSERT_TRUE(EnterTheGameRoom(board));
  std::vector<long long> replies;
  PlayWhite(referee, board, 500, replies);
  ASSERT_FALSE(HasFailure());
  const std::string verdict = referee.Ask("state");
  EXPECT_EQ(verdict.rfind("over", 0), 0u) << "the game ends: " << referee.Ask("pgn");
  std::sort(replies.begin(), replies.end());
  if (!replies.empty()) std::printf("engine replies seen after (median) %lld ms\n", replies[replies.size() / 2]);
  std::this_thread::sleep_for(3s);
  Shot("whole_game_over");
  // The save command asks the file in the chooser, in the user's folder:
  // the user types a name over the proposed one.
  screen_.Display().Click(kFileMenuX, kMenuBarY);
  std::this_thread::sleep_for(1500ms);
  Shot("whole_game_file_menu");
  screen_.Display().Click(kFileMenuX + 30, kSaveItemY);
  std::this_thread::sleep_for(4s);
  for (const char letter : std::string(kSavedName)) screen_.Display().TypeLetter(letter);
  std::this_thread::sleep_for(500ms);
  Shot("whole_game_save_chooser");
  screen_.Display().Key("Return");
  std::vector<fs::path> saved;
  EXPECT_TRUE(programtest::WaitUntil([&] { return !(saved = SavedGames(home_.Root())).empty(); }, 60s))
      << "the game is saved";
  std::this_thread::sleep_for(2s);
  Shot("whole_game_saved");
  EndFromOutside(*program);
  ASSERT_EQ(saved.size(), 1u);
  // The converter knows a saved game by its extension.
  const fs::path game = home_.Root() / "whole_game.qvg";
  fs::copy_file(saved.front(), game, fs::copy_options::overwrite_existing);
  const fs::path pgn = home_.Root() / "whole_game.pgn";
  const std::string convert = std::string(QUORVIN_GAME_TOOL) + " convert '" + game.string() + "' '" + pgn.string() + "'";
  ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
  EXPECT_EQ(MovesByPgnExtract(pgn), referee.Ask("pgn")) << "the saved game holds the moves played";
}

}  // namespace
