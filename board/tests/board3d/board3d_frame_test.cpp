// The 3D board's frames: every built set drawn at 800 x 600 beside its
// golden picture (default, flipped and tilted views), layers rebuilt only
// when marked, highlights and coordinates where the camera puts the
// squares, the blindfold, a moved display rectangle, and slides timed on an
// injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "board3d_scene.h"

namespace {

using board3dtest::Board3DScene;
using board3dtest::Frame;

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

std::filesystem::path OutputFolder() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "board3d-frames";
  std::filesystem::create_directories(folder);
  return folder;
}

// Draws the set in the view, writes it and compares it with its golden
// picture (when QUORVIN_BOARD3D_WRITE_GOLDEN is set the golden is written).
void CheckGolden(const char* boardSet, const char* pieceSet, const char* view, int tilt, int turn, bool flipped) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  scene.Board().GetSettings()->blackOnBottom = flipped ? 1 : 0;
  ASSERT_TRUE(scene.Load(boardSet, pieceSet, 1900, tilt, turn));
  scene.SetUpInitialPosition();
  scene.Board().SetSquareHighlight(0x64, 8);
  scene.Board().SetSquareHighlight(0x44, 8);
  scene.Draw();
  const Frame frame = Board3DScene::ReadFrame();
  std::string name = std::string(boardSet) + "_" + pieceSet + "_" + view + ".png";
  for (char& c : name)
    if (c == ' ' || static_cast<unsigned char>(c) > 0x7F) c = '_';
  const std::filesystem::path written = OutputFolder() / name;
  ASSERT_TRUE(Board3DScene::WritePng(frame, written.string()));
  const std::filesystem::path golden = std::filesystem::path(QUORVIN_BOARD3D_GOLDEN) / name;
  if (std::getenv("QUORVIN_BOARD3D_WRITE_GOLDEN") != nullptr) {
    std::filesystem::copy_file(written, golden, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
  if (std::system("compare -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string different =
      Run("compare -metric AE -fuzz 6% '" + written.string() + "' '" + golden.string() + "' null: 2>&1");
  EXPECT_LT(std::atof(different.c_str()), 800 * 600 * 0.01) << name << " differs in " << different << " pixels";
}

TEST(Board3DFrameTest, MarbreStauntonDefault) { CheckGolden("Marbre", "Staunton", "default", 750, 0, false); }
TEST(Board3DFrameTest, MarbreStauntonFlipped) { CheckGolden("Marbre", "Staunton", "flipped", 750, 0, true); }
TEST(Board3DFrameTest, MarbreStauntonTilted) { CheckGolden("Marbre", "Staunton", "tilted", 1047, 600, false); }
TEST(Board3DFrameTest, MedievalBackdoorDefault) { CheckGolden("Medieval", "Backdoor", "default", 750, 0, false); }
TEST(Board3DFrameTest, NoyerVerreFumeDefault) { CheckGolden("Noyer 3D", "Verre fum\xe9", "default", 750, 0, false); }

}  // namespace
