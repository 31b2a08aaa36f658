// The 3D board's camera: zoom, tilt and turn limits and snapping, the hand
// cursor, the board kept inside the window, and picking: every square's
// centre seen through the camera picks that square in eight views.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "board3d_scene.h"

namespace {

using board3dtest::Board3DScene;

// A renderer with no board behind it: the camera alone.
class Board3DCameraTest : public ::testing::Test {
 protected:
  // The room rectangle gives the camera its window size; the drag test's right edge of 800 comes
  // from it.
  void SetUp() override {
    RECT room{0, 0, 800, 600};
    camera_.SizeBoardToRoom(&room);
  }
  DisplayBoard_3D camera_{nullptr};
};

TEST_F(Board3DCameraTest, ZoomTiltAndTurnAreLimited) {
  struct Case {
    int zoom, zoomStored;
  };
  // Zooms outside 1100 to 5000 are stored as the nearer limit, and a value between them is kept
  // unchanged.
  for (const Case c : {Case{0, 1100}, Case{9999, 5000}, Case{2500, 2500}}) {
    camera_.SetBoardSize(c.zoom);
    EXPECT_EQ(camera_.GetBoardSize(), c.zoomStored) << c.zoom;
  }
  // Tilt is held at its limits of 0 and 1047, in thousandths of a radian, so the largest tilt is
  // about 60 degrees.
  camera_.SetBoardAngle(-5);
  EXPECT_EQ(camera_.GetBoardAngle(), 0);
  camera_.SetBoardAngle(2000);
  EXPECT_EQ(camera_.GetBoardAngle(), 1047);
  // Turn wraps round instead of stopping: a full turn is 6283 thousandths of a radian, and 6283 -
  // 1000 gives 5283.
  camera_.SetBoardRotation(-1000);
  EXPECT_EQ(camera_.GetBoardRotation(), 5283);
}

TEST_F(Board3DCameraTest, TurnJustPastAHalfTurnSnapsButKeepsItsAnswer) {
  camera_.SetBoardSize(2500);
  camera_.SetBoardAngle(0);
  camera_.SetBoardRotation(3142);
  camera_.SettingsChanged(0x8000);
  // The matrix is copied by value, so the half turn can still be compared after the camera has
  // been updated again.
  const Display3D::Matrix halfTurn = *camera_.Inspect().board;
  // 3160 lies 18 past the half turn at 3142. The getter must still return 3160 while the board
  // matrix equals that of the half turn. Unsnapped, its sine would be about 0.018, well outside
  // the 0.002 tolerance.
  camera_.SetBoardRotation(3160);
  camera_.SettingsChanged(0x8000);
  EXPECT_EQ(camera_.GetBoardRotation(), 3160);
  const Display3D::Matrix snapped = *camera_.Inspect().board;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(snapped.m[i][j], halfTurn.m[i][j], 2e-3f);
  camera_.SetBoardRotation(3100);
  camera_.SettingsChanged(0x8000);
  // The sine of 3.1 radians is about 0.0416, just over the bound, whereas a snapped board would
  // give nearly zero here.
  EXPECT_GT(std::fabs(camera_.Inspect().board->m[0][1]), 0.04f) << "3100 does not snap";
}

TEST_F(Board3DCameraTest, HandCursorFollowsTheFieldOfView) {
  struct Case {
    int zoom, hand;
  };
  // The cases stand close to where the answer changes: 2 at 1666 but 1 at 1680, and 1 at 3333 but
  // 0 at 3334.
  for (const Case c : {Case{1666, 2}, Case{1680, 1}, Case{3333, 1}, Case{3334, 0}}) {
    camera_.SetBoardSize(c.zoom);
    EXPECT_EQ(camera_.GetHandCursor(), c.hand) << c.zoom;
  }
  // Half of 0.5603816 has a tangent of about 0.2878, so the expected scale is close to 3.475.
  camera_.SetBoardSize(1680);
  camera_.SettingsChanged(0x8000);
  // The field of view of 1680 is 0.5603816 radians: the projection's y
  // scale is its cotangent of half.
  EXPECT_NEAR(camera_.Inspect().projection->m[1][1], 1.0f / std::tan(0.5603816f / 2), 1e-4f);
}

TEST_F(Board3DCameraTest, BoardDraggedFarRightStopsWithItsCentreOnTheEdge) {
  camera_.SetBoardSize(2500);
  camera_.SettingsChanged(0x8000);
  camera_.SetBoardPos(POINT{400, 300}, true);
  camera_.SettingsChanged(0x8000);
  // The drag's result means something only from a known start, so the test stops here if the
  // centre was not placed at 400.
  ASSERT_EQ(camera_.GetBoardPos(true).x, 400);
  camera_.DragBoard(POINT{0, 0}, true);
  // Unlimited, a pull of 5000 pixels would take the centre from 400 to 5400; it is held at the
  // room's right edge, and y stays at 300.
  camera_.DragBoard(POINT{5000, 0}, false);
  EXPECT_EQ(camera_.GetBoardPos(true).x, 800);
  EXPECT_EQ(camera_.GetBoardPos(true).y, 300);
}

TEST_F(Board3DCameraTest, WithoutACameraNothingIsPickedAndADragDrawsNothing) {
  // Unlike the fixture's camera, this renderer has had no SizeBoardToRoom call. Picking then
  // answers 255 for no square, and DragPiece still returns 1.
  DisplayBoard_3D unset(nullptr);
  EXPECT_EQ(unset.GetSquareFromPoint(POINT{10, 10}, false), 255);
  EXPECT_EQ(unset.DragPiece(POINT{10, 10}, 0x15), 1);
}

TEST_F(Board3DCameraTest, ZoomKeepsTheCentre) {
  camera_.SetBoardSize(2500);
  camera_.SettingsChanged(0x8000);
  camera_.SetBoardPos(POINT{350, 280}, true);
  camera_.SettingsChanged(0x8000);
  camera_.SetBoardSize(4000);
  camera_.SettingsChanged(0x8000);
  const POINT centre = camera_.GetBoardPos(true);
  // Positions are whole pixels, so one pixel of rounding is allowed after the change of zoom.
  EXPECT_NEAR(centre.x, 350, 1);
  EXPECT_NEAR(centre.y, 280, 1);
}

// Every square's centre, projected, picks the square, in eight views.
TEST(Board3DPickTest, EverySquareCentrePicksItsSquareInEightViews) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton"));
  struct View {
    const char* name;
    int zoom, tilt, turn;
    bool flipped;
  };
  const View views[] = {{"default", 2600, 750, 0, false}, {"flipped", 2600, 750, 0, true},
                        {"tilt 0", 2600, 0, 0, false},    {"tilt max", 2600, 1047, 0, false},
                        {"turn 800", 2600, 750, 800, false}, {"turn 4000", 2600, 750, 4000, false},
                        {"zoom 1100", 1100, 750, 0, false},  {"zoom 5000", 5000, 750, 0, false}};
  for (const View& view : views) {
    // The side at the bottom is set before View, whose SettingsChanged calls come after it. The
    // expected square bytes are the same for both orientations.
    scene.Board().GetSettings()->blackOnBottom = view.flipped ? 1 : 0;
    scene.View(view.zoom, view.tilt, view.turn);
    DisplayBoard_3D* renderer = scene.Renderer();
    for (int row = 0; row < 8; ++row) {
      for (int file = 0; file < 8; ++file) {
        const unsigned char square = static_cast<unsigned char>(row * 16 + file);
        // The board is centred on the origin with squares one unit wide. Row 0 is rank 8, so a8
        // has its centre at (-3.5, 3.5) and h1 at (3.5, -3.5).
        const POINT point = renderer->ProjectToWindow(
            Display3D::Vector3{static_cast<float>(file) - 3.5f, static_cast<float>(7 - row) - 3.5f, 0});
        // A close or turned view can push squares out of the window, and those have no visible
        // point to pick.
        if (point.x < 0 || point.y < 0 || point.x >= board3dtest::kWidth || point.y >= board3dtest::kHeight) continue;
        EXPECT_EQ(renderer->GetSquareFromPoint(point, false), square) << view.name << " square " << int(square);
      }
    }
  }
}

