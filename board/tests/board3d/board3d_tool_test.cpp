// board_tool on the 3D sets: pick prints, for every square, its centre seen
// through the camera and the square picked there, which must be itself in
// every view; render writes the 3D board as a PNG file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

std::string RunTool(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  *status = pclose(pipe);
  return out;
}

TEST(Board3DToolTest, PickFindsEverySquareInEachView) {
  for (const char* options : {"", "--view 1100,0,0", "--view 3000,1047,4000 --flip", "--view 5000,600,800"}) {
    int status = -1;
    const std::string out =
        RunTool(std::string(QUORVIN_BOARD_TOOL) + " pick --board Marbre --pieces Staunton " + options + " 2>&1", &status);
    if (out.find("no 3D device") != std::string::npos && std::getenv("CI") == nullptr) GTEST_SKIP() << out;
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
      // Only the square lines: a sanitized build adds its report after them.
      if (line.size() < 3 || line[0] < 'a' || line[0] > 'h' || line[1] < '1' || line[1] > '8' || line[2] != ' ') continue;
      std::istringstream fields(line);
      std::string square, answer;
      int x = 0, y = 0;
      fields >> square >> x >> y >> answer;
      ++count;
      if (x < 0 || y < 0 || x >= 800 || y >= 600) continue;  // outside the window at this zoom
      EXPECT_EQ(answer, square) << options << " at " << x << "," << y;
    }
    EXPECT_EQ(count, 64) << options;
  }
}

TEST(Board3DToolTest, RenderWritesThe3DBoardAndPickRefuses2DSets) {
  const std::filesystem::path png = std::filesystem::temp_directory_path() / "board3d-tool.png";
  std::filesystem::remove(png);
  int status = -1;
  const std::string out = RunTool(std::string(QUORVIN_BOARD_TOOL) + " render --board \"Noyer 3D\" --pieces Backdoor --fen " +
                                  "'8/8/8/4k3/8/8/4K3/8 w - - 0 1' --png " + png.string() + " 2>&1",
                              &status);
  if (out.find("no 3D device") != std::string::npos && std::getenv("CI") == nullptr) GTEST_SKIP() << out;
  ASSERT_EQ(status, 0) << out;
  EXPECT_GT(std::filesystem::file_size(png), 10000u);
  RunTool(std::string(QUORVIN_BOARD_TOOL) + " pick --board \"Noyer (grand)\" --pieces \"Staunton (grand)\" 2>&1", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
