// Gamma transfer by formula: the table a formula makes, the formula read
// back from a display's table, and what is recorded when the display
// refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "CGDirectDisplay.h"
#include "Displays.h"

namespace {

// Needed because a table is refused when no controller is attached, and a refused table never
// becomes the display's own.
class AcceptingController : public displayhost::DisplayController {
 public:
  bool SwitchToMode(CGDirectDisplayID, const displayhost::DisplayMode&) override { return true; }
  bool SetTransfer(CGDirectDisplayID, const displayhost::TransferTable&) override { return true; }
  bool Fade(float, float, float, float) override { return true; }
};

class TransferFormulaTest : public ::testing::Test {
 protected:
  // No controller is attached here; a test that wants its tables accepted attaches one itself.
  void SetUp() override {
    displayhost::SetDisplays({displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
    displayhost::ClearRequests();
  }
  void TearDown() override {
    displayhost::SetDisplayController(nullptr);
    displayhost::ClearRequests();
  }
  struct Formula {
    // Minimum, maximum and gamma for red, then green, then blue, in the order of the call's
    // arguments; index 2 is thus the red gamma.
    CGGammaValue values[9] = {};
  };
  static CGError Read(CGDirectDisplayID display, Formula& f) {
    CGGammaValue* v = f.values;
    return CGGetDisplayTransferByFormula(display, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, v + 8);
  }
};

TEST_F(TransferFormulaTest, AFormulaSetIsTheFormulaReadBack) {
  AcceptingController controller;
  displayhost::SetDisplayController(&controller);
  ASSERT_EQ(CGSetDisplayTransferByFormula(1, 0.1f, 0.9f, 2.0f, 0, 1, 1.0f, 0.2f, 0.8f, 0.5f), kCGErrorSuccess);
  const displayhost::TransferTable& table = displayhost::GetRequests().transfers.back().table;
  ASSERT_EQ(table.red.size(), kDisplayTransferSamples);
  EXPECT_NEAR(table.red[0], 0.1, 1e-6);
  EXPECT_NEAR(table.red[255], 0.9, 1e-6);
  // A gamma of 2 bends the ramp: (100 / 255) squared is about 0.154, so the sample is near 0.223
  // where a straight ramp would give 0.414.
  EXPECT_NEAR(table.red[100], 0.1 + 0.8 * std::pow(100.0 / 255.0, 2.0), 1e-5);
  EXPECT_NEAR(table.blue[200], 0.2 + 0.6 * std::pow(200.0 / 255.0, 0.5), 1e-5);

  Formula read;
  ASSERT_EQ(Read(1, read), kCGErrorSuccess);
  const float expected[9] = {0.1f, 0.9f, 2.0f, 0, 1, 1.0f, 0.2f, 0.8f, 0.5f};
  // Looser than the table checks, since each gamma is worked out again from rounded float samples
  // rather than stored.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(read.values[i], expected[i], 1e-3) << i;
}

TEST_F(TransferFormulaTest, ARefusedFormulaIsRecordedAndTheDisplayKeepsItsOwn) {
  // A display no case has changed yet.
  displayhost::SetDisplays({displayhost::Display{2, CGRect{{0, 0}, {800, 600}}}});
  // No controller is attached, so a valid formula is recorded but not carried out.
  EXPECT_EQ(CGSetDisplayTransferByFormula(2, 0, 1, 1.8f, 0, 1, 1.8f, 0, 1, 1.8f), kCGErrorCannotComplete);
  ASSERT_EQ(displayhost::GetRequests().transfers.size(), 1u);
  EXPECT_FALSE(displayhost::GetRequests().transfers[0].carriedOut);
  Formula read;
  ASSERT_EQ(Read(2, read), kCGErrorSuccess);
  EXPECT_NEAR(read.values[2], 1.0f, 1e-4) << "the identity table has gamma 1";
}

TEST_F(TransferFormulaTest, UnknownDisplaysAndNullPointersAreRefused) {
  EXPECT_EQ(CGSetDisplayTransferByFormula(7, 0, 1, 1, 0, 1, 1, 0, 1, 1), kCGErrorIllegalArgument);
  Formula read;
  EXPECT_EQ(Read(7, read), kCGErrorIllegalArgument);
  // Eight real slots and a null ninth: the last pointer alone must cause the refusal.
  CGGammaValue v[8] = {};
  EXPECT_EQ(CGGetDisplayTransferByFormula(1, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, nullptr),
            kCGErrorIllegalArgument);
  // The refused setter for display 7 leaves no request behind.
  EXPECT_TRUE(displayhost::GetRequests().transfers.empty());
}

}  // namespace