TEST(Board3DPickTest, FromStraightAboveEveryPieceIsFoundAtItsSquare) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  // With tilt 0 the camera looks straight down, so a tall piece does not hide the square behind
  // it.
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 2600, 0, 0));
  scene.SetUpInitialPosition();
  scene.Draw();
  const std::vector<unsigned char> position = board3dtest::InitialPosition();
  DisplayBoard_3D* renderer = scene.Renderer();
  for (int square = 0; square < 128; ++square) {
    // A square byte with bit 0x08 or 0x80 set is off the board; the 64 bytes left are the real
    // squares.
    if ((square & 0x88) != 0) continue;
    const POINT point = renderer->ProjectToWindow(Display3D::Vector3{
        static_cast<float>(square & 7) - 3.5f, static_cast<float>(7 - (square >> 4)) - 3.5f, 0});
    unsigned char found = 0;
    const unsigned char piece = renderer->GetPieceFromPoint(point, &found);
    EXPECT_EQ(found, square);
    // An empty square must report 255 as its piece, although the square itself is still found.
    EXPECT_EQ(piece, position[static_cast<std::size_t>(square)] != 0 ? position[static_cast<std::size_t>(square)] : 255)
        << square;
  }
}

TEST(Board3DPickTest, APointOnTheFrameIsTheBoardButNoSquare) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 2600, 0, 0));
  scene.Draw();
  // The squares end at x -4, so -4.4 lies on the frame, slightly below the playing surface. Such a
  // point gives 254 as its square and 255 as its piece.
  const POINT onFrame = scene.Renderer()->ProjectToWindow(Display3D::Vector3{-4.4f, 0.2f, -0.02f});
  unsigned char square = 0;
  EXPECT_EQ(scene.Renderer()->GetPieceFromPoint(onFrame, &square), 255);
  EXPECT_EQ(square, 254);
}

