// Moves typed as a user types them: the board window of a room window shown
// on the X display takes key events made by the X server's test extension,
// shows the text typed so far in the status pane and plays the move when
// its text is complete. The games are chess.js's, typed in short algebraic
// notation (castling, en passant and promotions included); after every move
// the game's position must equal chess.js's.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "MacWindows.h"
#include "ScreenSession.h"
#include "WinClasses.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "board_scene.h"
#include "board_test_support.h"
#include "board_window.h"
#include "chessjs_games_support.h"
#include "forsythe_writer.h"
#include "game_list.h"
#include "game_moves.h"
#include "game_text_test_support.h"
#include "move_notation.h"
#include "x_display.h"

namespace {

using chessjsgames::FirstFields;

struct TypedGame {
  std::string start;
  std::vector<std::tuple<std::string, std::string, std::string>> moves;  // SAN, chess.js flags, FEN after it
};

// chess.js's games: 20 of at most 60 plies.
std::vector<TypedGame> ChessJsGames() {
  std::vector<TypedGame> read;
  std::istringstream lines(chessjsgames::GamesText("typed_moves", "20 111 60"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("game ", 0) == 0) {
      read.push_back(TypedGame{line.substr(5), {}});
    } else if (line.rfind("move ", 0) == 0 && !read.empty()) {
      std::istringstream fields(line.substr(5));
      std::string san, flags, fen;
      fields >> san >> flags;
      std::getline(fields >> std::ws, fen);
      read.back().moves.emplace_back(san, flags, fen);
    }
  }
  return read;
}

// Game changes reach the board window as the frame sends them; the status
// pane shows what is written into it.
class WindowServices : public gametext::RoomServices {
 public:
  void notifyGameChanged(int code, tag_GAME* game, int) override {
    if (window != nullptr) SendMessageA(window, kGameChangedMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(game));
  }
  int notation() override { return kShortAlgebraic; }
  HWND window = nullptr;
};

class TypedMoveProgramTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 120;
  static constexpr int kTop = 100;

  void SetUp() override {
    ASSERT_TRUE(display_.IsOpen()) << "the test needs an X display";
    ASSERT_TRUE(xtest::SetKeyboardLayout("us"));
    session_ = sdlhost::ScreenSession::Open("Quorvin");
    ASSERT_NE(session_, nullptr);
    scene_ = std::make_unique<boardtest::BoardScene>(&boardtest::RecordingDisplayBoard::Make, kLeft, kTop);
    ASSERT_TRUE(scene_->SetsLoaded());
    board_ = &scene_->Board();
    services_.window = board_->GetBoardWindow();
    SelectWindow(Wyndle::GetWindowRef(scene_->RoomWindow()));
    SetFocus(board_->GetBoardWindow());
    // Keys go where the pointer is.
    display_.MoveTo(kLeft + 300, kTop + 300);
  }
  void TearDown() override {
    setCurrentGame(nullptr);
    scene_.reset();
    session_.reset();
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  void Start(const std::string& fen) {
    game_ = games_.keep(gametext::gameFromFen(fen));
    ASSERT_NE(game_, nullptr);
    setCurrentGame(game_);
    SendMessageA(board_->GetBoardWindow(), kGameChangedMessage, gamechange::kResumed, reinterpret_cast<LPARAM>(game_));
  }

  // Runs the message loop until done holds, for at most a generous minute
  // (a loaded machine may be slow to pass the X server's events on).
  static bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      MSG msg{};
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (!done()) RunCurrentEventLoop(0.02);
    }
    return done();
  }

  // The key that types the character on a US keyboard.
  void TypeKey(char c) {
    if (c >= 'A' && c <= 'Z') display_.Key(std::string(1, static_cast<char>(c - 'A' + 'a')), {"Shift_L"});
    else if (c == '-') display_.Key("minus");
    else if (c == '=') display_.Key("equal");
    else if (c == '\r') display_.Key("Return");
    else if (c == '\b') display_.Key("BackSpace");
    else display_.Key(std::string(1, c));
  }

  std::string Pane() { return services_.panes.count(0) != 0 ? services_.panes[0] : ""; }
  int Plies() { return gameMoveCurrentIndex(game_); }
  std::string GameFen() { return eBoardToForsythe(game_->board, game_->side, 1); }

  // Types the move's text key by key as a user does: each key's text shows
  // in the status pane until the move is complete and played; a text that
  // still names two moves (O-O beside O-O-O) is ended with Return.
  ::testing::AssertionResult TypeMove(const std::string& san) {
    const int before = Plies();
    std::string typed;
    for (char c : san) {
      if (c == '+' || c == '#') break;
      typed += c;
      TypeKey(c);
      if (!PumpUntil([&] { return Plies() != before || (Pane() == typed && typed == boardWnd_TypedText()); }))
        return ::testing::AssertionFailure() << "after \"" << typed << "\" the pane shows \"" << Pane() << "\"";
      if (Plies() != before) break;
    }
    if (Plies() == before) {
      TypeKey('\r');
      if (!PumpUntil([&] { return Plies() != before; }))
        return ::testing::AssertionFailure() << "\"" << typed << "\" and Return play nothing";
    }
    if (Plies() != before + 1) return ::testing::AssertionFailure() << "plies " << Plies() << " after " << before;
    return ::testing::AssertionSuccess();
  }

  xtest::XDisplay display_;
  std::unique_ptr<sdlhost::ScreenSession> session_;
  std::unique_ptr<boardtest::BoardScene> scene_;
  ChessBoard* board_ = nullptr;
  WindowServices services_;
  ScopedGameServices installed_{services_};
  gametext::OwnedGames games_;
  tag_GAME* game_ = nullptr;
};

