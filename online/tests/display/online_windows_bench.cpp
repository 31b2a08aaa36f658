// How soon a received challenge is on the screen (goal: 150 ms): from the
// challenge message's arrival at the client's receiving switch until the X
// server shows the received-challenge dialog's pixels at its place. And a
// chat line added to the chat window's full list of 5,000 lines and drawn
// (goal: 2 ms): the line's entry, the trimming and the list's repaint. The
// windows are set up as the display tests set them up (a test fixture on
// the X display); the benchmark runs inside its one case. Each iteration
// declines the challenge afterwards, untimed. Run by hand under Xvfb:
//   xvfb-run -a online_windows_bench
#include <benchmark/benchmark.h>

#include <chrono>

#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "online_chat.h"
#include "online_chat_window.h"
#include "online_received_dialog.h"
#include "online_windows_fixture.h"

namespace {

using namespace onlinewindows;

class OnlineWindowsBench : public OnlineWindowsTest {
 protected:
  // Pumps until the dialog's centre shows something other than what was
  // there before it opened.
  void WaitUntilShown(HWND dialog, std::uint32_t before) {
    const RECT rect = ScreenRect(dialog);
    const int x = (rect.left + rect.right) / 2, y = rect.top + 12;
    PumpUntil([&] { return x_.ShownPixel(x, y) != before; });
  }
};

TEST_F(OnlineWindowsBench, ReceivedChallengeOnScreen) {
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

TEST_F(OnlineWindowsBench, ChatLineAddedAndDrawn) {
  const HWND window = qvlChatDlg_Create(appWindow_, hInstApp);
  ASSERT_NE(window, nullptr);
  mwWindowInfo(kMwShow, chatdlg::kManagedId, kMwShowShow);
  for (int i = 0; i < 5000; ++i) qvlChatDlg_MLAddEntry("ligne " + std::to_string(i), "Ann", kChatSeveral);
  PumpFor(std::chrono::milliseconds(200));
  const HWND list = GetDlgItem(window, chatdlg::kMessages);
  benchmark::RegisterBenchmark("BM_ChatLineAddedAndDrawn", [&](benchmark::State& state) {
    for (auto _ : state) {
      qvlChatDlg_MLAddEntry("Ann dit : une ligne de plus", "Ann", kChatSeveral);
      UpdateWindow(list);
      state.PauseTiming();
      while (qvlChatState().lines.size() < 5000) qvlChatDlg_MLAddEntry("ligne", "Ann", kChatSeveral);
      UpdateWindow(list);
      state.ResumeTiming();
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::ClearRegisteredBenchmarks();
  qvlChatDlg_Destroy(window);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  benchmark::Initialize(&argc, argv);
  return RUN_ALL_TESTS();
}
