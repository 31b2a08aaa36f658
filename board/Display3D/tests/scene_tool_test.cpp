// The scene tool as a user runs it: its capability line and its reference
// frame beside the golden picture (ImageMagick's compare).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "display3d_test_support.h"
#include "x_display.h"
#include "gl_test_support.h"
#include "reference_scene.h"

namespace {

class SceneToolProgramTest : public scenetest::Display3DTest {};

// The command's standard output and its exit status.
std::pair<std::string, int> RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {output, -1};
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(SceneToolProgramTest, CapsPrintsTheEightWordsOnOneLine) {
  QUORVIN_REQUIRE_OPENGL();
  const auto [output, status] = RunCommand(std::string(QUORVIN_SCENE_TOOL) + " caps");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "1 1 2 0 1 1 8 0\n");
  EXPECT_EQ(RunCommand(std::string(QUORVIN_SCENE_TOOL) + " frame 2>/dev/null").second, 2) << "usage";
}

TEST_F(SceneToolProgramTest, TheReferenceFrameMatchesItsGoldenPicture) {
  QUORVIN_REQUIRE_OPENGL();
  if (std::system("compare -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  std::string folder = (std::filesystem::temp_directory_path() / "scene-frame-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  // A relative path, as a user gives it.
#ifdef QUORVIN_SANITIZED
  // Started from a sanitized test program, the tool's leak checker crashes
  // in its tracer at exit; the scene's code is checked in this process
  // (SceneToolProgramTest.TheReferenceSceneDrawsItsParts).
  const std::string checker = "ASAN_OPTIONS=detect_leaks=0 ";
#else
  const std::string checker;
#endif
  const std::string command =
      "cd '" + folder + "' && " + checker + std::string(QUORVIN_SCENE_TOOL) + " frame --png frame.png";
  ASSERT_EQ(RunCommand(command).second, 0);
  const std::string frame = folder + "/frame.png";
  ASSERT_TRUE(std::filesystem::exists(frame));
  const auto [size, sizeStatus] = RunCommand("identify -format '%w %h' '" + frame + "'");
  const auto [goldenSize, goldenStatus] = RunCommand(std::string("identify -format '%w %h' '") + QUORVIN_SCENE_GOLDEN + "'");
  ASSERT_EQ(size, goldenSize);
  int width = 0, height = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &width, &height), 2);
  // compare writes the count of differing pixels to its error output.
  const auto [different, compareStatus] = RunCommand("compare -metric AE -fuzz 1.6% '" + frame + "' '" +
                                              QUORVIN_SCENE_GOLDEN + "' null: 2>&1");
  const double apart = std::atof(different.c_str());
  EXPECT_LE(apart, 0.005 * width * height) << different << " pixels apart; the frame stays in " << folder;
  if (apart <= 0.005 * width * height) std::filesystem::remove_all(folder);
}

