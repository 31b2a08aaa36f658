// The message API: filters of PeekMessageA, GetMessageA and WM_QUIT,
// TranslateMessage and TranslateAcceleratorA, sending across threads and
// the thread a window answers, hooks, dead windows, window timers and a GetMessageA that sleeps while it waits.
#include <gtest/gtest.h>

#include <vector>

#include "CEventManager.h"
#include "CHWindow.h"
#include "WinMessages.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "idle_test_support.h"
#include "win32_test_support.h"
#include "window_test_support.h"

namespace win32test {
namespace {

// Checks which messages the posting, peeking, sending and dispatching calls hand over, and on
// which thread. Tests post into the calling thread's queue through the API, then take messages out
// with PeekMessageA or GetMessageA, or list the queue in order with QueuedMessages, which removes
// nothing. The queue outlives a test, so the fixture drains it on both sides of one. Where a
// window procedure's side matters, a test reads gReceived or puts a lambda into gReact, which runs
// inside the call that delivers the message.
class MessageApiTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    // Comes after the base setup, so that messages left by making the root window are gone too and
    // a test can compare the whole queue.
    DrainQueue();
  }
  void TearDown() override {
    DrainQueue();
    WindowsTest::TearDown();
  }
  // Asks for the calling thread's queue with thread id 0 and removes index 0, the oldest entry,
  // until the count reaches zero.
  static void DrainQueue() {
    CMessageQueue* queue = nullptr;
    CEventManager::GetQueue(queue, 0);
    while (queue->GetMessageCount() > 0) queue->RemoveMessage(0);
  }
  static std::vector<UINT> QueuedMessages() {
    CMessageQueue* queue = nullptr;
    CEventManager::GetQueue(queue, 0);
    std::vector<UINT> messages;
    MSG msg{};
    // The queue's own GetMessageA reads by index without removing, and its false answer past the
    // last entry ends the loop.
    for (DWORD index = 0; queue->GetMessageA(index, msg); ++index) messages.push_back(msg.message);
    return messages;
  }
};