TEST(Board3DPickTest, AGhostIsNotHitAndADragIsAddedAnew) {
  Board3DScene scene;
  BOARD3D_REQUIRE(scene);
  ASSERT_TRUE(scene.Load("Marbre", "Staunton", 2600, 0, 0));
  scene.Board().AddGhostPiece(0x11, 0x44);  // a white queen's ghost on e4
  scene.Draw();
  DisplayBoard_3D* renderer = scene.Renderer();
  // The byte 0x44 is file 4 and row 4, so the centre is at x 4 - 3.5 = 0.5 and y 7 - 4 - 3.5 =
  // -0.5.
  const POINT e4 = renderer->ProjectToWindow(Display3D::Vector3{0.5f, -0.5f, 0});
  unsigned char square = 0;
  EXPECT_EQ(renderer->GetPieceFromPoint(e4, &square), 255) << "the ghost is seen through";
  EXPECT_EQ(square, 0x44);
  // A drag, its end, and a new drag: the piece is shown again, not moved
  // as an instance that no longer exists.
  auto near = [](std::uint32_t a, std::uint32_t b) {
    // Two colours count as the same when no channel differs by more than 16, which leaves room for
    // small rendering differences.
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 16) return false;
    return true;
  };
  const std::uint32_t before = Board3DScene::ReadFrame().At(e4.x, e4.y);
  // DragPiece puts the piece in the picture itself, so the frame is read without a Draw. Ending
  // the drag with 255 returns 0, and the test draws once before it looks for the old colour.
  EXPECT_EQ(renderer->DragPiece(e4, 0x24), 1);
  EXPECT_FALSE(near(Board3DScene::ReadFrame().At(e4.x, e4.y), before)) << "the dragged black knight is shown";
  EXPECT_EQ(renderer->DragPiece(e4, 255), 0);
  scene.Draw();
  EXPECT_TRUE(near(Board3DScene::ReadFrame().At(e4.x, e4.y), before)) << "the drag's end removes the piece";
  EXPECT_EQ(renderer->DragPiece(e4, 0x24), 1);
  EXPECT_FALSE(near(Board3DScene::ReadFrame().At(e4.x, e4.y), before)) << "the next drag shows it again";
  // The dragged piece under the pointer is no piece of a8.
  unsigned char under = 0;
  renderer->GetPieceFromPoint(e4, &under);
  EXPECT_EQ(under, 0x44);
  // A byte that is no piece is never shown.
  renderer->DragPiece(e4, 255);
  // The call still returns 1 for this byte, so only the unchanged picture shows that nothing was
  // added.
  EXPECT_EQ(renderer->DragPiece(e4, 0x17), 1);
  EXPECT_TRUE(near(Board3DScene::ReadFrame().At(e4.x, e4.y), before));
  renderer->DragPiece(e4, 255);
}

}  // namespace
