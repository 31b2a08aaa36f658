// The scene tool as a user runs it: its capability line and its reference
// frame beside the golden picture (ImageMagick's compare).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gl_test_support.h"

namespace {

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

TEST(SceneToolProgramTest, CapsPrintsTheEightWordsOnOneLine) {
  QUORVIN_REQUIRE_OPENGL();
  const auto [output, status] = RunCommand(std::string(QUORVIN_SCENE_TOOL) + " caps");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "1 1 2 0 1 1 8 0\n");
  EXPECT_EQ(RunCommand(std::string(QUORVIN_SCENE_TOOL) + " frame 2>/dev/null").second, 2) << "usage";
}

TEST(SceneToolProgramTest, TheReferenceFrameMatchesItsGoldenPicture) {
  QUORVIN_REQUIRE_OPENGL();
  if (std::system("compare -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  std::string folder = (std::filesystem::temp_directory_path() / "scene-frame-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  // A relative path, as a user gives it.
  const std::string command =
      "cd '" + folder + "' && " + std::string(QUORVIN_SCENE_TOOL) + " frame --png frame.png";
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

}  // namespace