// The vase scene for each option, drawn by the tool as a user runs it,
// beside its golden picture (looked at when it was made).
TEST_F(SceneToolProgramTest, TheVaseSceneMatchesItsGoldenPictureForEachOption) {
  QUORVIN_REQUIRE_OPENGL();
  if (std::system("compare -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  std::string folder = (std::filesystem::temp_directory_path() / "vase-scene-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string golden = std::filesystem::path(QUORVIN_SCENE_GOLDEN).parent_path().string();
  std::filesystem::copy_file(golden + "/wallpaper.png", folder + "/bricks.png");
#ifdef QUORVIN_SANITIZED
  const std::string checker = "ASAN_OPTIONS=detect_leaks=0 ";
#else
  const std::string checker;
#endif
  const struct {
    const char* arguments;
    const char* golden;
  } cases[] = {{"", "scene_gradient.png"},
               {"--shadows 1", "scene_gradient.png"},
               {"--shadows 2", "scene_shadows.png"},
               {"--mirror", "scene_mirror.png"},
               {"--decals", "scene_decals.png"},
               {"--background solid", "scene_solid.png"},
               {"--background picture:bricks.png", "scene_picture.png"},
               {"--mirror --shadows 2 --decals --background picture:bricks.png", "scene_all.png"}};
  bool allClose = true;
  int drawn = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string png = "scene" + std::to_string(++drawn) + ".png";
    const std::string command = "cd '" + folder + "' && " + checker + std::string(QUORVIN_SCENE_TOOL) + " scene --png " +
                                png + " " + c.arguments;
    ASSERT_EQ(RunCommand(command).second, 0);
    const auto [different, status] = RunCommand("compare -metric AE -fuzz 1.6% '" + folder + "/" + png + "' '" + golden +
                                                "/" + c.golden + "' null: 2>&1");
    const double apart = std::atof(different.c_str());
    EXPECT_LE(apart, 0.005 * 480 * 360) << different << " pixels apart; the picture stays in " << folder;
    allClose = allClose && apart <= 0.005 * 480 * 360;
  }
  EXPECT_EQ(RunCommand(std::string(QUORVIN_SCENE_TOOL) + " scene --shadows 3 2>/dev/null").second, 2) << "usage";
  EXPECT_EQ(RunCommand(std::string(QUORVIN_SCENE_TOOL) + " scene --background tiles 2>/dev/null").second, 2);
  if (allClose) std::filesystem::remove_all(folder);
}

// The vase scene without --png: its window stays on the screen; a click
// gives it the keyboard, Left turns the light (the shadows move) and Escape
// ends the tool.
TEST_F(SceneToolProgramTest, WithoutAPictureFileTheWindowStaysAndTheArrowKeysTurnTheLight) {
  QUORVIN_REQUIRE_OPENGL();
  xtest::XDisplay display;
  if (!display.IsOpen()) GTEST_SKIP() << "no X display";
  constexpr int kLeft = 0, kTop = 0, kWidth = 520, kHeight = 400;  // around the window at (20, 20)
  const std::vector<std::uint32_t> before = display.ShownPixels(kLeft, kTop, kWidth, kHeight);
  const pid_t tool = fork();
  ASSERT_GE(tool, 0);
  if (tool == 0) {
#ifdef QUORVIN_SANITIZED
    // As above: the tool's leak checker is not run from a sanitized test.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    execl(QUORVIN_SCENE_TOOL, QUORVIN_SCENE_TOOL, "scene", "--shadows", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  auto waitFor = [](auto check) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!check()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  };
  // Shown, and drawn: two looks a moment apart agree and differ from before.
  std::vector<std::uint32_t> shown;
  EXPECT_TRUE(waitFor([&] {
    std::vector<std::uint32_t> now = display.ShownPixels(kLeft, kTop, kWidth, kHeight);
    const bool settled = now != before && now == shown;
    shown = std::move(now);
    return settled;
  }));
  display.Click(260, 80);
  display.Key("Left");
  EXPECT_TRUE(waitFor([&] { return display.ShownPixels(kLeft, kTop, kWidth, kHeight) != shown; })) << "the light turned";
  display.Click(260, 80);
  display.Key("Escape");
  int status = -1;
  EXPECT_TRUE(waitFor([&] { return waitpid(tool, &status, WNOHANG) == tool; }));
  if (!WIFEXITED(status)) {
    kill(tool, SIGKILL);
    waitpid(tool, &status, 0);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The scene drawn in this process: the checker quad's two colours at the
// top left, the text's red, the gradient's top and bottom bands.
TEST_F(SceneToolProgramTest, TheReferenceSceneDrawsItsParts) {
  QUORVIN_REQUIRE_OPENGL();
  std::string folder = (std::filesystem::temp_directory_path() / "scene-parts-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  ASSERT_TRUE(scene::WriteSceneTextures(folder));
  ASSERT_TRUE(scene::SceneWindow::UseDataFolder(folder));
  ASSERT_EQ(Display3D::Init(), 1);
  const auto& parameters = Display3D::PresentationParameters();
  const int width = static_cast<int>(parameters.BackBufferWidth), height = static_cast<int>(parameters.BackBufferHeight);
  ASSERT_TRUE(scene::DrawReferenceScene(Window(), width, height));
  std::set<std::uint32_t> quad;
  for (int x = 30; x < 150; x += 9) quad.insert(Pixel(x, 30));
  EXPECT_TRUE(quad.count(0xE8C070) != 0 && quad.count(0x603010) != 0) << quad.size();
  int red = 0;
  for (int y = 15; y < 65; ++y)
    for (int x = 200; x < 370; ++x) red += (Pixel(x, y) >> 16) > 150 && (Pixel(x, y) & 0xFF) < 100 ? 1 : 0;
  EXPECT_GT(red, 200) << "the keyed text";
  EXPECT_LT(Pixel(5, 5) & 0xFF, Pixel(5, height - 5) & 0xFF) << "the gradient lightens downwards";
  std::filesystem::remove_all(folder);
}

}  // namespace
