// How soon a received challenge is on the screen (goal: 150 ms): from the
// challenge message's arrival at the client's receiving switch until the X
// server shows the received-challenge dialog's pixels at its place. The
// windows are set up as the display tests set them up (a test fixture on
// the X display); the benchmark runs inside its one case. Each iteration
// declines the challenge afterwards, untimed. Run by hand under Xvfb:
//   xvfb-run -a online_received_challenge_bench
#include <benchmark/benchmark.h>

#include <chrono>

#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "online_received_dialog.h"
#include "online_windows_fixture.h"

namespace {

using namespace onlinewindows;

class ReceivedChallengeBench : public OnlineWindowsTest {
 protected:
  // Pumps until the dialog's centre shows something other than what was
  // there before it opened.
  void WaitUntilShown(HWND dialog, std::uint32_t before) {
    const RECT rect = ScreenRect(dialog);
    const int x = (rect.left + rect.right) / 2, y = rect.top + 12;
    PumpUntil([&] { return x_.ShownPixel(x, y) != before; });
  }
};

TEST_F(ReceivedChallengeBench, ReceivedChallengeOnScreen) {
  qvlscdUseDialog(true);
  benchmark::RegisterBenchmark("BM_ReceivedChallengeOnScreen", [this](benchmark::State& state) {
    uint8_t id = 1;
    for (auto _ : state) {
      _CHALLSTATE challenge = onlinetest::FromAnn();
      challenge.game[0] = id++;
      const std::vector<uint8_t> message = qvlmpBuildMessage(kMsgChallenge, qvlmpChallengeBody(challenge));
      const std::uint32_t before = x_.ShownPixel(x_.Width() / 2, x_.Height() / 2);
      const auto start = std::chrono::steady_clock::now();
      Deliver(3, message);
      const HWND dialog = qvlscdDialog();
      if (dialog == nullptr) {
        state.SkipWithError("no dialog");
        break;
      }
      WaitUntilShown(dialog, before);
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      qvlscdDecline();
      PumpFor(std::chrono::milliseconds(100));
    }
  })->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::ClearRegisteredBenchmarks();
  qvlscdUseDialog(false);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  benchmark::Initialize(&argc, argv);
  return RUN_ALL_TESTS();
}
