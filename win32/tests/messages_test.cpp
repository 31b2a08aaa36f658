/*
 * Checks the message queues, thread timers, hook chains and registered message names that
 * CEventManager runs. Each thread id leads to one queue, made when first asked for; posted
 * messages and timer messages are added to it, stamped with a time and a mouse position. Timers
 * only post, and their procedure runs when InvokeTimer is called. Queues can hold messages from
 * earlier work, so tests empty them before relying on their contents. The callbacks have no way to
 * reach a test's locals, so they report through global vectors that tests clear first.
 */
#include <string>
#include <vector>

#include "CEventManager.h"
#include "Events.h"
#include "HostInput.h"
#include "WinMessages.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

using Win32MessageQueueTest = Win32Test;

// The empty braces zero the fields not set here, including the window, time and position.
Wyndle::tagMSG Message(UINT message, WPARAM wParam = 0) {
  Wyndle::tagMSG msg{};
  msg.message = message;
  msg.wParam = wParam;
  return msg;
}

// Reads by index until the queue reports no message there. Reading copies and removes nothing, so
// a test can list the same queue repeatedly.
std::vector<UINT> MessagesOf(const CMessageQueue& queue) {
  std::vector<UINT> messages;
  Wyndle::tagMSG msg{};
  for (DWORD index = 0; queue.GetMessageA(index, msg); ++index) messages.push_back(msg.message);
  return messages;
}

void Empty(CMessageQueue& queue) {
  while (queue.GetMessageCount() > 0) queue.RemoveMessage(0);
}

// Moves the mouse without leaving events behind.
void MoveMouseTo(float x, float y) {
  // The sink swallows the event that the move produces, while the new mouse position stays for
  // later messages to pick up. It has to be in place before the move and taken away after it.
  carbonhost::SetInputEventSink([](EventRef) {});
  carbonhost::TranslateMouseInput({carbonhost::MouseAction::kMoved, {x, y}, {}});
  carbonhost::SetInputEventSink(nullptr);
}

TEST_F(Win32MessageQueueTest, QueuesAreMadeOnDemandOncePerThreadId) {
  CMessageQueue* first = nullptr;
  ASSERT_TRUE(CEventManager::GetQueue(first, 4242));
  EXPECT_EQ(first->GetThreadID(), 4242u);
  CMessageQueue* again = nullptr;
  ASSERT_TRUE(CEventManager::GetQueue(again, 4242));
  EXPECT_EQ(again, first);
  EXPECT_TRUE(PostThreadMessageA(4243, WM_USER, 1, 2));  // an id of no thread still gets a queue
  CMessageQueue* posted = nullptr;
  CEventManager::GetQueue(posted, 4243);
  // Only the newest message is checked, so anything queued earlier for this id would not matter.
  EXPECT_EQ(MessagesOf(*posted).back(), WM_USER);
  Empty(*posted);
  CMessageQueue* own = nullptr;
  // An id of 0 stands for the calling thread.
  CEventManager::GetQueue(own, 0);
  EXPECT_EQ(own->GetThreadID(), GetCurrentThreadId());
}

TEST_F(Win32MessageQueueTest, FrontMessagesComeFirstAndRemovalKeepsTheOrder) {
  CMessageQueue queue(77);
  queue.AddMessage(false, Message(1));
  queue.AddMessage(false, Message(2));
  // Goes ahead of everything queued: 1, 2 becomes 3, 1, 2, and the later 4 still joins at the
  // back. Removal is by position, so index 1 then takes out message 1.
  queue.AddMessage(true, Message(3));
  queue.AddMessage(false, Message(4));
  EXPECT_EQ(MessagesOf(queue), (std::vector<UINT>{3, 1, 2, 4}));
  queue.RemoveMessage(1);
  queue.RemoveMessage(10);  // past the end: nothing
  EXPECT_EQ(MessagesOf(queue), (std::vector<UINT>{3, 2, 4}));
  // The index equal to the count is the first one past the end. A failed read must leave the
  // caller's structure alone, which the 99 and 5 show.
  Wyndle::tagMSG untouched = Message(99, 5);
  EXPECT_FALSE(queue.GetMessageA(queue.GetMessageCount(), untouched));
  EXPECT_EQ(untouched.message, 99u);
  EXPECT_EQ(untouched.wParam, 5u);
  queue.SetCurrentMessage(Message(2));
  EXPECT_EQ(queue.GetCurrentMessage().message, 2u);
  queue.LockQueue();
  queue.LockQueue();  // re-entrant
  EXPECT_TRUE(queue.IsLocked());
  queue.UnlockQueue();
  queue.UnlockQueue();
  EXPECT_FALSE(queue.IsLocked());
}

