/*
 * Lets a second start hand over to the running copy through a message port whose name contains the
 * process id. The sender opens that port by name and posts one message; the listener's run loop
 * source delivers it to Received, which calls ComeForward.
 */
#include "ForwardRequests.h"

#include <unistd.h>

#include "CMacGame.h"
#include "MacWindows.h"

namespace shell {

namespace {

constexpr auto kComeForwardMessage = static_cast<int32_t>(ShellCode("frnt"));
constexpr CFTimeInterval kSendTimeout = 5.0;

bool IsModal(WindowRef window) {
  WindowClass windowClass = 0;
  if (window == nullptr || GetWindowClass(window, &windowClass) != noErr) return false;
  return windowClass == kAlertWindowClass || windowClass == kMovableAlertWindowClass ||
         windowClass == kModalWindowClass || windowClass == kMovableModalWindowClass;
}

}  // namespace

std::string ForwardPortName(pid_t process) { return "Quorvin-forward." + std::to_string(process); }

bool AskToComeForward(pid_t process) {
  CFMessagePortRef port = CFMessagePortCreateRemote(ForwardPortName(process));
  if (port == nullptr) return false;
  // No reply is asked for, so success means the message was delivered, not that the windows have
  // moved.
  const int32_t result = CFMessagePortSendRequest(port, kComeForwardMessage, nullptr, 0, kSendTimeout, 0, nullptr);
  CFRelease(port);
  return result == kCFMessagePortSuccess;
}

void ComeForward() {
  ProcessSerialNumber self{};
  if (GetCurrentProcess(&self) == noErr) SetFrontProcess(&self);
  WindowRef game = CMacGame::GetGameWindow();
  // The program has already come to the front by now; only the reordering of its own windows is
  // skipped, so a modal dialog stays on top.
  if (game == nullptr || IsModal(FrontWindow())) return;
  if (IsWindowCollapsed(game)) CollapseWindow(game, false);
  SelectWindow(game);
}

ForwardListener::ForwardListener() {
  // The listener's address goes into the port's context, which is one reason it cannot be copied.
  const CFMessagePortContext context{this};
  mPort = CFMessagePortCreateLocal(ForwardPortName(getpid()), &Received, &context);
  if (mPort == nullptr) return;
  mSource = CFMessagePortCreateRunLoopSource(mPort);
  if (mSource != nullptr) CFRunLoopAddSource(CFRunLoopGetCurrent(), mSource);
}

ForwardListener::~ForwardListener() {
  if (mPort == nullptr) return;
  // Invalidating comes before the releases, so no request can arrive during teardown.
  CFMessagePortInvalidate(mPort);  // the source leaves the run loop with it
  if (mSource != nullptr) CFRelease(mSource);
  CFRelease(mPort);
}

void ForwardListener::Received(CFMessagePortRef, int32_t message, const uint8_t*, size_t, void*) {
  if (message == kComeForwardMessage) ComeForward();
}

}  // namespace shell
