/*
 * Exercises scope guards that change the QuickDraw port, graphics world, colours or clip and put
 * the saved value back when they leave scope. The current port is process-wide state, so the
 * fixture gives each test two fresh ports and starts with the first one current. Tests then change
 * state inside nested blocks and compare what is current after each closing brace. Guards in one
 * block are destroyed in reverse order of declaration, and several expectations depend on that
 * order.
 */
#include <gtest/gtest.h>

#include "StSaveQD.h"

namespace {

class Guards : public ::testing::Test {
 protected:
  void SetUp() override {
    first = CreateNewPort();
    second = CreateNewPort();
    SetGWorld(first, nullptr);
  }
  void TearDown() override {
    DisposePort(first);
    DisposePort(second);
  }
  static GrafPtr Current() {
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
  }
  static RGBColor Fore() {
    RGBColor c;
    GetForeColor(&c);
    return c;
  }
  static RGBColor Back() {
    RGBColor c;
    GetBackColor(&c);
    return c;
  }
  // The rectangles are copied out before DisposeRgn, because the region's storage must not be read
  // afterwards.
  static std::vector<Rect> Clip() {
    RgnHandle region = NewRgn();
    GetClip(region);
    std::vector<Rect> rects = region->rects;
    DisposeRgn(region);
    return rects;
  }
  CGrafPtr first = nullptr;
  CGrafPtr second = nullptr;
};

const RGBColor kRed{0xFFFF, 0, 0};
const RGBColor kGreen{0, 0xFFFF, 0};
const RGBColor kBlack{0, 0, 0};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

TEST_F(Guards, PortSwitchesAndComesBack) {
  {
    StSaveQDPort guard(second);
    EXPECT_EQ(Current(), second);
    {
      // A null port still records second, so the SetPort below is undone when this block ends.
      StSaveQDPort inner(static_cast<CGrafPtr>(nullptr));  // saves, leaves the port current
      EXPECT_EQ(Current(), second);
      SetPort(first);
    }
    EXPECT_EQ(Current(), second);
  }
  EXPECT_EQ(Current(), first);
}

TEST_F(Guards, WindowPortAndEarlyRestore) {
  OpaqueWindowPtr window{second};
  StSaveQDPort guard(&window);
  EXPECT_EQ(Current(), second);
  guard.Restore();
  EXPECT_EQ(Current(), first);
  SetPort(second);
  guard.Restore();  // forgotten after the first restore
  EXPECT_EQ(Current(), second);
}

TEST_F(Guards, SaveOverwritesInsteadOfStacking) {
  StSaveQDPort guard;
  SetPort(second);
  // Save runs while second is current and replaces anything recorded earlier, so one Restore leads
  // to second and not to first.
  guard.Save(static_cast<CGrafPtr>(nullptr));
  SetPort(first);
  guard.Restore();
  EXPECT_EQ(Current(), second);
}

TEST_F(Guards, GonePortIsNotRestored) {
  CGrafPtr doomed = CreateNewPort();
  SetPort(doomed);
  {
    StSaveQDPort guard(second);
    // This guard records second, which the guard above has just made current. It is destroyed
    // first and puts second back; the outer guard then finds its saved port gone and leaves second
    // alone.
    StSaveQDGWorld world(first);
    DisposePort(doomed);
  }
  EXPECT_EQ(Current(), second);  // what the inner guard put back
  EXPECT_FALSE(IsValidPort(doomed));
}

TEST_F(Guards, NoValidPortSavesNothing) {
  // With no current port the three guards have nothing to record. The port and clip set inside the
  // block therefore survive it.
  SetGWorld(nullptr, nullptr);
  const Rect small{0, 0, 2, 2};
  {
    StSaveQDClip clip(Rect{0, 0, 1, 1});
    StSaveQDGWorld world(nullptr);
    StSaveQDPort guard(first);
    EXPECT_EQ(Current(), first);
    ClipRect(&small);
  }
  EXPECT_EQ(Current(), first);
  EXPECT_EQ(Clip(), std::vector<Rect>{small});
}

TEST_F(Guards, WorldAndDevice) {
  GDevice device;
  GDPtr devicePtr = &device;
  SetGWorld(first, &devicePtr);
  {
    StSaveQDGWorld guard(second);
    CGrafPtr port;
    GDHandle current;
    GetGWorld(&port, &current);
    EXPECT_EQ(port, second);
    EXPECT_EQ(current, nullptr);
    {
      // Records second with a null device, so undoing the inner change must not bring back the
      // device held by the outer guard.
      StSaveQDGWorld inner(nullptr);
      SetGWorld(first, nullptr);
    }
    GetGWorld(&port, nullptr);
    EXPECT_EQ(port, second);
  }
  CGrafPtr port;
  GDHandle current;
  GetGWorld(&port, &current);
  EXPECT_EQ(port, first);
  EXPECT_EQ(current, &devicePtr);
}

TEST_F(Guards, ColoursOnlyWhatWasGiven) {
  RGBForeColor(&kGreen);
  {
    StSaveQDColours guard(nullptr, &kRed);
    EXPECT_EQ(Fore(), kGreen);
    EXPECT_EQ(Back(), kRed);
    RGBForeColor(&kBlack);
  }
  EXPECT_EQ(Fore(), kBlack);  // the foreground was not saved
  EXPECT_EQ(Back(), kWhite);
}

TEST_F(Guards, NormalizeWithoutSavingLeavesBlackOnWhite) {
  RGBForeColor(&kRed);
  RGBBackColor(&kGreen);
  {
    // Two null colours save nothing, so the black and white set by Normalize remain after the
    // block.
    StSaveQDColours guard(nullptr, nullptr);
    guard.Normalize();
  }
  EXPECT_EQ(Fore(), kBlack);
  EXPECT_EQ(Back(), kWhite);

  RGBForeColor(&kRed);
  {
    StSaveQDColours guard(&kGreen, &kGreen);
    guard.Normalize();
  }
  EXPECT_EQ(Fore(), kRed);
  EXPECT_EQ(Back(), kWhite);
}

TEST_F(Guards, NestedClipsComeBackInReverseOrder) {
  const Rect outer{0, 0, 100, 100};
  const Rect inner{10, 10, 20, 20};
  const std::vector<Rect> wide{StSaveQDClip::kWidestClip};
  {
    StSaveQDClip a(outer);
    EXPECT_EQ(Clip(), std::vector<Rect>{outer});
    {
      RgnHandle region = NewRgn();
      RectRgn(region, &inner);
      StSaveQDClip b(region);
      // The guard must not depend on the caller's region after construction, so it is disposed
      // while b is still active.
      DisposeRgn(region);
      EXPECT_EQ(Clip(), std::vector<Rect>{inner});
      {
        StSaveQDClip c;
        EXPECT_EQ(Clip(), wide);
        StSaveQDClip d(static_cast<RgnHandle>(nullptr));
        EXPECT_EQ(Clip(), wide);
      }
      EXPECT_EQ(Clip(), std::vector<Rect>{inner});
    }
    EXPECT_EQ(Clip(), std::vector<Rect>{outer});
  }
  EXPECT_EQ(Clip(), wide);
}

TEST_F(Guards, ClipGoesBackToItsOwnPort) {
  {
    StSaveQDClip clip(Rect{0, 0, 5, 5});
    // The clip guard must restore the clip of first without making first current again.
    SetPort(second);
  }
  EXPECT_EQ(Current(), second);
  EXPECT_EQ(Clip(), std::vector<Rect>{StSaveQDClip::kWidestClip});
  SetPort(first);
  EXPECT_EQ(Clip(), std::vector<Rect>{StSaveQDClip::kWidestClip});
}

}  // namespace
