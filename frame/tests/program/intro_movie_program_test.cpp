// The intro movies in the built program, as a user sees and hears them:
// the first movie's picture (its red) and then the second's (its blue) fill
// the application window, each movie's chime recorded by SDL's disk driver
// and measured by sox; a click ends the first and a key the second, after
// which the program reaches its loop.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "running_program.h"
#include "sox_statistics.h"

namespace {

using namespace std::chrono_literals;

bool Reached(const std::filesystem::path& trace, const std::string& step) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.substr(0, line.find('\t')) == step) return true;
  }
  return false;
}

// The milliseconds the trace gives the step; -1 when it has none.
long MillisecondsOf(const std::filesystem::path& trace, const std::string& step) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.substr(0, line.find('\t')) == step) return std::stol(line.substr(line.find('\t') + 1));
  }
  return -1;
}

bool Reddish(std::uint32_t colour) {
  const int r = static_cast<int>(colour >> 16 & 0xFF), g = static_cast<int>(colour >> 8 & 0xFF),
            b = static_cast<int>(colour & 0xFF);
  return colour != 0xFFFFFFFF && r > g + 40 && r > b + 40;
}

bool Bluish(std::uint32_t colour) {
  const int r = static_cast<int>(colour >> 16 & 0xFF), g = static_cast<int>(colour >> 8 & 0xFF),
            b = static_cast<int>(colour & 0xFF);
  return colour != 0xFFFFFFFF && b > r + 40 && b > g + 20;
}

// Keeps a copy of the sound file as it grows during its first opening:
// each look copies it (in whole 4-byte frames) while it has not shrunk
// since the last, and stops for good once it has (the output opened again).
class FirstOpenOfTheSound {
 public:
  FirstOpenOfTheSound(std::filesystem::path sound, std::filesystem::path copy)
      : sound_(std::move(sound)), copy_(std::move(copy)) {}
  void Look() {
    if (reopened_) return;
    std::ifstream in(sound_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() / 4 * 4);
    if (bytes.size() < kept_) {
      reopened_ = true;
      return;
    }
    kept_ = bytes.size();
    std::ofstream(copy_, std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  std::filesystem::path sound_;
  std::filesystem::path copy_;
  std::size_t kept_ = 0;
  bool reopened_ = false;
};

class IntroMovieProgramTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display"; }
  void TearDown() override {
    if (program_.Started()) kill(program_.Process(), SIGTERM);
  }
  void StartPastTheOptionsDialog() {
    trace_ = program_.Root() / "trace.txt";
    sound_ = program_.Root() / "sound.raw";
    ASSERT_TRUE(program_.Start(QUORVIN_APP_PROGRAM, {{"QUORVIN_STEP_TRACE", trace_.string()},
                                                     {"SDL_AUDIODRIVER", "disk"},
                                                     {"SDL_DISKAUDIOFILE", sound_.string()},
                                                     {"SDL_DISKAUDIODELAY", "5"}}));
    ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    ASSERT_TRUE(programtest::WaitUntil([&] { return Reached(trace_, "moviePlayIntroMovie"); }, 120s));
  }
  // The movie's sky above its title, in the middle of the screen where the
  // window stands.
  std::uint32_t Sky() const { return screen_.ShownPixel(shown_.MiddleX(), shown_.MiddleY() - screen_.Height() / 8); }
  // With QUORVIN_GOLDEN_OUT naming a folder, the screen as a picture there
  // (to look at).
  void SaveScreen(const std::string& name) {
    if (const char* folder = std::getenv("QUORVIN_GOLDEN_OUT")) {
      screen_.Display().SavePng(std::string(folder) + "/" + name + ".png", 0, 0, screen_.Width(), screen_.Height());
    }
  }
  // sox's statistics of a stretch of the recorded sound, counted from where
  // it first sounds.
  // With "reverse " first, seconds counted back from the end of the sound.
  static std::string Recorded(const std::filesystem::path& sound, const std::string& direction, double from,
                              double length) {
    return soxtest::SoxStatistics(sound, "remix 1 " + direction + "silence 1 0.001 0.5% trim " +
                                             std::to_string(from) + " " + std::to_string(length));
  }

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  programtest::RunningProgram program_;
  std::filesystem::path trace_;
  std::filesystem::path sound_;
};

TEST_F(IntroMovieProgramTest, BothMoviesFillTheWindowInOrderWithTheirChimes) {
  StartPastTheOptionsDialog();
  EXPECT_TRUE(programtest::WaitUntil([&] { return Reddish(Sky()); }, 60s)) << std::hex << Sky();
  SaveScreen("intro_movie_first");
  // The disk driver starts its file afresh each time the output opens, and
  // each movie's sound opens it: what the file holds while the first movie
  // shows, until it first shrinks, is the first movie's sound.
  const std::filesystem::path first = program_.Root() / "first_movie.raw";
  FirstOpenOfTheSound keeper(sound_, first);
  EXPECT_TRUE(programtest::WaitUntil(
      [&] {
        const std::uint32_t sky = Sky();
        if (Reddish(sky)) keeper.Look();
        return Bluish(sky);
      },
      60s))
      << std::hex << Sky();
  SaveScreen("intro_movie_second");
  ASSERT_TRUE(programtest::WaitUntil([&] { return Reached(trace_, "mainExecutionLoop"); }, 120s));
  ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 60s));
  kill(program_.Process(), SIGTERM);
  EXPECT_EQ(program_.WaitForExit(120s), 0);
  // The first movie's chime (660 Hz) as far as it was kept, the second's
  // (990 Hz) from its start to its end.
  const std::string firstChime = Recorded(first, "", 0.3, 1.0);
  ASSERT_FALSE(firstChime.empty());
  EXPECT_NEAR(soxtest::StatisticValue(firstChime, "Rough   frequency"), 660, 60) << firstChime;
  const std::string start = Recorded(sound_, "", 0.3, 1.5);
  const std::string end = Recorded(sound_, "reverse ", 0.3, 1.5);
  ASSERT_FALSE(start.empty());
  EXPECT_NEAR(soxtest::StatisticValue(start, "Rough   frequency"), 990, 60) << start;
  EXPECT_NEAR(soxtest::StatisticValue(end, "Rough   frequency"), 990, 60) << end;
}

TEST_F(IntroMovieProgramTest, AClickEndsTheFirstMovieAndAKeyTheSecond) {
  StartPastTheOptionsDialog();
  ASSERT_TRUE(programtest::WaitUntil([&] { return Reddish(Sky()); }, 60s)) << std::hex << Sky();
  screen_.Display().Click(shown_.MiddleX(), shown_.MiddleY());
  ASSERT_TRUE(programtest::WaitUntil([&] { return Bluish(Sky()); }, 60s)) << std::hex << Sky();
  screen_.PressEscapeAt(shown_.MiddleX(), shown_.MiddleY());
  ASSERT_TRUE(programtest::WaitUntil([&] { return Reached(trace_, "taskListCreate"); }, 60s));
  // Played out, the two movies take six seconds; cut short as soon as
  // they showed, far less.
  const long intro = MillisecondsOf(trace_, "taskListCreate") - MillisecondsOf(trace_, "moviePlayIntroMovie");
  EXPECT_LT(intro, 5000) << "both movies were cut short";
  ASSERT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 60s));
}

}  // namespace