TEST_F(Win32MessageQueueTest, MessageFromAMouseEventCarriesItsTimeAndLocation) {
  // A position unlike the event's own: the first message must ignore it and the second, whose
  // event has no location, must use it.
  MoveMouseTo(5, 6);
  EventRef event = nullptr;
  // Event times are in seconds and message times in whole milliseconds: 1234.5678 s is 1234567.8
  // ms, cut to 1234567.
  ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 1234.5678, 0, &event), 0);
  // The fraction is cut towards zero, so -300.9 becomes -300. 40000 does not fit in 16 signed bits
  // and wraps to 40000 - 65536 = -25536.
  const CGPoint location{-300.9f, 40000.0f};
  SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof location, &location);
  CMessageQueue queue(5);
  const Wyndle::MacMSG mac{'q', shiftKey, 1};
  queue.AddMessage(false, reinterpret_cast<HWND>(0x10), WM_LBUTTONDOWN, 1, 0x00200010, event, &mac);
  Wyndle::tagMSG msg{};
  ASSERT_TRUE(queue.GetMessageA(0, msg));
  EXPECT_EQ(msg.hwnd, reinterpret_cast<HWND>(0x10));
  EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(msg.lParam, 0x00200010);
  EXPECT_EQ(msg.time, 1234567u);
  EXPECT_EQ(msg.pt.x, -300);
  EXPECT_EQ(msg.pt.y, static_cast<std::int16_t>(40000));  // QuickDraw keeps 16 bits, signed
  EXPECT_EQ(msg.mac.character, 'q');
  EXPECT_EQ(msg.mac.modifiers, shiftKey);
  EXPECT_EQ(msg.mac.inputMethodOpen, 1u);

  EventRef key = nullptr;  // an event without a location: where the mouse is
  ASSERT_EQ(CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 10.0, 0, &key), 0);
  queue.AddMessage(false, nullptr, WM_KEYDOWN, 0x41, 0, key, nullptr);
  ASSERT_TRUE(queue.GetMessageA(1, msg));
  EXPECT_EQ(msg.time, 10000u);
  EXPECT_EQ(msg.pt.x, 5);
  EXPECT_EQ(msg.pt.y, 6);
  // msg still held 'q' from the first read, so this shows that a message added without Mac data
  // comes back with that field zeroed.
  EXPECT_EQ(msg.mac.character, 0);
  ReleaseEvent(event);
  ReleaseEvent(key);
}

TEST_F(Win32MessageQueueTest, PostedThreadMessageCarriesTheTickCountAndTheMousePosition) {
  MoveMouseTo(-12, 345);
  CMessageQueue* queue = nullptr;
  CEventManager::GetQueue(queue, 0);
  Empty(*queue);
  ASSERT_TRUE(PostThreadMessageA(0, WM_USER + 1, 7, -8));
  Wyndle::tagMSG msg{};
  ASSERT_TRUE(queue->GetMessageA(0, msg));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, WM_USER + 1);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(msg.lParam, -8);
  // An exact match needs a clock that stands still between the post and this check.
  EXPECT_EQ(msg.time, GetTickCount());
  EXPECT_EQ(msg.pt.x, -12);
  EXPECT_EQ(msg.pt.y, 345);
  EXPECT_TRUE(CEventManager::IsMessageWaiting());
  Empty(*queue);
  EXPECT_FALSE(CEventManager::IsMessageWaiting());
}

std::vector<std::pair<UINT_PTR, DWORD>> gTimerCalls;
// Called through InvokeTimer, not when the period ends; the time it receives is the tick count of
// that call.
void CALLBACK TimerProc(HWND window, UINT message, UINT_PTR id, DWORD time) {
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(message, WM_TIMER);
  gTimerCalls.emplace_back(id, time);
}

