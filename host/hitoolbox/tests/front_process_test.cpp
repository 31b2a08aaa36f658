// Bringing the program in front of other programs: only its own process
// can be, and what shows its screen is asked to come forward.
#include "window_test_support.h"

namespace {

class CountingPresenter final : public wshost::ScreenPresenter {
 public:
  void Present(const std::uint32_t*, std::size_t, const std::vector<Rect>&) override {}
  void BringForward() override { ++broughtForward; }
  int broughtForward = 0;
};

TEST(FrontProcess, OnlyTheCurrentProcessComesForwardThroughItsScreen) {
  CountingPresenter presenter;
  wshost::SetScreenPresenter(&presenter);
  ProcessSerialNumber self{};
  ASSERT_EQ(GetCurrentProcess(&self), noErr);
  EXPECT_EQ(SetFrontProcess(&self), noErr);
  EXPECT_EQ(presenter.broughtForward, 1);
  const ProcessSerialNumber other{0, 77};
  EXPECT_EQ(SetFrontProcess(&other), procNotFound);
  EXPECT_EQ(SetFrontProcess(nullptr), paramErr);
  EXPECT_EQ(presenter.broughtForward, 1);
  wshost::SetScreenPresenter(nullptr);
  EXPECT_EQ(SetFrontProcess(&self), noErr);  // nothing shows the screen: nothing to bring
}

}  // namespace
