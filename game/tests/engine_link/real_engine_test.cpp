// The engine program itself over the link: it thinks, answers "." with a
// statistics line, plays a legal move, stays silent while suspended and
// ends on the quit word.
#include <signal.h>

#include <cstring>
#include <string>

#include "chess_rules.h"
#include "engine_link_events.h"
#include "engine_link_test_support.h"
#include "game_services.h"
#include "move_text_reading.h"
#include "xboard.h"
#include "xboard_test_support.h"

namespace {

// The position after 1.e4 e5 2.Nf3 Nc6, with White to move, which matches the side the engine is
// given in StartThinking.
constexpr char kPosition[] = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";

// Index on a board of 16 columns a row with rank 8 as row 0; file and rank are characters. a8
// gives 0, e4 gives 4 * 16 + 4 = 68, h1 gives 7 * 16 + 7 = 119.
int Square88(std::int32_t file, std::int32_t rank) { return (8 - (rank - '0')) * 16 + (file - 'a'); }

// Whether the chess library finds the move legal in the position.
bool IsLegal(const char* fen, const WB_MOVE& move) {
  Board88Type board{};
  std::uint8_t side = 0;
  int moveNumber = 0;
  if (eForsytheToBoard(fen, board, side, moveNumber) != kForsytheOk) return false;
  CHESSMOVE list[kMoveListCapacity];
  std::uint16_t count = 0;
  eGenerateOnlyLegalMoves(board, list, count, side);
  for (int i = 0; i < count; ++i) {
    // Only the two squares are compared, so a promotion would match whatever piece it names.
    if (list[i].from == Square88(move.fromFile, move.fromRank) && list[i].to == Square88(move.toFile, move.toRank)) {
      return true;
    }
  }
  return false;
}

// Collects the link's end reports, which reach these tests through the game services and not
// through a pipe callback.
struct EndSink : ConfigurableGameServices {
  void engineLinkEnded(const EngineLinkEnd& end) override { ends.push_back(end); }
  std::vector<EngineLinkEnd> ends;
};

class RealEngineTest : public EngineLinkTest {
 protected:
  void SetUp() override {
    EngineLinkTest::SetUp();
    // Must follow the base SetUp, which selects the echo engine.
    pipeSetEngineProgram(QUORVIN_MT_PATH);
    previousServices_ = setGameServices(&sink_);
  }
  void TearDown() override {
    // The engine goes first, while sink_ is still installed, then the former services return. The
    // base checks come last, since they expect no engine process to be left.
    wbDestroy(engine_);
    setGameServices(previousServices_);
    EngineLinkTest::TearDown();
  }

  // Starts the engine and lets it think on the position, as White, with
  // forty moves in five minutes: it thinks for seconds unless told to move.
  void StartThinking() {
    WB_ENGINEID identity{};
    identity.side = kWbSideWhite;
    engine_ = wbCreate(&identity, DriverRecorder::Callback, nullptr, 0);
    // A failed ASSERT here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_NE(engine_, nullptr);
    wbInit(engine_);
    wbPosting(engine_, 1);
    wbNewGame(engine_);
    // Forty moves in 300 seconds leave about 7.5 seconds a move.
    wbChangeLevel(engine_, 40, 300, 0, 0);
    wbAcceptMoves(engine_);
    wbSetBoard(engine_, kPosition);
    wbWakeUp(engine_, 30000, 30000, 0, 1);
  }

  template <class Pick>
  bool WaitForRecord(Pick pick) {
    // Searches the records from the beginning each time, so a match that arrived earlier returns
    // true without running a turn.
    return RunUntil([&] {
      for (const DriverRecorder::Record& record : recorder_.records) {
        if (pick(record)) return true;
      }
      return false;
    });
  }

  DriverRecorder recorder_;
  EndSink sink_;
  GameServices* previousServices_ = nullptr;
  WB_ENGINE* engine_ = nullptr;
};

TEST_F(RealEngineTest, ThinksAnswersStatisticsAndPlaysALegalMove) {
  ASSERT_NO_FATAL_FAILURE(StartThinking());
  ASSERT_TRUE(WaitForRecord([](const auto& record) { return record.thinking.has_value(); }));
  wbPeriodicUpdate(engine_);
  ASSERT_TRUE(WaitForRecord([](const auto& record) { return record.stat.has_value(); }));
  wbMoveNow(engine_);
  ASSERT_TRUE(WaitForRecord([](const auto& record) { return record.move.has_value(); }));
  for (const DriverRecorder::Record& record : recorder_.records) {
    if (record.thinking) {
      EXPECT_GT(std::strlen(record.thinking->variation), 0u) << record.text;
    }
    if (record.stat) {
      EXPECT_GT(record.stat->totalMoves, 0) << record.text;
    }
    if (record.move) {
      EXPECT_TRUE(IsLegal(kPosition, *record.move)) << record.text;
    }
  }
  // Playing a move does not end the link.
  EXPECT_TRUE(sink_.ends.empty());
}

TEST_F(RealEngineTest, SuspendedEngineSendsNothingUntilResumed) {
  ASSERT_NO_FATAL_FAILURE(StartThinking());
  ASSERT_TRUE(WaitForRecord([](const auto& record) { return record.thinking.has_value(); }));
  PauseAllPipes();
  wbMoveNow(engine_);  // waits in the engine's input while it is suspended
  RunFor(0.6);         // lines already on their way arrive
  const std::size_t heard = recorder_.records.size();
  RunFor(1.0);
  // The window of one second is longer than the delivery delay, so a line sent during the
  // suspension would have raised the count.
  EXPECT_EQ(recorder_.records.size(), heard) << "a line from a suspended engine";
  ResumeAllPipes();
  // The order to move was written during the suspension; the move arriving now shows that it was
  // kept and not lost.
  ASSERT_TRUE(WaitForRecord([](const auto& record) { return record.move.has_value(); }));
}

TEST_F(RealEngineTest, QuitAndTheQuitWordEndTheEngine) {
  ASSERT_NO_FATAL_FAILURE(StartThinking());
  ASSERT_TRUE(WaitForRecord([](const auto& record) { return record.thinking.has_value(); }));
  wbSendString(engine_, "quit");
  // The link still counts as open right after "quit", so the word reaches one engine.
  EXPECT_EQ(SendToAllPipes("MacQVXK_Quit"), 1);
  ASSERT_TRUE(RunUntil([&] { return !sink_.ends.empty(); }));
  EXPECT_EQ(sink_.ends[0].kind, PipeEndKind::kEngineEnded);
  // Status 0 means that the engine ended by itself; a killed one would report 137.
  EXPECT_EQ(sink_.ends[0].exitStatus, 0);
  // Counted before TearDown destroys the engine object, so that cleanup cannot account for the
  // missing files.
  EXPECT_EQ(PortFileCount(ports_), 0) << "the engine took its port away";
}

}  // namespace
