// The game room in the built program, driven through the X server as a
// user drives it: the room shows the board, the notation window and its
// tiles; the user plays White against "Quorvin" by dragging pieces (each
// move chosen by chess.js among the legal ones), the engine answers, and
// the notation window's list grows; the typed code "gothic" turns the
// room's board into the 3D board, on which a move is dragged. Screenshots
// go to $QUORVIN_SCREENSHOTS when set.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
// The start position as ShownBoard reads it.
constexpr const char* kStartBoard = "bbbbbbbbbbbbbbbb................................wwwwwwwwwwwwwwww";
// The lobby's "Salle de jeu" button.
constexpr int kGameRoomButtonX = 377, kGameRoomButtonY = 543;
// The menu bar's "Fichier" title, its second item "Ouvrir une partie..."
// and its third, "Enregistrer la partie".
constexpr int kMenuBarY = 10, kFileMenuX = 102, kOpenItemY = 55, kSaveItemY = 73;
// The promotion dialog's buttons wear this face colour around their piece.
constexpr int kPromotionFaceR = 107, kPromotionFaceG = 162, kPromotionFaceB = 189;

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

// The board's place in the game room as a new user's layout holds it
// (the default layout of an 800 x 600 desktop), as layout lines.
std::string DefaultBoardPlace() {
  const fs::path file = fs::path(QUORVIN_LAYOUTS_FOLDER) / "Default(800x600).LAY";
  std::ifstream layout(file);
  std::string line, lines;
  bool inRoom = false;
  while (std::getline(layout, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') inRoom = line == "[gameroom]";
    if (inRoom && line.rfind("board_offset_", 0) == 0) lines += line + "\n";
  }
  EXPECT_FALSE(lines.empty()) << file;
  return lines;
}

class GameRoomProgramTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display"; }

  // `prepare` runs once the user exists, before the program starts.
  std::unique_ptr<programtest::RunningProgram> Start(const std::function<void()>& prepare = {},
                                                     bool navigationShown = false) {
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
    if (prepare) prepare();
    programtest::LogInAtStart(home_.Root());
    // The game room in a large window: the board on the left, the move list
    // and the captured pieces on the right, the shortcut tiles below.
    std::ofstream(programtest::UsersFolder(home_.Root()) / "Testeur" / "Testeur.lay", std::ios::app)
        << "\n[gameroom]\nApplication=240 234 1040 834 1\nNavigation=0 0 0 0 " << (navigationShown ? 1 : 0)
        << "\nNotation=1045 120 1275 700 1\n" << (navigationShown ? DefaultBoardPlace() : "")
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
    if (!shown) Shot("game_room_no_board");
    EXPECT_TRUE(shown) << "the board shows";
    std::this_thread::sleep_for(2s);
    return shown;
  }

  // The promotion dialog's buttons on the screen, left to right (knight,
  // bishop, rook, queen): the runs of columns that hold their face colour.
  std::vector<std::pair<int, int>> PromotionButtons(int& middleY) {
    const int width = screen_.Width(), height = screen_.Height();
    const std::vector<std::uint32_t> pixels = screen_.Display().ShownPixels(0, 0, width, height);
    std::vector<int> columns(static_cast<std::size_t>(width), 0);
    long long rows = 0, count = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
        const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                  b = static_cast<int>(p & 0xFF);
        // The face colour, its red and blue either way round.
        const bool face = std::abs(g - kPromotionFaceG) < 4 &&
                          ((std::abs(r - kPromotionFaceR) < 4 && std::abs(b - kPromotionFaceB) < 4) ||
                           (std::abs(r - kPromotionFaceB) < 4 && std::abs(b - kPromotionFaceR) < 4));
        if (face) {
          ++columns[static_cast<std::size_t>(x)];
          rows += y;
          ++count;
        }
      }
    }
    std::vector<std::pair<int, int>> buttons;
    for (int x = 0; x < width; ++x) {
      if (columns[static_cast<std::size_t>(x)] < 10) continue;
      if (!buttons.empty() && buttons.back().second >= x - 3)
        buttons.back().second = x;
      else
        buttons.emplace_back(x, x);
    }
    std::erase_if(buttons, [](const auto& run) { return run.second - run.first < 30; });
    middleY = count > 0 ? static_cast<int>(rows / count) : 0;
    return buttons;
  }
  // Answers the promotion dialog as a user does: a click on the piece's
  // button ("n", "b", "r" or "q").
  bool AnswerPromotion(const std::string& piece) {
    const std::size_t index = std::string("nbrq").find(piece);
    if (index == std::string::npos) return false;
    std::vector<std::pair<int, int>> buttons;
    int middleY = 0;
    if (!programtest::WaitUntil([&] { return (buttons = PromotionButtons(middleY)).size() == 4u; }, 30s)) {
      Shot("game_room_no_promotion_dialog");
      return false;
    }
    std::this_thread::sleep_for(500ms);
    Shot("game_room_promotion_dialog");
    screen_.Display().Click((buttons[index].first + buttons[index].second) / 2, middleY);
    return programtest::WaitUntil([&] { return PromotionButtons(middleY).empty(); }, 30s);
  }
  // An item of the "Fichier" menu, chosen with the mouse.
  void ChooseFileMenuItem(int itemY) {
    screen_.Display().Click(kFileMenuX, kMenuBarY);
    std::this_thread::sleep_for(1500ms);
    screen_.Display().Click(kFileMenuX + 30, itemY);
    std::this_thread::sleep_for(4s);
  }
  // Saves the game under the name typed in the save chooser; the files
  // that then hold it.
  std::vector<fs::path> SaveAs(const std::string& name) {
    ChooseFileMenuItem(kSaveItemY);
    for (const char letter : name) screen_.Display().TypeLetter(letter);
    std::this_thread::sleep_for(500ms);
    Shot("game_room_save_chooser_" + name);
    screen_.Display().Key("Return");
    std::vector<fs::path> saved;
    EXPECT_TRUE(programtest::WaitUntil([&] { return !(saved = SavedGames(home_.Root(), name)).empty(); }, 60s))
        << "the game is saved";
    return saved;
  }
  // Opens the first file the open chooser lists in the user's folder.
  void OpenFirstListed() {
    ChooseFileMenuItem(kOpenItemY);
    Shot("game_room_open_chooser");
    screen_.Display().Key("Down");
    std::this_thread::sleep_for(500ms);
    Shot("game_room_open_chooser_selected");
    screen_.Display().Key("Return");
  }
  // The files under the root whose name starts with the one given.
  static std::vector<fs::path> SavedGames(const fs::path& root, const std::string& start) {
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      const std::string name = it->path().filename().string();
      // The file being written has a temporary name until it is whole.
      const bool partial = name.size() > 7 && name.substr(name.size() - 7) == ".saving";
      if (it->is_regular_file(error) && name.rfind(start, 0) == 0 && !partial) found.push_back(it->path());
    }
    return found;
  }

  // Plays up to whiteMoves of White's moves (chess.js's picks, dragged)
  // and reads each engine reply off the board; the plies played.
  int PlayWhite(ChessJs& referee, const ShownBoard& board, int whiteMoves, std::vector<long long>& replies) {
    int plies = 0;
    for (int turn = 0; turn < whiteMoves && referee.Ask("state") == "playing"; ++turn) {
      const std::string pick = referee.Ask("pick");
      std::istringstream words(pick);
      std::string from, to, promotion;
      words >> from >> to >> promotion;
      Drag(board, from, to);
      // A promotion asks its piece in a dialog.
      if (promotion != "-" && !AnswerPromotion(promotion)) {
        ADD_FAILURE() << "the promotion dialog answers " << pick;
        return plies;
      }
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
  screen_.Display().Click(list.left + 12, list.top - 14);
  EXPECT_TRUE(programtest::WaitUntil([&] { return board.Read(screen_.Display()) == kStartBoard; }, 30s))
      << "to the start";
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

// The name the user gives the saved game: it comes before every other
// entry of the user's folder in the open chooser.
constexpr const char* kSavedName = "partiefinie";

// The saved game in PGN as `game_tool convert` writes it; its moves as
// pgn-extract reads them.
std::string SavedMovesByPgnExtract(const fs::path& root, const fs::path& saved, const std::string& leaf) {
  // The converter knows a saved game by its extension.
  const fs::path game = root / (leaf + ".qvg");
  fs::copy_file(saved, game, fs::copy_options::overwrite_existing);
  const fs::path pgn = root / (leaf + ".pgn");
  const std::string convert = std::string(QUORVIN_GAME_TOOL) + " convert '" + game.string() + "' '" + pgn.string() + "'";
  EXPECT_EQ(std::system(convert.c_str()), 0) << convert;
  return MovesByPgnExtract(pgn);
}

// The 3D "Backdoor" pieces seen from straight above: the black army is
// gold. Its eight files and two ranks, found as runs of gold columns and
// rows, give the squares' centres and size.
class ShownBoard3D {
 public:
  static bool IsGold(std::uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 140 && r - b > 70 && g > 80 && g < r;
  }
  static int GoldPixels(xtest::XDisplay& display, int width, int height) {
    const std::vector<std::uint32_t> pixels = display.ShownPixels(0, 0, width, height);
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), IsGold));
  }
  bool Find(xtest::XDisplay& display, int width, int height) {
    const std::vector<std::uint32_t> pixels = display.ShownPixels(0, 0, width, height);
    if (pixels.empty()) return false;
    std::vector<int> columns(static_cast<std::size_t>(width)), rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (IsGold(pixels[static_cast<std::size_t>(y * width + x)])) ++columns[static_cast<std::size_t>(x)], ++rows[static_cast<std::size_t>(y)];
    files_ = Runs(columns);
    ranks_ = Runs(rows);
    if (files_.size() != 8 || ranks_.size() != 2) return false;
    square_ = ranks_[1] - ranks_[0];
    return square_ > 10;
  }
  // The centre of a square named as "e2" (black's pieces at the top).
  std::pair<int, int> Centre(const std::string& name) const {
    return {files_[static_cast<std::size_t>(name[0] - 'a')], ranks_[0] + ('8' - name[1]) * square_};
  }
  int Square() const { return square_; }
  std::string Describe() const {
    std::string text = std::to_string(files_.size()) + " files, " + std::to_string(ranks_.size()) + " ranks:";
    for (int x : files_) text += " x" + std::to_string(x);
    for (int y : ranks_) text += " y" + std::to_string(y);
    return text;
  }

 private:
  // The middles of the runs of lines crossing pieces (the small turn light
  // holds fewer gold pixels a line).
  static std::vector<int> Runs(const std::vector<int>& counts) {
    std::vector<int> middles;
    int start = -1;
    for (int i = 0; i <= static_cast<int>(counts.size()); ++i) {
      const bool in = i < static_cast<int>(counts.size()) && counts[static_cast<std::size_t>(i)] >= 14;
      if (in && start < 0) start = i;
      if (!in && start >= 0) {
        if (i - start >= 4) middles.push_back((start + i - 1) / 2);
        start = -1;
      }
    }
    return middles;
  }
  std::vector<int> files_, ranks_;
  int square_ = 0;
};

