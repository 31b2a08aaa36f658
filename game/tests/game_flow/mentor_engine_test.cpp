// The mentor with the engine program: a hint played, a hung queen caught by
// the blunder check, and the tool's mate search and game analysis.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "mentor_test_support.h"

namespace {

using mentortest::MentorTest;

// The standard output of a command.
std::string outputOf(const std::string& command) {
  // A command that cannot be started gives an empty string, so the caller's comparison fails with
  // a readable message. Only standard output is collected, and the exit status is dropped.
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  // fread does not end the buffer with a zero, so exactly the n bytes read are appended; a count
  // of 0 ends the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST_F(MentorTest, TheEnginesHintIsALegalMovePlayedOnYes) {
  tag_GAME* game = currentGame();
  play(game, "e2e4 e7e5");
  roomTimerStart();
  // The answer has to be in place before the hint starts, because the box opens while RunUntil is
  // running.
  services.boxAnswers = {kAnswerYes};
  ASSERT_EQ(gameEngineHintStart(game), 1);
  ASSERT_TRUE(RunUntil([&] { return game->mentorMode == 0; })) << "no hint";
  roomTimerStop();
  EXPECT_EQ(callCount("box 4 The mentor suggests "), 1u);
  EXPECT_EQ(gameMoveCount(game), 3);
  const std::vector<std::string> line = flowtest::legalMainLine(game);
  // legalMainLine marks a move the chess library rejects with an empty last entry, so this proves
  // that the mentor's move was legal.
  EXPECT_NE(line.back(), "");
  EXPECT_EQ(game->third.engine, nullptr);
}

TEST_F(MentorTest, TheEngineCatchesAHungQueen) {
  services.blunderAlerts = true;
  services.blunderThreshold = 150;
  tag_GAME* game = currentGame(nullptr, gameflag::kBlunderChecks);
  roomTimerStart();
  // After d7d5 the diagonal from c8 to g4 is open, so d1g4 puts the queen where the bishop takes
  // it. Each check must end before the next move, as a new move could otherwise disturb it.
  for (const char* move : {"e2e4", "d7d5", "d1g4"}) {
    play(game, move);
    ASSERT_TRUE(RunUntil([&] { return game->mentorMode == 0; })) << "the check of " << move << " did not end";
  }
  roomTimerStop();
  EXPECT_EQ(callCount("blunder alert"), 1u);
  EXPECT_EQ(services.calls.back(), "blunder alert");
  const auto hold = std::find(services.calls.rbegin(), services.calls.rend(), "queue hold");
  EXPECT_NE(hold, services.calls.rend()) << "the queue is held for the dialog";
  // The low 16 bits of mentorEval hold the score as a signed number from White's view, so the cast
  // is needed to get a negative value back.
  const std::int16_t after = static_cast<std::int16_t>(gameMoveGetLast(game)->mentorEval & 0xFFFF);
  EXPECT_LT(after, -300) << "the queen is lost";
  roomMoveQueueHold(0);
}

TEST_F(MentorTest, GameToolSolvesAndAnalyses) {
  const std::string tool = std::string(GAME_TOOL_PATH) + " ";
  const std::string engine = std::string("--engine '") + QUORVIN_MT_PATH + "' --personalities '" + folder.path().string() + "' ";
  EXPECT_EQ(outputOf(tool + "solve " + engine + "--fen 'k7/8/2K5/8/8/8/8/7R w - - 0 1' --depth 2"),
            "mate 2 c6b6 a8b8 h1h8\n");
  // With the king still on c6, h1h8 is only a check because a7 is free; the mate needs c6b6 first,
  // which is why depth 1 finds none.
  EXPECT_EQ(outputOf(tool + "solve " + engine + "--fen 'k7/8/2K5/8/8/8/8/7R w - - 0 1' --depth 1"), "no mate\n");

  const std::filesystem::path in = folder.path() / "fools.pgn";
  const std::filesystem::path out = folder.path() / "analysed.pgn";
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the tool reads it.
  std::ofstream(in) << "[Event \"t\"]\n[Site \"?\"]\n[Date \"2026.01.01\"]\n[Round \"1\"]\n[White \"a\"]\n"
                       "[Black \"b\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n";
  outputOf(tool + "analyse " + engine + "--pgn '" + in.string() + "' --seconds 1 --out '" + out.string() + "'");
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  const std::string pgn = text.str();
  EXPECT_NE(pgn.find("1.f3"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("2.g4 {"), std::string::npos) << "the blunder is annotated: " << pgn;
  EXPECT_NE(pgn.find("0-1"), std::string::npos);
}

}  // namespace
