// Event and move sounds: the event table, the sound a move's flags choose,
// the move-sound types with and without the spoken-move archive, an
// inactive application, and one event sound played out through the sound
// device into a file that sox measures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "CarbonEvents.h"
#include "SoundOutput.h"
#include "archive_packer.h"
#include "data_slots.h"
#include "environment.h"
#include "event_sounds.h"
#include "frame_test_support.h"
#include "sox_statistics.h"
#include "iva.h"
#include "startup_standins.h"
#include "task_lists.h"

namespace {

class EventSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(initAppEnvironment(), 1);
    envSetAppActive(1);
    for (int list : {0, 1}) ASSERT_EQ(taskListCreate(list, 0), 1);
  }
  void TearDown() override {
    stopIVAImmediately();
    for (int list : {0, 1}) taskListDestroy(list);
    dataFileFreeAll();
    terminateAppEnvironment();
  }
  void SetSoundType(int type) { envGetEnvironment()->settings->pieceSounds = type; }
  // Opens the spoken-move slot over an archive of one item.
  void OpenSpokenMoves() {
    const archivepack::ArchiveBytes archive =
        archivepack::WriteArchive({archivepack::PackFile("e4.wav", {1, 2, 3}, false, false)});
    folder_.Write("Data/fr_moves.idx", std::string(archive.index.begin(), archive.index.end()));
    folder_.Write("Data/fr_moves.dat", std::string(archive.data.begin(), archive.data.end()));
    ASSERT_EQ(dataFileInit("fr_moves", dataslot::kSpokenMoves, 0), 1);
  }
  // The script of the voiced instruction being prepared; "" for none.
  static std::string LastSpoken() {
    const _IVA* voice = getCurrentIVA();
    if (voice == nullptr || voice->preprocess == nullptr || voice->preprocess->script == nullptr) return "";
    return voice->preprocess->script;
  }

  frametest::AppFolder folder_;
};

CHESSMOVE Move(std::uint16_t flags) {
  CHESSMOVE move{};
  move.from = 0x64;  // e2
  move.to = 0x44;    // e4
  move.flags = flags;
  return move;
}

TEST_F(EventSoundTest, TheTableHoldsFifteenFiles) {
  EXPECT_STREQ(eventSoundFileName(0), "wmove.wav");
  EXPECT_STREQ(eventSoundFileName(9), "illegal.wav");
  EXPECT_STREQ(eventSoundFileName(14), "close.wav");
  EXPECT_EQ(eventSoundFileName(15), nullptr);
  EXPECT_EQ(eventSoundFileName(-1), nullptr);
  EXPECT_EQ(eventSound(15), 0);
  EXPECT_EQ(eventSound(14), 0) << "no file in the data folder";
}

TEST_F(EventSoundTest, AMovesFlagsChooseItsSound) {
  const struct {
    const char* name;
    std::uint16_t flags;
    std::uint8_t side;
    const char* file;
  } cases[] = {
      {"quiet white move", 0, 0x10, "wmove.wav"},     {"quiet black move", 0, 0x20, "bmove.wav"},
      {"capture with check", 0x180, 0x10, "check.wav"}, {"promotion with capture", 0x141, 0x20, "promo.wav"},
      {"castling with check", 0xA0, 0x10, "check.wav"}, {"mate", 0x480, 0x20, "mate.wav"},
      {"en passant", 0x108, 0x10, "capture.wav"},     {"queen-side castling", 0x10, 0x20, "castle.wav"},
      {"illegal", 0xFFFF, 0x10, "illegal.wav"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(eventSoundFileName(eventSoundForMove(c.flags, c.side)), c.file) << c.name;
  }
}

TEST_F(EventSoundTest, TheMoveSoundTypesAndAnInactiveApplication) {
  Board88Type board{};
  const CHESSMOVE move = Move(0);
  const CHESSMOVE illegal = Move(0xFFFF);
  const struct {
    const char* name;
    int type;
    bool spokenMoves;
    bool illegalVoice;
    const CHESSMOVE& move;
    int result;
    bool speaks;
  } cases[] = {
      {"none", 0, false, false, move, 0, false},
      {"beep", 1, false, false, move, 1, false},
      {"spoken without the archive", 2, false, false, move, 1, false},
      {"spoken", 2, true, false, move, 1, true},
      {"event sounds", 3, true, false, move, 1, false},
      {"unknown type", 9, false, false, move, 1, false},
      {"illegal, explained", 0, true, true, illegal, 1, true},
      {"illegal without the voice", 3, true, false, illegal, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stopIVAImmediately();
    dataFileFreeAll();
    if (c.spokenMoves) OpenSpokenMoves();
    SetSoundType(c.type);
    envGetEnvironment()->settings->speakIllegalMoves = c.illegalVoice ? 1 : 0;
    standinsReset();
    char text[536] = "";
    EXPECT_EQ(moveSound(c.move, board, 0x10, text), c.result);
    EXPECT_EQ(getCurrentIVA() != nullptr, c.speaks) << LastSpoken();
  }
  envSetAppActive(0);
  SetSoundType(3);
  EXPECT_EQ(moveSound(move, board, 0x10, nullptr), 0);
  EXPECT_EQ(lastmoveSoundPlayVoice(move, board, 0x10), 0);
  envSetAppActive(1);
  stopIVAImmediately();
  dataFileFreeAll();
  EXPECT_EQ(lastmoveSoundPlayVoice(move, board, 0x10), 1);
  EXPECT_EQ(getCurrentIVA(), nullptr) << "nothing without the spoken moves";
}

// The sound device's output through SDL's disk driver.
class RecordedEventSoundTest : public EventSoundTest {
 protected:
  void SetUp() override {
    file_ = std::filesystem::temp_directory_path() / ("frame-sound-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    // The disk driver sleeps a whole buffer's time after writing each
    // buffer, so under load it falls behind the clock that ends the sound
    // and the file would lose the sound's tail; a shorter sleep keeps the
    // file ahead of the clock, as a sound card's own pace does.
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    ASSERT_TRUE(PlayOut()) << "the sounds of earlier tests end";
    EventSoundTest::SetUp();
  }
  void TearDown() override {
    EventSoundTest::TearDown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    std::filesystem::remove(file_);
  }
  // Runs the event loop until the last sound channel has gone, which
  // closes the output and its file; false after a generous deadline.
  static bool PlayOut() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      RunCurrentEventLoop(0.05);
      if (SndHostUseDeviceOutput() == noErr) return true;
    }
    return false;
  }
  std::filesystem::path file_;
};

TEST_F(RecordedEventSoundTest, AnEventSoundPlaysItsWholeFile) {
  folder_.LinkBuilt("mate.wav");
  ASSERT_EQ(eventSound(eventsound::kMate), 1);
  ASSERT_TRUE(PlayOut());
  const std::string statistics =
      soxtest::SoxStatistics(file_, "silence 1 0.001 0.5% reverse silence 1 0.001 0.5% reverse");
  ASSERT_FALSE(statistics.empty());
  EXPECT_NEAR(soxtest::StatisticValue(statistics, "Length (seconds)"), 0.5, 0.08) << statistics;
}

}  // namespace