// Pixels of a square's middle that changed between two screens.
int ChangedAround(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after, int width,
                  std::pair<int, int> centre, int radius) {
  int changed = 0;
  for (int y = centre.second - radius; y <= centre.second + radius; ++y) {
    for (int x = centre.first - radius; x <= centre.first + radius; ++x) {
      const std::uint32_t a = before[static_cast<std::size_t>(y * width + x)], b = after[static_cast<std::size_t>(y * width + x)];
      int most = 0;
      for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
      changed += most > 40 ? 1 : 0;
    }
  }
  return changed;
}

TEST_F(GameRoomProgramTest, TheGothicCodeShowsThe3DBoardAndAMoveIsDraggedOnIt) {
  auto program = Start();
  ShownBoard board;
  ASSERT_TRUE(EnterTheGameRoom(board));
  xtest::XDisplay& display = screen_.Display();
  const int width = screen_.Width(), height = screen_.Height();
  // The board window takes the keys once clicked (an empty square); the
  // user types the code and Return.
  const auto [emptyX, emptyY] = board.Centre("d4");
  display.Click(emptyX, emptyY);
  std::this_thread::sleep_for(500ms);
  for (const char letter : std::string("gothic")) {
    display.TypeLetter(letter);
    std::this_thread::sleep_for(150ms);
  }
  display.Key("Return");
  display.Sync();
  const bool shown3D =
      programtest::WaitUntil([&] { return ShownBoard3D::GoldPixels(display, width, height) > 2000; }, 60s);
  std::this_thread::sleep_for(2s);
  Shot("game_room_3d_gothic");
  ASSERT_TRUE(shown3D) << "the 3D board shows the gold army";
  // The down arrow tilts the board towards the user's view from above.
  for (int press = 0; press < 30; ++press) {
    display.Key("Down");
    std::this_thread::sleep_for(60ms);
  }
  ShownBoard3D board3D;
  const bool found = programtest::WaitUntil([&] { return board3D.Find(display, width, height); }, 30s);
  std::this_thread::sleep_for(1s);
  Shot("game_room_3d_from_above");
  ASSERT_TRUE(found) << board3D.Describe();
  const std::vector<std::uint32_t> before = display.ShownPixels(0, 0, width, height);
  const auto from = board3D.Centre("e2"), to = board3D.Centre("e4");
  display.MoveTo(from.first, from.second);
  std::this_thread::sleep_for(100ms);
  display.Button(true);
  for (int step = 1; step <= 8; ++step) {
    display.MoveTo(from.first + (to.first - from.first) * step / 8, from.second + (to.second - from.second) * step / 8);
    std::this_thread::sleep_for(60ms);
  }
  display.Button(false);
  display.MoveTo(to.first + 4 * board3D.Square(), to.second);
  display.Sync();
  // The pawn leaves e2 and stands on e4; the engine answers with a black
  // (gold) move.
  const int radius = board3D.Square() / 5;
  std::vector<std::uint32_t> after;
  const bool moved = programtest::WaitUntil(
      [&] {
        after = display.ShownPixels(0, 0, width, height);
        return ChangedAround(before, after, width, from, radius) > radius * radius &&
               ChangedAround(before, after, width, to, radius) > radius * radius;
      },
      30s);
  Shot("game_room_3d_e4");
  EXPECT_TRUE(moved) << "e2-e4 shows on the 3D board";
  // The engine's answer (it may come at once) takes a gold piece off the
  // two black ranks: their gold pixels change from the screen before the
  // move.
  const auto [left8, rank8] = board3D.Centre("a8");
  const auto [right7, rank7] = board3D.Centre("h7");
  const int half = board3D.Square() / 2;
  const auto goldInBlackRanks = [&](const std::vector<std::uint32_t>& screen) {
    std::vector<bool> gold;
    for (int y = rank8 - half; y <= rank7 + half; ++y)
      for (int x = left8 - half; x <= right7 + half; ++x)
        gold.push_back(ShownBoard3D::IsGold(screen[static_cast<std::size_t>(y * width + x)]));
    return gold;
  };
  const std::vector<bool> goldBefore = goldInBlackRanks(before);
  const bool answered = programtest::WaitUntil(
      [&] {
        const std::vector<bool> now = goldInBlackRanks(display.ShownPixels(0, 0, width, height));
        int changed = 0;
        for (std::size_t i = 0; i < now.size(); ++i) changed += now[i] != goldBefore[i] ? 1 : 0;
        return changed > 4 * half;  // a pawn seen from above is some 12 pixels across
      },
      60s);
  std::this_thread::sleep_for(1s);
  Shot("game_room_3d_answer");
  EXPECT_TRUE(answered) << "the engine's answer moves a gold piece";
  EndFromOutside(*program);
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
  const std::vector<fs::path> saved = SaveAs(kSavedName);
  std::this_thread::sleep_for(2s);
  Shot("whole_game_saved");
  ASSERT_EQ(saved.size(), 1u);
  // Back at the start of the game, then the saved game opened through the
  // menu: the board and the move list show it whole again.
  const std::string final = referee.Ask("board");
  const int right = board.Centre("h1").first + 60;
  const ShownList list = FindList(screen_.Display(), right, screen_.Width(), screen_.Height());
  screen_.Display().Click(list.left + 12, list.top - 14);
  ASSERT_TRUE(programtest::WaitUntil([&] { return board.Read(screen_.Display()) == kStartBoard; }, 30s))
      << "to the start";
  OpenFirstListed();
  EXPECT_TRUE(programtest::WaitUntil([&] { return board.Read(screen_.Display()) == final; }, 60s))
      << "the opened game shows its last position";
  std::this_thread::sleep_for(2s);
  Shot("whole_game_opened");
  const ShownList opened = FindList(screen_.Display(), right, screen_.Width(), screen_.Height());
  EXPECT_EQ(opened.lines, list.lines) << "the move list shows the opened game";
  EndFromOutside(*program);
  EXPECT_EQ(SavedMovesByPgnExtract(home_.Root(), saved.front(), "whole_game"), referee.Ask("pgn"))
      << "the saved game holds the moves played";
}