TEST_F(Win32MessageQueueTest, ThreadTimerPostsTimerMessagesToTheMainThread) {
  CMessageQueue* main = nullptr;
  CEventManager::GetQueue(main, GetCurrentThreadId());
  Empty(*main);
  // Without a window the caller's id of 0 is replaced by a new one, which the later calls must
  // use.
  const UINT_PTR id = SetTimer(nullptr, 0, 100, TimerProc);
  ASSERT_NE(id, 0u);
  // Posted by the timer while a worker runs: still the main thread's.
  const ClockMover mover(10ms);
  const HANDLE worker = StartWorker([] { Wyndle::Sleep(250); });
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  // With a period of 100 ms the timer comes due at 100 and 200 within the 250 ms sleep, hence two
  // messages. They sit in the main thread's queue although the worker was running at the time.
  ASSERT_EQ(MessagesOf(*main), (std::vector<UINT>{WM_TIMER, WM_TIMER}));
  Wyndle::tagMSG msg{};
  main->GetMessageA(0, msg);
  EXPECT_EQ(msg.wParam, id);
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&TimerProc));
  Empty(*main);
  gTimerCalls.clear();
  EXPECT_TRUE(CEventManager::InvokeTimer(nullptr, id));
  ASSERT_EQ(gTimerCalls.size(), 1u);
  EXPECT_EQ(gTimerCalls[0].first, id);
  EXPECT_EQ(gTimerCalls[0].second, GetTickCount());
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_FALSE(KillTimer(nullptr, id));
  EXPECT_FALSE(CEventManager::InvokeTimer(nullptr, id));
  const DWORD before = main->GetMessageCount();
  // 300 ms would be three periods of the killed timer, so an unchanged count shows that it no
  // longer posts.
  Advance(300ms);
  TurnEventLoop();
  EXPECT_EQ(main->GetMessageCount(), before);
}

TEST_F(Win32MessageQueueTest, UnknownTimersAndWindowsThatAreNoWindows) {
  EXPECT_FALSE(KillTimer(nullptr, 12345));
  // A live handle of another kind, so SetTimer must check that the handle is a window and not just
  // that it is valid.
  const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  SetLastError(0);
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(event), 1, 100, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(KillTimer(reinterpret_cast<HWND>(event), 1));
  const UINT_PTR withoutProcedure = SetTimer(nullptr, 0, 50, nullptr);
  // The timer exists, but with no procedure there is nothing to call, which is reported as FALSE.
  EXPECT_FALSE(CEventManager::InvokeTimer(nullptr, withoutProcedure));
  KillTimer(nullptr, withoutProcedure);
  CloseHandle(event);
}

// Hooks record their calls; each passes the call on, unless told to stop.
std::vector<std::string> gHookCalls;

template <int N>
LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
// Hook<N> looks up its own handle in slot N, so a test must store the handle there before the hook
// runs. Slot 0 stays unused.
HHOOK gHooks[4];

template <int N>
LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
  gHookCalls.push_back("hook " + std::to_string(N) + " " + std::to_string(wParam));
  const LRESULT next = CallNextHookEx(gHooks[N], code, wParam, lParam);
  // Makes the result spell out the chain. The last hook gets 0 from CallNextHookEx and returns 3,
  // the second returns 3 * 10 + 2 = 32 and the first 32 * 10 + 1 = 321.
  return next * 10 + N;
}