TEST_F(TypedMoveProgramTest, ChessJsGamesTypedKeyByKeyArePlayed) {
  const std::vector<TypedGame> games = ChessJsGames();
  ASSERT_EQ(games.size(), 20u);
  int castlings = 0, promotions = 0, enPassants = 0;
  for (std::size_t index = 0; index < games.size(); ++index) {
    const TypedGame& game = games[index];
    Start(game.start);
    ASSERT_EQ(FirstFields(GameFen()), FirstFields(game.start)) << "game " << index + 1;
    for (const auto& [san, flags, fen] : game.moves) {
      const std::string where = "game " + std::to_string(index + 1) + " (" + game.start + ") " + san;
      ASSERT_TRUE(TypeMove(san)) << where;
      ASSERT_EQ(FirstFields(GameFen()), FirstFields(fen)) << where;
      // The board shows the game's position.
      for (unsigned char square = 0; square < 128; ++square) {
        if ((square & 0x88) != 0) continue;
        const unsigned char piece = game_->board[square];
        ASSERT_EQ(board_->GetPieceOnSquare(square), piece != 0 ? piece : 255) << where << " square " << int{square};
      }
      castlings += flags.find_first_of("kq") != std::string::npos ? 1 : 0;
      promotions += flags.find('p') != std::string::npos ? 1 : 0;
      enPassants += flags.find('e') != std::string::npos ? 1 : 0;
    }
  }
  EXPECT_GT(castlings, 0) << "the games meet castling";
  EXPECT_GT(promotions, 0) << "the games meet promotions";
  EXPECT_GT(enPassants, 0) << "the games meet en passant";
}

TEST_F(TypedMoveProgramTest, AWrongCharacterKeepsTheTextAndBackspaceTakesOneBack) {
  Start("");
  // 'z' matches no move: it is refused and "e" stays, so "4" completes e4.
  TypeKey('e');
  ASSERT_TRUE(PumpUntil([&] { return Pane() == "e"; })) << Pane();
  TypeKey('z');
  TypeKey('4');
  ASSERT_TRUE(PumpUntil([&] { return Plies() == 1; }));
  EXPECT_EQ(FirstFields(GameFen()), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq");
  // Backspace takes the "d" back: "e5" is then Black's e7-e5.
  TypeKey('d');
  ASSERT_TRUE(PumpUntil([&] { return Pane() == "d"; })) << Pane();
  TypeKey('\b');
  ASSERT_TRUE(PumpUntil([&] { return std::string(boardWnd_TypedText()).empty(); })) << boardWnd_TypedText();
  TypeKey('e');
  TypeKey('5');
  ASSERT_TRUE(PumpUntil([&] { return Plies() == 2; }));
  EXPECT_EQ(FirstFields(GameFen()), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq");
}

}  // namespace