// A position with a pawn on its seventh rank, opened from a saved game:
// the pawn dragged to the last rank asks its piece in the promotion
// dialog, and the knight chosen there is the piece of the saved game.
TEST_F(GameRoomProgramTest, APromotionAsksItsPieceInTheDialog) {
  auto program = Start([this] {
    const fs::path folder = programtest::UsersFolder(home_.Root()) / "Testeur";
    const fs::path pgn = home_.Root() / "promotion.pgn";
    std::ofstream(pgn) << "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"Testeur\"]\n"
                       << "[Black \"Ami\"]\n[Result \"*\"]\n[SetUp \"1\"]\n[FEN \"7k/P7/8/8/8/8/8/1N1QK3 w - - 0 1\"]\n\n*\n";
    // "a..." comes first in the open chooser's list of the user's folder.
    const std::string convert = std::string(QUORVIN_GAME_TOOL) + " convert '" + pgn.string() + "' '" +
                                (folder / "a_promotion.qvg").string() + "'";
    EXPECT_EQ(std::system(convert.c_str()), 0) << convert;
  });
  ShownBoard board;
  ASSERT_TRUE(EnterTheGameRoom(board));
  OpenFirstListed();
  const std::string position = std::string(".......b") + "w......." + std::string(40, '.') + ".w.ww...";
  ASSERT_TRUE(programtest::WaitUntil([&] { return board.Read(screen_.Display()) == position; }, 60s))
      << "the saved position shows";
  Drag(board, "a7", "a8");
  ASSERT_TRUE(AnswerPromotion("n"));
  const std::string promoted = std::string("w......b") + std::string(48, '.') + ".w.ww...";
  EXPECT_TRUE(programtest::WaitUntil([&] { return board.Read(screen_.Display()) == promoted; }, 30s))
      << "the pawn became a piece";
  std::this_thread::sleep_for(1s);
  Shot("game_room_promoted");
  const std::vector<fs::path> saved = SaveAs("promue");
  EndFromOutside(*program);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(SavedMovesByPgnExtract(home_.Root(), saved.front(), "promotion_game"), "a8=N")
      << "the knight chosen in the dialog";
}

// With the navigation bar shown at the application window's left edge and
// the board where a new user's layout places it, the bar shows its room
// buttons and the game room's board stands beside it, all eight files in
// sight.
TEST_F(GameRoomProgramTest, TheNavigationBarStandsBesideTheBoard) {
  auto program = Start({}, true);
  ShownBoard board;
  ASSERT_TRUE(EnterTheGameRoom(board));
  Shot("game_room_with_navigation_bar");
  // The application window's client area starts at x = 240 on the screen;
  // the bar is 72 pixels wide.
  constexpr int kBarLeft = 240, kBarWidth = 72;
  EXPECT_GE(board.Left(), kBarLeft + kBarWidth) << "the board's left edge is clear of the bar";
  EXPECT_EQ(board.Read(screen_.Display()), kStartBoard);
  // The bar shows its room buttons (pieces and names in light colours),
  // not a black strip.
  int light = 0;
  for (const std::uint32_t p : screen_.Display().ShownPixels(kBarLeft + 4, board.Top(), kBarWidth - 8, 400))
    light += std::min({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 150 ? 1 : 0;
  EXPECT_GT(light, 500) << "the bar's buttons show";
  EndFromOutside(*program);
}

}  // namespace
