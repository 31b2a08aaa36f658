// What the mentor tests share: the English phrase unit serving the chess
// library, an opening book the book maker makes from the self-play games,
// and a fixture whose third seat is either the engine program or a fake
// link (the echo engine, with the mentor's answers handed in as the link
// would deliver them).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "book_maker.h"
#include "book_reader.h"
#include "flow_test_support.h"
#include "game_analysis.h"
#include "game_engine.h"
#include "game_mentor.h"
#include "english_phrase_unit.h"
#include "worker_threads.h"

namespace mentortest {

// The unit "ENGMESS" as the build made it, serving the chess library.
class EnglishUnit : public EnglishPhraseUnit {
 public:
  EnglishUnit() : EnglishPhraseUnit(ENGMESS_FOLDER) {}
};

// The book the book maker makes from the self-play games, loaded as the
// main book while it lives.
class SelfPlayBook {
 public:
  explicit SelfPlayBook(const std::filesystem::path& folder) : path_((folder / "selfplay.obk").string()) {
    const std::string pgn = std::string("PGN=") + QUORVIN_IMPORT_FIXTURES + "/selfplay.pgn";
    const std::string outBook = "OUTBOOK=" + path_;
    const char* const argv[] = {"makebook", "COMMAND=IMPORT", pgn.c_str(),    outBook.c_str(),
                                "COLOR=Both", "DEPTH=12",      "DELZEROPREF=0"};
    std::string error;
    made_ = makebookProcess(7, argv, error, nullptr, [](int, int) {}) == kBookMakerDone;
    eSetActiveBookNumber(0);
    made_ = made_ && eLoadBookData(path_.c_str()) == 1;
  }
  ~SelfPlayBook() {
    eSetActiveBookNumber(0);
    eUnloadBookData();
  }
  SelfPlayBook(const SelfPlayBook&) = delete;
  SelfPlayBook& operator=(const SelfPlayBook&) = delete;
  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_ = false;
};

class MentorTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    services.monitors = true;
    ASSERT_NO_FATAL_FAILURE(writePersonality("Quorvin", 3));
  }
  void TearDown() override {
    workerThreadsRunAll();
    FlowTest::TearDown();
  }

  // The mentor's answers come from the test, through the link's callback.
  void useFakeLink() { pipeSetEngineProgram(FakeEngine("echo").c_str()); }

  // A current game between two humans (or the players given).
  tag_GAME* currentGame(const char* fen = nullptr, std::uint32_t flags = 0) {
    const tag_PLAYER human = flowtest::makePlayer("Human", kPlayerHuman, {});
    return currentGame(human, human, fen, flags);
  }
  tag_GAME* currentGame(const tag_PLAYER& white, const tag_PLAYER& black, const char* fen = nullptr,
                        std::uint32_t flags = 0) {
    tag_GAME* game = newGame(white, black, flags, fen);
    if (game != nullptr) setCurrentGame(game);
    return game;
  }

  // Plays the moves ("e2e4 e7e5 ...") on the game.
  static void play(tag_GAME* game, const std::string& moves) {
    std::size_t at = 0;
    while (at < moves.size()) {
      const std::size_t end = std::min(moves.find(' ', at), moves.size());
      CHESSMOVE move = flowtest::moveOf(moves.substr(at, end - at).c_str());
      eValidateMoveFlags(game->board, game->side, &move, 1);
      ASSERT_NE(move.flags, moveflags::kIllegal) << moves.substr(at, end - at);
      ASSERT_EQ(gameHandleNewMove(game, &move, 0, 0), 0);
      at = end + 1;
    }
  }

  // What the mentor's link delivers: a move, a thinking line, a text.
  static WB_ENGINEID mentorOf(const tag_GAME* game) {
    WB_ENGINEID identity{};
    identity.gameId = game->id;
    identity.side = kEngineSeatThird;
    identity.noDebugWindow = 1;
    return identity;
  }
  static void mentorMoves(const tag_GAME* game, const char* uci) {
    const WB_ENGINEID identity = mentorOf(game);
    WB_MOVE move{uci[0], uci[1], uci[2], uci[3], 0};
    gameEngineRcvMsg(&identity, &move, nullptr, nullptr, uci, 0);
    handleQueue();
  }
  static void mentorThinks(const tag_GAME* game, int ply, int score, const char* variation) {
    const WB_ENGINEID identity = mentorOf(game);
    WB_THINKING thinking{};
    thinking.ply = ply;
    thinking.score = score;
    thinking.time = 100;
    std::snprintf(thinking.variation, sizeof thinking.variation, "%s", variation);
    gameEngineRcvMsg(&identity, nullptr, &thinking, nullptr, variation, 0);
    handleQueue();
  }
  static void mentorSays(const tag_GAME* game, const char* text) {
    const WB_ENGINEID identity = mentorOf(game);
    gameEngineRcvMsg(&identity, nullptr, nullptr, nullptr, text, 0);
    handleQueue();
  }

  bool called(const std::string& line) const {
    return std::find(services.calls.begin(), services.calls.end(), line) != services.calls.end();
  }
  std::size_t callCount(const std::string& prefix) const { return services.callsStartingWith(prefix).size(); }
};

}  // namespace mentortest