TEST_F(Win32MessageQueueTest, HooksRunInInstallOrderAndPassCallsAlongTheChain) {
  gHookCalls.clear();
  EXPECT_FALSE(CEventManager::IsHookActive(WH_MOUSE));
  EXPECT_EQ(CEventManager::InvokeHook(WH_MOUSE, HC_ACTION, 1, 0), 0);
  gHooks[1] = SetWindowsHookExA(WH_MOUSE, Hook<1>, nullptr, 0);
  gHooks[2] = SetWindowsHookExA(WH_MOUSE, Hook<2>, nullptr, GetCurrentThreadId());
  gHooks[3] = SetWindowsHookExA(WH_MOUSE, Hook<3>, nullptr, 0);
  EXPECT_TRUE(CEventManager::IsHookActive(WH_MOUSE));
  EXPECT_EQ(CEventManager::InvokeHook(WH_MOUSE, HC_ACTION, 5, 0), 321);
  EXPECT_EQ(gHookCalls, (std::vector<std::string>{"hook 1 5", "hook 2 5", "hook 3 5"}));
  gHookCalls.clear();
  EXPECT_TRUE(UnhookWindowsHookEx(gHooks[2]));
  // With hook 2 gone, hook 1 passes straight on to hook 3: 3 * 10 + 1 = 31.
  EXPECT_EQ(CEventManager::InvokeHook(WH_MOUSE, HC_ACTION, 6, 0), 31);
  EXPECT_EQ(gHookCalls, (std::vector<std::string>{"hook 1 6", "hook 3 6"}));
  EXPECT_EQ(CallNextHookEx(gHooks[2], HC_ACTION, 0, 0), 0);  // no longer listed
  EXPECT_FALSE(UnhookWindowsHookEx(gHooks[2]));
  EXPECT_FALSE(UnhookWindowsHookEx(nullptr));
  CloseHandle(gHooks[1]);  // closed without unhooking: passed over
  gHookCalls.clear();
  // Hook 1 was at the head of the chain, so a closed hook must not end the walk: hook 3 still runs
  // and alone gives 3.
  EXPECT_EQ(CEventManager::InvokeHook(WH_MOUSE, HC_ACTION, 7, 0), 3);
  EXPECT_EQ(gHookCalls, std::vector<std::string>{"hook 3 7"});
  UnhookWindowsHookEx(gHooks[3]);
  // A missing procedure and hook types outside the accepted range, here 15 and -1, install
  // nothing.
  EXPECT_EQ(SetWindowsHookExA(WH_MOUSE, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(SetWindowsHookExA(15, Hook<1>, nullptr, 0), nullptr);
  EXPECT_EQ(SetWindowsHookExA(-1, Hook<1>, nullptr, 0), nullptr);
}

TEST_F(Win32MessageQueueTest, HookOfAnotherThreadIsNotRunForTheCaller) {
  gHookCalls.clear();
  gHooks[1] = SetWindowsHookExA(WH_KEYBOARD, Hook<1>, nullptr, GetCurrentThreadId() + 1);
  // IsHookActive does not look at the thread, whereas InvokeHook skips a hook installed for a
  // different thread id and returns 0.
  EXPECT_TRUE(CEventManager::IsHookActive(WH_KEYBOARD));
  EXPECT_EQ(CEventManager::InvokeHook(WH_KEYBOARD, HC_ACTION, 1, 0), 0);
  EXPECT_TRUE(gHookCalls.empty());
  UnhookWindowsHookEx(gHooks[1]);
}

TEST_F(Win32MessageQueueTest, RegisteredMessageNamesKeepTheirNumbers) {
  EXPECT_EQ(RegisterWindowMessageA("MSWHEEL_ROLLMSG"), WM_MOUSEWHEEL);
  EXPECT_EQ(RegisterWindowMessageA("MSH_WHEELSUPPORT_MSG"), 1u);
  EXPECT_EQ(RegisterWindowMessageA("MSH_SCROLL_LINES_MSG"), 105u);
  const UINT first = RegisterWindowMessageA("QuorvinFirst");
  // Names without a fixed number count up from 0xC000 in order of registration, so this value
  // requires that no other such name was registered before.
  EXPECT_EQ(first, 0xC000u);
  const UINT second = RegisterWindowMessageW(CString("QuorvinSecond").GetWide());
  EXPECT_EQ(second, 0xC001u);
  EXPECT_EQ(RegisterWindowMessageA("QuorvinFirst"), first);
  // The narrow and wide calls share one table, so the same name gets the same number through
  // either.
  EXPECT_EQ(RegisterWindowMessageW(CString("QuorvinFirst").GetWide()), first);
  // RegisterMessage returns the position counted from 1, so position 2 matches the message number
  // 0xC000 + 2 - 1 = 0xC001.
  EXPECT_EQ(CEventManager::RegisterMessage(CString("QuorvinSecond")), 2u);
  EXPECT_NE(RegisterWindowMessageA("quorvinfirst"), first);  // names are compared exactly
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

}  // namespace
}  // namespace win32test
