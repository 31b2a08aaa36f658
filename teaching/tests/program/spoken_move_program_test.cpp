// Spoken moves in the built program: with the spoken-move sounds chosen, a
// user drags three moves in the game room of a two-player game, and each is
// heard in the user's notation (a new user's is the coordinate one: "e2 e4"). SDL's disk driver records what the program plays; sox splits the
// recording at its pauses, and each part lasts as long as the move's clips
// (made into the same sound and split the same way), within 50 ms. A
// refused move is explained aloud.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "running_program.h"
#include "shown_board.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kGameRoomButtonX = 377, kGameRoomButtonY = 543;
// The recording's format (the mixer's output).
const std::string kRecorded = "-t raw -r 44100 -e signed-integer -b 16 -c 2";
// Sound parts: a pause of 0.4 s or more ends one.
const std::string kSplit = "silence 1 0.01 1% 1 0.4 1% : newfile : restart";

std::string Shell(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  std::string output;
  char line[512];
  while (pipe != nullptr && fgets(line, sizeof line, pipe) != nullptr) output += line;
  if (pipe != nullptr) pclose(pipe);
  return output;
}

// The lengths in seconds of the parts sox finds in a recording.
std::vector<double> PartLengths(const fs::path& recording, const fs::path& work) {
  fs::create_directories(work);
  Shell("cd '" + work.string() + "' && sox " + kRecorded + " '" + recording.string() + "' part.wav " + kSplit);
  std::vector<fs::path> parts;
  for (const auto& entry : fs::directory_iterator(work)) parts.push_back(entry.path());
  std::sort(parts.begin(), parts.end());
  std::vector<double> lengths;
  for (const fs::path& part : parts) {
    const double seconds = std::atof(Shell("soxi -D '" + part.string() + "'").c_str());
    if (seconds > 0.05) lengths.push_back(seconds);
  }
  return lengths;
}

// The length sox finds in a move's clips, played after and before a second
// of silence in the recording's format.
double ClipsLength(const std::vector<std::string>& clips, const fs::path& work) {
  fs::create_directories(work);
  std::string joined = "sox -n -r 22050 -c 1 -b 16 -e signed-integer -t raw '" + (work / "quiet.raw").string() +
                       "' trim 0 1 && sox";
  std::string inputs = " -t raw -r 22050 -e signed-integer -b 16 -c 1 '" + (work / "quiet.raw").string() + "'";
  for (const std::string& clip : clips) {
    const fs::path file = work / (clip + ".raw");
    Shell(std::string("'" DAT_TOOL "' extract '" QUORVIN_DATA_FOLDER "/fr_moves' ") + clip + ".raw '" + file.string() + "'");
    inputs += " -t raw -r 22050 -e signed-integer -b 16 -c 1 '" + file.string() + "'";
  }
  inputs += " -t raw -r 22050 -e signed-integer -b 16 -c 1 '" + (work / "quiet.raw").string() + "'";
  const fs::path spoken = work / "spoken.raw";
  Shell(joined + inputs + " " + kRecorded + " '" + spoken.string() + "'");
  const std::vector<double> lengths = PartLengths(spoken, work / "parts");
  return lengths.size() == 1 ? lengths[0] : -1;
}

class SpokenMoveProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen_.IsOpen()) << "the test needs an X display";
    recording_ = home_.Root() / "recorded.raw";
  }

  std::unique_ptr<programtest::RunningProgram> Start() {
    fs::create_directories(programtest::UsersFolder(home_.Root()));
    const std::string make = std::string(QUORVIN_FRAME_TOOL) + " user new Testeur --base '" +
                             programtest::UsersFolder(home_.Root()).parent_path().string() + "' > /dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
    // Spoken moves, and a person on each side.
    const fs::path ini = programtest::UsersFolder(home_.Root()) / "Testeur" / "Testeur.ini";
    std::stringstream text;
    text << std::ifstream(ini).rdbuf();
    std::string settings = text.str();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"piece_sounds=0", "piece_sounds=2"},
                                   {"black_player=1 ", "black_player=0 "}}) {
      const std::size_t at = settings.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) settings.replace(at, from.size(), to);
    }
    std::ofstream(ini) << settings;
    programtest::LogInAtStart(home_.Root());
    std::ofstream(programtest::UsersFolder(home_.Root()) / "Testeur" / "Testeur.lay", std::ios::app)
        << "\n[gameroom]\nApplication=240 234 1040 834 1\nNavigation=0 0 0 0 0\n";
    auto program = std::make_unique<programtest::RunningProgram>(home_);
    EXPECT_TRUE(program->Start(QUORVIN_APP_PROGRAM, {{"SDL_AUDIODRIVER", "disk"},
                                                     {"SDL_DISKAUDIOFILE", recording_.string()},
                                                     {"SDL_DISKAUDIODELAY", "5"}}));
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheOptionsDialog(); }, 120s));
    screen_.PressReturnAt(shown_.MiddleX(), shown_.MiddleY());
    EXPECT_TRUE(programtest::WaitUntil([&] { return shown_.ShowsTheApplicationWindow(); }, 120s));
    return program;
  }
  // Whether the recording exists and kept its size for a second and a half
  // (a generous deadline for the voice to start and end).
  bool RecordingSettled() {
    std::uintmax_t size = 0;
    auto stableSince = std::chrono::steady_clock::now();
    return programtest::WaitUntil(
        [&] {
          std::error_code error;
          const std::uintmax_t now = fs::file_size(recording_, error);
          if (error || now == 0 || now != size) {
            size = error ? 0 : now;
            stableSince = std::chrono::steady_clock::now();
            return false;
          }
          return std::chrono::steady_clock::now() - stableSince > 1500ms;
        },
        60s);
  }
  void Drag(const std::string& from, const std::string& to) {
    const auto [x0, y0] = board_.Centre(from);
    const auto [x1, y1] = board_.Centre(to);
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

  programtest::Screen screen_;
  programtest::ProgramScreen shown_{screen_};
  programtest::ProgramHome home_;
  programtest::ShownBoard board_;
  fs::path recording_;
};

TEST_F(SpokenMoveProgramTest, EachDraggedMoveIsSpokenForAsLongAsItsClips) {
  auto program = Start();
  std::this_thread::sleep_for(2s);
  screen_.Display().Click(kGameRoomButtonX, kGameRoomButtonY);
  ASSERT_TRUE(programtest::WaitUntil([&] { return board_.Find(screen_.Display(), screen_.Width(), screen_.Height()); }, 60s));
  std::this_thread::sleep_for(2s);
  const struct {
    const char* from;
    const char* to;
    std::vector<std::string> clips;
  } moves[] = {
      {"e2", "e4", {"square_e2", "square_e4_end"}},
      {"e7", "e5", {"square_e7", "square_e5_end"}},
      {"g1", "f3", {"square_g1", "square_f3_end"}},
  };
  for (std::size_t i = 0; i < std::size(moves); ++i) {
    const auto& move = moves[i];
    std::error_code ignored;
    fs::remove(recording_, ignored);
    const std::string before = board_.Read(screen_.Display());
    Drag(move.from, move.to);
    ASSERT_TRUE(programtest::WaitUntil([&] { return board_.Read(screen_.Display()) != before; }, 30s)) << move.from;
    // The output opens the recording for the voice and closes it when the
    // voice has played: the file then stops growing.
    ASSERT_TRUE(RecordingSettled()) << move.from << move.to << ": nothing was heard";
    const fs::path heard = home_.Root() / ("move" + std::to_string(i) + ".raw");
    fs::copy_file(recording_, heard, fs::copy_options::overwrite_existing);
    const std::vector<double> parts = PartLengths(heard, home_.Root() / ("heard" + std::to_string(i)));
    ASSERT_EQ(parts.size(), 1u) << move.from << move.to << ": one spoken part";
    const double expected = ClipsLength(move.clips, home_.Root() / ("clips" + std::to_string(i)));
    EXPECT_NEAR(parts[0], expected, 0.05) << move.from << move.to;
  }
  // A refused move is explained aloud: the king tried two squares at once.
  std::error_code ignored;
  fs::remove(recording_, ignored);
  const std::string before = board_.Read(screen_.Display());
  Drag("e8", "e6");
  ASSERT_TRUE(RecordingSettled()) << "the refusal was not heard";
  const fs::path heard = home_.Root() / "refused.raw";
  fs::copy_file(recording_, heard, fs::copy_options::overwrite_existing);
  const std::vector<double> parts = PartLengths(heard, home_.Root() / "heard_refused");
  ASSERT_FALSE(parts.empty());
  EXPECT_GT(parts[0], 1.0) << "a sentence, not a sound";
  EXPECT_EQ(board_.Read(screen_.Display()), before) << "the king went back";
  kill(program->Process(), SIGTERM);
  EXPECT_EQ(program->WaitForExit(120s), 0);
}

}  // namespace