TEST_F(MessageApiTest, PeekFiltersByWindowAndRangeAndAlwaysPassesQuit) {
  CHWindow* child = MakeChild(root_, 0, 0, 10, 10);
  const HWND childHandle = child->GetHWND();
  // As a window filter, -1 selects messages posted to the thread, whose window is null.
  const HWND threadOnly = reinterpret_cast<HWND>(-1);
  ASSERT_TRUE(PostMessageA(rootHandle(), WM_USER + 1, 0, 0));
  // Thread id 0 means the calling thread here, as the second case shows by finding the message in
  // this queue.
  ASSERT_TRUE(PostThreadMessageA(0, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostMessageA(childHandle, WM_MOUSEMOVE, 0, 0));
  struct Case {
    const char* name;
    HWND window;
    UINT first, last;
    BOOL found;
    UINT expected;
  };
  const Case cases[] = {
      {"no filter takes the oldest", nullptr, 0, 0, TRUE, WM_USER + 1},
      {"(HWND)-1 takes thread messages only", threadOnly, 0, 0, TRUE, WM_USER + 2},
      {"a window takes its own", childHandle, 0, 0, TRUE, WM_MOUSEMOVE},
      {"a parent does not take its children's", rootHandle(), WM_MOUSEFIRST, WM_MOUSELAST, FALSE, 0},
      {"a range of one number", nullptr, WM_USER + 2, WM_USER + 2, TRUE, WM_USER + 2},
      {"a range with nothing in it", nullptr, WM_KEYDOWN, WM_KEYUP, FALSE, 0},
  };
  // PM_NOREMOVE leaves the three messages in place, so the cases don't depend on one another's
  // order.
  for (const Case& c : cases) {
    MSG msg{};
    EXPECT_EQ(PeekMessageA(&msg, c.window, c.first, c.last, PM_NOREMOVE), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(msg.message, c.expected) << c.name;
    }
  }
  PostQuitMessage(3);
  MSG msg{};
  // The filter matches nothing queued: the root has only WM_USER + 1 and the mouse move belongs to
  // the child. The quit comes through all the same, and PM_REMOVE takes it out before the queue is
  // compared.
  EXPECT_TRUE(PeekMessageA(&msg, rootHandle(), WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(QueuedMessages(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_MOUSEMOVE}));
}

TEST_F(MessageApiTest, GetMessageAnswersFalseExactlyOnQuit) {
  PostMessageA(rootHandle(), WM_USER, 0, 0);
  PostQuitMessage(7);
  PostMessageA(rootHandle(), WM_QUIT, 8, 0);
  MSG msg{};
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  // The exit code tells the two quits apart: 7 comes from PostQuitMessage, 8 from the posted
  // WM_QUIT behind it.
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE) << "a posted WM_QUIT too";
  // A null MSG is an error answered with -1, which a loop testing only for nonzero would take for
  // a message.
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(MessageApiTest, TranslatedCharactersComeNext) {
  PostMessageA(rootHandle(), WM_USER, 0, 0);
  MSG key{};
  key.hwnd = rootHandle();
  key.message = WM_KEYDOWN;
  key.wParam = 'A';
  // The character is taken from this field, not worked out from the key code: 'A' in wParam yields
  // a WM_CHAR with 'a'.
  key.mac.character = 'a';
  EXPECT_EQ(TranslateAcceleratorA(rootHandle(), nullptr, &key), 0) << "no table takes a message";
  EXPECT_TRUE(TranslateMessage(&key));
  MSG msg{};
  // WM_USER was posted first, yet WM_CHAR comes out first, so a translated character goes ahead of
  // what is already queued.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_CHAR);
  EXPECT_EQ(msg.wParam, WPARAM{'a'});
  EXPECT_EQ(msg.hwnd, rootHandle());

  key.wParam = 0x25;  // left arrow: no character
  // TRUE means a key message was given, not that a character was made. The character field still
  // holds 'a', so the key code is what prevents a second WM_CHAR.
  EXPECT_TRUE(TranslateMessage(&key));
  key.message = WM_MOUSEMOVE;
  EXPECT_FALSE(TranslateMessage(&key));
  EXPECT_EQ(QueuedMessages(), std::vector<UINT>{WM_USER});
}

TEST_F(MessageApiTest, SendingRunsInTheCallerAndPostingGoesToTheWindowsThread) {
  CHWindow* child = nullptr;
  bool made = false;
  // The window belongs to the thread that constructs it, so a worker makes it. The flag is set
  // after the constructor returns, and the wait therefore can't end with a half-made child.
  const HANDLE worker = StartWorker([&] {
    child = new CHWindow(root_, windowClass_, false);
    made = true;
  });
  RunThreadsUntil([&] { return made; });
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  GiveProcedure(child);
  ASSERT_NE(child->GetWindowThreadID(), GetCurrentThreadId());
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(child->GetHWND(), &process), child->GetWindowThreadID());
  EXPECT_EQ(process, GetCurrentProcessId());
  EXPECT_EQ(GetWindowThreadProcessId(rootHandle(), nullptr), GetCurrentThreadId());
  EXPECT_EQ(GetWindowThreadProcessId(nullptr, nullptr), GetCurrentThreadId()) << "NULL: the calling thread";

  DWORD ranOn = 0;
  gReact = [&](UINT message, LPARAM) {
    if (message == WM_USER) ranOn = GetCurrentThreadId();
  };
  // The send runs the procedure directly on this thread although the window belongs to the worker;
  // the post below lands in the worker's queue and leaves this one empty.
  EXPECT_EQ(SendMessageA(child->GetHWND(), WM_USER, 0, 0), 0);
  EXPECT_EQ(ranOn, GetCurrentThreadId());

  EXPECT_TRUE(PostMessageA(child->GetHWND(), WM_USER + 1, 0, 0));
  EXPECT_TRUE(QueuedMessages().empty());
  CMessageQueue* workerQueue = nullptr;
  CEventManager::GetQueue(workerQueue, child->GetWindowThreadID());
  ASSERT_EQ(workerQueue->GetMessageCount(), 1u);
  // The window's messages leave with it.
  const HWND gone = child->GetHWND();
  // The child pointer is dead from here on, which is why the handle was copied first.
  child->Release();
  EXPECT_EQ(workerQueue->GetMessageCount(), 0u);
  // The 7 and the cleared error code make the result readable: a failed lookup sets the error and
  // leaves the process id untouched.
  process = 7;
  SetLastError(0);
  EXPECT_EQ(GetWindowThreadProcessId(gone, &process), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(process, 7u);
}

// Answers 1 for just one message at one screen point. Had the hook been given client coordinates,
// (5, 6) would not match and the post would succeed.
LRESULT CALLBACK DroppingMouseHook(int, WPARAM message, LPARAM lParam) {
  const auto* record = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
  return message == WM_LBUTTONDOWN && record->pt.x == 55 && record->pt.y == 106 ? 1 : 0;
}

TEST_F(MessageApiTest, AHookThatAnswersNonZeroDropsThePost) {
  const HHOOK hook = SetWindowsHookExA(WH_MOUSE, DroppingMouseHook, nullptr, 0);
  const LPARAM point = 5 | (6 << 16);  // client (5, 6): the screen point (55, 106)
  EXPECT_FALSE(PostMessageA(rootHandle(), WM_LBUTTONDOWN, 0, point));
  EXPECT_TRUE(PostMessageA(rootHandle(), WM_MOUSEMOVE, 0, point));
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(QueuedMessages(), std::vector<UINT>{WM_MOUSEMOVE});
}

TEST_F(MessageApiTest, DeadAndDyingWindowsTakeNothing) {
  CHWindow* child = MakeChild(root_, 0, 0, 10, 10);
  const HWND childHandle = child->GetHWND();
  PostMessageA(childHandle, WM_USER, 0, 0);
  // Both start with the opposite of the expected answer, so the test also fails if WM_DESTROY
  // never reaches the reaction.
  LRESULT sentWhileDying = -1;
  BOOL postedWhileDying = TRUE;
  gReact = [&](UINT message, LPARAM) {
    if (message != WM_DESTROY) return;
    sentWhileDying = SendMessageA(childHandle, WM_USER, 0, 0);
    postedWhileDying = PostMessageA(childHandle, WM_USER, 0, 0);
  };
  child->Release();
  EXPECT_EQ(sentWhileDying, 0);
  EXPECT_FALSE(postedWhileDying);
  EXPECT_TRUE(QueuedMessages().empty()) << "the queued message left with the window";
  EXPECT_FALSE(PostMessageA(childHandle, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageA(childHandle, WM_USER, 0, 0), 0);
  // Stands for a message taken from the queue before its window died.
  MSG stale{};
  stale.hwnd = childHandle;
  stale.message = WM_USER;
  EXPECT_EQ(DispatchMessageA(&stale), 0);
  EXPECT_EQ(DispatchMessageA(nullptr), 0);
}

TEST_F(MessageApiTest, AWindowWhoseProcedureWasClearedAnswersZero) {
  CHWindow* child = MakeChild(root_, 0, 0, 10, 10);
  child->SetValue(GWL_WNDPROC, 0, false);
  EXPECT_EQ(SendMessageA(child->GetHWND(), WM_USER, 0, 0), 0);
  EXPECT_EQ(SendMessageW(child->GetHWND(), WM_USER, 0, 0), 0);
}

// A global, since a plain callback can't capture a local.
DWORD gTimerProcedureTime = 0;
void CALLBACK RecordTimerTime(HWND, UINT, UINT_PTR, DWORD time) { gTimerProcedureTime = time; }

TEST_F(MessageApiTest, GetMessageSleepsUntilTheWindowTimerPosts) {
  ASSERT_EQ(SetTimer(rootHandle(), 5, 200, nullptr), 5u);
  MSG msg{};
  BOOL result = FALSE;
  const IdleCount count = StepClockWhileWaiting([&] { result = GetMessageA(&msg, nullptr, 0, 0); });
  KillTimer(rootHandle(), 5);
  EXPECT_EQ(result, TRUE);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 5u);
  // The 200 given to SetTimer should take about five steps of the test clock; one step either way
  // is allowed.
  EXPECT_GE(count.steps, 4);
  EXPECT_LE(count.steps, 6);
  EXPECT_EQ(count.stepsWhileAsleep, count.steps) << "GetMessageA turned the loop without sleeping";
  gReceived.clear();
  DispatchMessageA(&msg);
  EXPECT_EQ(gReceived, (std::vector<Received>{{rootHandle(), WM_TIMER, 5}}));

  // A timer procedure is called with the message's time.
  MSG timer{};
  timer.message = WM_TIMER;
  timer.lParam = reinterpret_cast<LPARAM>(&RecordTimerTime);
  timer.time = 1234;
  DispatchMessageA(&timer);
  EXPECT_EQ(gTimerProcedureTime, 1234u);
}

}  // namespace
}  // namespace win32test
