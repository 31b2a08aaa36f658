// The bridge from the window system's events to Win32 messages: each root
// window's handler turns commands, window, mouse, keyboard and text-input
// events into posted (or sent) messages for the right emulated window, and
// keeps the key and mouse state the key calls read.
#include <cstdlib>

#include "AGL.h"
#include "CCarbonEvent.h"
#include "CDisplayManager.h"
#include "CHIMEContext.h"
#include "CHWindow.h"
#include "CKeyboardTranslation.h"
#include "CWindowManager.h"
#include "HIView.h"
#include "KeyRemapFlag.h"
#include "StRegion.h"
#include "StSaveQD.h"
#include "WinControls.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinRegistry.h"
#include "WinWindowCalls.h"

namespace {

// Private event parameters.
constexpr EventParamName kHandledOnceParam = 0x6D68646C;  // 'mhdl': a mouse event taken once
constexpr EventParamName kKeyTargetParam = 0x77746172;    // 'wtar': the window a key event is for
constexpr EventParamName kFixedLengthParam = 0x74736678;  // 'tsfx': bytes of the text that are fixed
constexpr EventParamName kHighlightParam = 0x74736869;    // 'tshi': the highlight ranges
constexpr OSType kOpenGLContextTag = 0x6F676C63;           // 'oglc': an OpenGL context drawing into the window
constexpr OSType kCloseCommand = 0x636C6F73;              // 'clos'

constexpr std::uint32_t kCommandKeyEvents = 48;  // Tab, for Command-Tab
constexpr unsigned long kCommandBit = 0x100;
// This mask and the two below each join two bits of kModifierKeys, so either key of a pair counts:
// 0x2200 is 0x0200 of key code 56 with 0x2000 of key code 60.
constexpr unsigned long kShiftBits = 0x2200;
constexpr unsigned long kControlBits = 0x9000;
constexpr unsigned long kOptionBits = 0x4800;

// Hit-test answers that keep a click in the client area.
constexpr LRESULT kHitNowhere = 0;
constexpr LRESULT kHitClient = 1;

constexpr int kWheelUnit = 120;
constexpr int kMostWheelLines = 3;

// The events every root's handler takes, in the order they are registered.
constexpr EventTypeSpec kRootEvents[] = {
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassWindow, kEventWindowDrawContent},
    {kEventClassWindow, kEventWindowClose},
    {kEventClassWindow, kEventWindowActivated},
    {kEventClassWindow, kEventWindowDeactivated},
    {kEventClassWindow, kEventWindowResizeStarted},
    {kEventClassWindow, kEventWindowBoundsChanging},
    {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassKeyboard, kEventRawKeyUp},
    {kEventClassKeyboard, kEventRawKeyModifiersChanged},
    {kEventClassTextInput, 1},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
    {kEventClassTextInput, 3},
};

// The modifier keys in the order their changes are reported.
struct ModifierKey {
  // The bit is tested in an event's modifiers, while the key code indexes mKeyboardState and is
  // translated to a virtual key.
  std::uint32_t bit;
  unsigned long keyCode;
};
constexpr ModifierKey kModifierKeys[] = {{0x1000, 59}, {0x8000, 62}, {0x0800, 58}, {0x4000, 61},
                                         {0x0200, 56}, {0x2000, 60}, {0x0400, 57}, {0x0100, 55}};
// The codes in kModifierKeys fill this range. ResetInputState skips it, because
// PostModifierChanges reports those keys.
constexpr unsigned long kFirstModifierKeyCode = 55;
constexpr unsigned long kLastModifierKeyCode = 62;

// The one-button modifier emulation's record.
enum MouseModifierSlot { kPressModifiers = 0, kMiddleEmulated = 1, kRightEmulated = 2, kBothEmulated = 3 };

KeyRemapFlag gKeyPostingRemap;

// Casting through int to WORD drops the fraction and keeps a negative coordinate within its own 16
// bits: (-5, 10) packs to 0x000AFFFB.
LPARAM PackPoint(CGFloat x, CGFloat y) {
  const auto low = static_cast<WORD>(static_cast<int>(x));
  const auto high = static_cast<WORD>(static_cast<int>(y));
  return static_cast<LPARAM>(low | (static_cast<DWORD>(high) << 16));
}

// The option key has no bit here; PostKeyMessage reports it in the key message's own bits instead.
WPARAM KeyBits(unsigned long modifiers) {
  WPARAM bits = 0;
  if ((modifiers & kShiftBits) != 0) bits |= MK_SHIFT;
  if ((modifiers & kControlBits) != 0) bits |= MK_CONTROL;
  if ((modifiers & kCommandBit) != 0) bits |= MK_COMMAND;
  return bits;
}

// The bit of the first button held down: left, else right, else middle.
WPARAM FirstButtonBit(const Wyndle::MouseState& mouse) {
  if (mouse.left != 0) return MK_LBUTTON;
  if (mouse.right != 0) return MK_RBUTTON;
  if (mouse.middle != 0) return MK_MBUTTON;
  return 0;
}

// Wheel lines as the game expects them: half the lines, at least one and
// at most three, the direction kept.
int WheelLines(long delta) {
  // Division rounds toward zero: 8 gives 4 and is cut to 3, while -3 gives -1 and stays one line
  // with its sign put back below.
  int lines = std::abs(static_cast<int>(delta / 2));
  if (lines == 0) lines = 1;
  if (lines > kMostWheelLines) lines = kMostWheelLines;
  return delta < 0 ? -lines : lines;
}

// The event carries a handle rather than a pointer, so a window that ended while the event was
// queued is found missing by FromHandle.
HWND KeyTarget(const CCarbonEvent& event) { return static_cast<HWND>(event.GetParameterPointer(kKeyTargetParam)); }

// The right and bottom edges lie outside. If the bounds can't be had the point counts as outside,
// and DoEventClassMouse leaves the press to the window system.
bool ContentHolds(WindowRef window, const CGPoint& global) {
  Rect content{};
  if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return false;
  return global.x >= content.left && global.x < content.right && global.y >= content.top && global.y < content.bottom;
}

bool IsFloating(WindowRef window) {
  WindowClass windowClass = 0;
  return GetWindowClass(window, &windowClass) == noErr && windowClass == kFloatingWindowClass;
}

// Win32 numbers the messages in threes per button: down, up, double click. Carbon numbers the
// buttons 1, 2, 3 for left, right and middle, so releasing button 2 in the client area gives 0x201
// + 3 + 1 = 0x205, WM_RBUTTONUP.
UINT ButtonMessage(unsigned short button, bool nonClient, bool down, bool doubleClick) {
  const UINT first = nonClient ? WM_NCLBUTTONDOWN : WM_LBUTTONDOWN;
  const UINT step = 3 * static_cast<UINT>(button - 1);
  return first + step + (doubleClick ? 2 : (down ? 0 : 1));
}

WPARAM ButtonBit(unsigned short button) {
  switch (button) {
    case kEventMouseButtonSecondary: return MK_RBUTTON;
    case kEventMouseButtonTertiary: return MK_MBUTTON;
    default: return MK_LBUTTON;
  }
}

// The editing commands of the Edit menu and the messages they send the
// keyboard focus, as its shortcut keys would.
struct EditCommand {
  OSType command;
  UINT message;
};
constexpr EditCommand kEditCommands[] = {{kHICommandUndo, WM_UNDO},
                                         {kHICommandCut, WM_CUT},
                                         {kHICommandCopy, WM_COPY},
                                         {kHICommandPaste, WM_PASTE},
                                         {kHICommandClear, WM_CLEAR}};

// An editing command chosen in a menu goes to the window holding the
// keyboard focus; false when no window of the emulation has it.
bool SendEditCommand(OSType command) {
  CHWindow* focus = CWindowManager::GetWindowManager().GetKeyboardFocus();
  if (focus == nullptr) return false;
  for (const EditCommand& known : kEditCommands) {
    if (known.command != command) continue;
    // Sent, not posted: the focus window has dealt with the command before the event is reported
    // as handled.
    SendMessageA(focus->GetHWND(), known.message, 0, 0);
    return true;
  }
  // An unknown command also gives false, so DoEvents leaves it to other handlers.
  return false;
}

// Text that came without a key of its own (composed, or typed by a key
// the keyboard map lacks) reaches the focus as characters in the
// program's 8-bit encoding; characters it has none for are left out.
void PostTypedText(CHWindow& window, CCarbonEvent& event) {
  CHWindow* focus = CWindowManager::GetWindowManager().GetKeyboardFocus();
  // Without a keyboard focus the text goes to the window whose handler got the event.
  const HWND target = (focus != nullptr ? focus : &window)->GetHWND();
  const CString text = event.GetParameterStringUnicode(kEventParamTextInputSendText);
  const unsigned short* units = text.GetWide();
  const auto modifiers = static_cast<std::uint32_t>(event.GetKeyModifiers());
  for (unsigned long index = 0; index < text.GetLength(); ++index) {
    const int byte = Wyndle::AnsiCharacterOf(units[index]);
    if (byte <= 0) continue;
    // The Unicode unit travels beside the 8-bit character, so the reader of the message can still
    // see what was typed.
    const Wyndle::MacMSG mac{units[index], modifiers, 0};
    Wyndle::PostMessageMac(target, WM_CHAR, static_cast<WPARAM>(byte), 1, event.GetEvent(), &mac);
  }
}

// Returns a reference, so PostMouseButtonMessage can write the state through it and
// ResetInputState can read it. A button that is neither secondary nor tertiary counts as left, as
// in ButtonBit.
std::uint32_t& ButtonWord(Wyndle::MouseState& mouse, unsigned short button) {
  switch (button) {
    case kEventMouseButtonSecondary: return mouse.right;
    case kEventMouseButtonTertiary: return mouse.middle;
    default: return mouse.left;
  }
}

}  // namespace

// One queue serves all windows, which keeps keys in order across them. It is never deleted, so no
// destructor at program exit can take it away from a late event.
std::list<CCarbonEvent>& CHWindow::KeyEventQueue() {
  static auto* queue = new std::list<CCarbonEvent>;
  return *queue;
}

// Motion and wheel add up between readings, and a clearing read starts them again from zero. The
// button words describe the present state and are left alone. The copy is made before the
// clearing, so the caller gets the old sums.
Wyndle::MouseState CHWindow::GetMouseState(bool clear) {
  const Wyndle::MouseState state = mMouseState;
  if (clear) {
    mMouseState.motionX = 0;
    mMouseState.motionY = 0;
    mMouseState.wheel = 0;
  }
  return state;
}

// Made on first use; later calls return the same context.
CHIMEContext* CHWindow::GetIMEContext() {
  if (mIMEContext == nullptr) mIMEContext = new CHIMEContext(this);
  return mIMEContext;
}

// Looks at the pointer directly, so that asking does not create a context.
bool CHWindow::IsInputMethodOpen() const { return mIMEContext != nullptr && mIMEContext->IsOpen(); }

void CHWindow::InstallEventHandler() {
  // A window without a window-system window has no events to take, and a second call must not
  // register the handler twice. DoEvents gets this object back as its user data.
  if (mWindowRef == nullptr || mEventHandler != nullptr) return;
  ::InstallEventHandler(GetWindowEventTarget(mWindowRef), DoEvents, std::size(kRootEvents), kRootEvents, this,
                        &mEventHandler);
}

// The result steers the window system: noErr ends the event here, while eventNotHandledErr lets it
// go on to other handlers and the standard behaviour.
OSStatus CHWindow::DoEvents(EventHandlerCallRef, EventRef eventRef, void* userData) {
  auto* window = static_cast<CHWindow*>(userData);
  const StSaveQDPort savePort(window->mWindowRef);
  CCarbonEvent event(eventRef);
  switch (event.GetClass()) {
    case kEventClassMouse: return window->DoEventClassMouse(event);
    case kEventClassCommand: {
      if (event.GetKind() != kEventCommandProcess) break;
      const OSType command = event.GetHICommand().commandID;
      // Closing from a menu becomes the same WM_SYSCOMMAND that the close box gives in
      // DoEventClassWindow, so the program sees one kind of request.
      if (command == kCloseCommand) {
        Wyndle::PostMessageMac(window->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0, eventRef, nullptr);
        return noErr;
      }
      if (!SendEditCommand(command)) break;
      return noErr;
    }
    case kEventClassKeyboard: {
      // Read before the event is handled, since a procedure run on the way may change it. While an
      // input method is open the key is posted and still reported as unhandled, because the window
      // system must go on to make text input from it.
      const bool inputMethodOpen = window->IsInputMethodOpen();
      const OSStatus status = window->DoEventClassKeyboard(event);
      return inputMethodOpen ? eventNotHandledErr : status;
    }
    case kEventClassTextInput:
      if (window->IsInputMethodOpen()) return window->DoEventClassTextInput(event);
      // With no input method open, DoEventClassKeyboard reports the raw keys as handled, so what
      // arrives here is text that came another way. Other kinds of text event are left to the
      // system.
      if (event.GetKind() != kEventTextInputUnicodeForKeyEvent) break;
      PostTypedText(*window, event);
      return noErr;
    case kEventClassWindow: return window->DoEventClassWindow(event);
    default: break;
  }
  return eventNotHandledErr;
}

OSStatus CHWindow::DoEventClassWindow(CCarbonEvent& event) {
  const HWND self = GetHWND();
  switch (event.GetKind()) {
    case kEventWindowDrawContent: DoWindowDrawContent(); return noErr;
    case kEventWindowActivated:
      Wyndle::PostMessageMac(self, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(self), event.GetEvent(), nullptr);
      // Keys and buttons may have changed while another program was active, so the recorded state
      // is brought up to date. A hook may have ended the window during the post, hence the check.
      if (FromHandle(self) != nullptr) ResetInputState();
      return noErr;
    case kEventWindowDeactivated:
      Wyndle::PostMessageMac(self, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(self), event.GetEvent(),
                             nullptr);
      return noErr;
    // Handled here, because the method writes the bounds it settled on back into the event. The
    // finished change below is reported as unhandled, so other handlers see it as well.
    case kEventWindowBoundsChanging: DoWindowBoundsChanging(event); return noErr;
    case kEventWindowBoundsChanged: DoWindowBoundsChanged(event); return eventNotHandledErr;
    case kEventWindowResizeStarted:
      // Asks for the size limits as the user starts resizing. The event itself is left to the
      // system, which does the tracking.
      CWindowManager::GetWindowManager().SendMessageGetMinMax(this);
      return eventNotHandledErr;
    case kEventWindowClose:
      Wyndle::PostMessageMac(self, WM_SYSCOMMAND, SC_CLOSE, 0, event.GetEvent(), nullptr);
      return noErr;
    default: return eventNotHandledErr;
  }
}

// What the window system asks to draw: while it has a window draw, it
// clips the window's port to the area it wants, so the bounds of that clip
// (everything, when no region can be had) are added to the update region
// without a second request, then painted. Only the windows under that
// area hear WM_PAINT.
void CHWindow::DoWindowDrawContent() {
  const HWND self = GetHWND();
  RECT asked{-32767, -32767, 32767, 32767};
  if (const StRegion clip; static_cast<RgnHandle>(clip) != nullptr) {
    GetClip(clip);
    Rect bounds{};
    GetRegionBounds(clip, &bounds);
    // Copied field by field because the orders differ: a QuickDraw Rect starts with top and left,
    // a RECT with left and top.
    asked = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
  }
  SetWindowSystemInvalidation(false);
  InvalidateRect(self, &asked, FALSE);
  DrawWindowContent(asked);
  // Painting runs window procedures that can end the window, so the switch is turned back on only
  // if it still exists.
  if (FromHandle(self) != nullptr) SetWindowSystemInvalidation(true);
}

void CHWindow::DoWindowBoundsChanging(CCarbonEvent& event) {
  const HWND self = GetHWND();
  const Rect previous = event.GetParameterQDRect(kEventParamPreviousBounds);
  const Rect current = event.GetParameterQDRect(kEventParamCurrentBounds);
  // The flags have all bits set but the lowest two, SWP_NOSIZE and SWP_NOMOVE, so the procedure is
  // told of a move and a size. It can change the values, or set one of the two flags to have its
  // own values ignored.
  WINDOWPOS position{self, nullptr, current.left, current.top, current.right - current.left,
                     current.bottom - current.top, 0xFFFFFFFC};
  if (mSendPositionChanging) SendToProcedure(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
  Rect result = current;
  // With SWP_NOMOVE set by the procedure, the origin stays as the window system proposed it, not
  // as it was before.
  if ((position.flags & SWP_NOMOVE) == 0) {
    result.left = static_cast<short>(position.x);
    result.top = static_cast<short>(position.y);
  }
  const int width = (position.flags & SWP_NOSIZE) == 0 ? position.cx : current.right - current.left;
  const int height = (position.flags & SWP_NOSIZE) == 0 ? position.cy : current.bottom - current.top;
  // Right and bottom follow from the settled origin, so changing the position moves the whole
  // window: left 100 with a width of 640 gives right 740.
  result.right = static_cast<short>(result.left + width);
  result.bottom = static_cast<short>(result.top + height);
  // Compares with the bounds before the change, so a pure move asks for no redraw.
  if (width != previous.right - previous.left || height != previous.bottom - previous.top) {
    RedrawWindow(self, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN);
  }
  // The window system takes the bounds from the event, so this write is what makes the procedure's
  // changes count.
  event.SetParameterQDRect(kEventParamCurrentBounds, result);
}

// The window takes its new bounds; an OpenGL context drawing into it (the
// window's own, else the current one) follows them.
void CHWindow::DoWindowBoundsChanged(CCarbonEvent&) {
  Rect content{};
  if (GetWindowBounds(mWindowRef, kWindowContentRgn, &content) != noErr) return;
  // Kept in a local because the message below can end this object; the context lookup after it
  // then needs no member.
  const WindowRef windowRef = mWindowRef;
  SendMessageBoundsChanged(CGRect{{CGFloat(content.left), CGFloat(content.top)},
                                  {CGFloat(content.right - content.left), CGFloat(content.bottom - content.top)}});
  auto context = reinterpret_cast<AGLContext>(Wyndle::GetWindowProperty(windowRef, kOpenGLContextTag));
  if (context == nullptr) context = aglGetCurrentContext();
  // An OpenGL context must be told when its window has moved or changed size, or it goes on
  // drawing for the old one.
  if (context != nullptr) aglUpdateContext(context);
}

OSStatus CHWindow::DoEventClassMouse(CCarbonEvent& event) {
  // Marks the event on first sight, so that if it comes round to a handler again it is swallowed
  // and not posted twice.
  if (event.GetParameterBool(kHandledOnceParam)) return noErr;
  event.SetParameterBool(kHandledOnceParam, true);
  const CGPoint global = event.GetMouseLocation();
  CGPoint inRoot = global;
  ConvertPoint(inRoot, nullptr, this);
  const HWND self = GetHWND();
  CWindowManager& manager = CWindowManager::GetWindowManager();
  // The capture comes first; the window under the pointer is looked for only when there is none.
  CHWindow* target = manager.GetMouseFocus();
  if (target == nullptr) target = FindWindowFromPoint(inRoot, false, ~0UL);
  // Without a target the event goes back to the system, unless the program handles the mouse
  // itself; then motion and wheel are still posted, with a null handle.
  if (target == nullptr && !CDisplayManager::AppHandlesMouseEvents()) return eventNotHandledErr;
  const HWND targetHandle = target != nullptr ? target->GetHWND() : nullptr;

  CGPoint client = global;
  if (target != nullptr) {
    ConvertPoint(client, nullptr, target);
    CGPoint offset{};
    // The point is first made relative to the target window and then to its client area. Without a
    // target it stays in global coordinates.
    target->GetClientOffset(offset);
    client.x -= offset.x;
    client.y -= offset.y;
  }
  WPARAM wParam = KeyBits(event.GetKeyModifiers());
  LPARAM lParam = PackPoint(client.x, client.y);
  bool nonClient = false;
  const CHWindow* modal = manager.GetAppModal();
  // Hit testing is done for child targets. While an application-modal window exists, the child
  // must also share its root.
  const bool hitTests = (target == nullptr || target->IsChild()) &&
                        (modal == nullptr || (target != nullptr && target->mRoot == modal->mRoot));
  if (hitTests && target != nullptr) {
    const LPARAM screen = PackPoint(global.x, global.y);
    const LRESULT hit = SendMessageA(targetHandle, WM_NCHITTEST, 0, screen);
    // The hit test ran a procedure that may have ended either window. The event is then dropped,
    // since the steps below use both.
    if (FromHandle(targetHandle) == nullptr || FromHandle(self) == nullptr) return noErr;
    // A captured mouse always reports client messages. Otherwise an answer such as a caption makes
    // the message non-client, which in Win32 carries the hit code in wParam and screen coordinates
    // in lParam.
    if (manager.GetMouseFocus() == nullptr && hit != kHitNowhere && hit != kHitClient) {
      nonClient = true;
      wParam = static_cast<WPARAM>(hit);
      lParam = screen;
    }
  }

  switch (event.GetKind()) {
    case kEventMouseDown:
      // A press on the frame (the title bar, the close box) is the window
      // system's to track, even where the program takes the mouse itself.
      if (!ContentHolds(mWindowRef, global)) return eventNotHandledErr;
      // The first press on an inactive window is left to the window system, which activates the
      // window with it. Floating windows take the press directly, as they need not be active.
      if (!CDisplayManager::AppHandlesMouseEvents() && !IsWindowActive(mWindowRef) && !IsFloating(mWindowRef)) {
        return eventNotHandledErr;
      }
      [[fallthrough]];
    case kEventMouseUp:
      if (target == nullptr) return noErr;
      // The one-button emulation has the first say; when it returns false the button is posted as
      // it came.
      if (!target->PostMouseModifierMessage(event, nonClient, wParam, lParam)) {
        target->PostMouseButtonMessage(event, event.GetMouseButton(), nonClient, wParam, lParam);
      }
      return noErr;
    case kEventMouseMoved:
    case kEventMouseDragged: {
      // For a non-client message wParam holds the hit code, so button bits must not be mixed into
      // it.
      if (event.GetKind() == kEventMouseDragged && !nonClient) wParam |= FirstButtonBit(mMouseState);
      const CGPoint delta = event.GetMouseDelta();
      // Collects relative motion for GetMouseState, apart from the posted position.
      mMouseState.motionX += static_cast<float>(delta.x);
      mMouseState.motionY += static_cast<float>(delta.y);
      Wyndle::PostMessageMac(targetHandle, nonClient ? WM_NCMOUSEMOVE : WM_MOUSEMOVE, wParam, lParam, event.GetEvent(),
                             nullptr);
      return noErr;
    }
    case kEventMouseWheelMoved: {
      const int lines = WheelLines(event.GetMouseWheelDelta());
      const int delta = lines * kWheelUnit;
      // The key bits are worked out afresh, because a hit test may have replaced wParam; the point
      // is packed again below for the same reason. The delta sits in the high word and passes
      // through WORD to keep its sign there: -3 lines are -360, stored as 0xFE98.
      const WPARAM wheel = (KeyBits(event.GetKeyModifiers()) & 0xFFFF) |
                           (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16) | FirstButtonBit(mMouseState);
      mMouseState.wheel += delta;
      Wyndle::PostMessageMac(targetHandle, WM_MOUSEWHEEL, wheel, PackPoint(client.x, client.y), event.GetEvent(),
                             nullptr);
      return noErr;
    }
    default: return eventNotHandledErr;
  }
}

void CHWindow::PostMouseButtonMessage(CCarbonEvent& event, unsigned short button, bool nonClient, WPARAM wParam,
                                      LPARAM lParam) {
  const bool down = event.GetKind() == kEventMouseDown;
  // Only a count of exactly 2 makes a double click, so the third of three quick presses is a plain
  // press again.
  const bool doubleClick = down && event.GetMouseClickCount() == 2;
  // Added on a press only, as the button is no longer down at its release. A non-client message
  // keeps its hit code untouched.
  if (!nonClient && down) wParam |= ButtonBit(button);
  // Recorded before posting, so code run by the post already finds the new state.
  ButtonWord(mMouseState, button) = down ? 1 : 0;
  Wyndle::PostMessageMac(GetHWND(), ButtonMessage(button, nonClient, down, doubleClick), wParam, lParam,
                         event.GetEvent(), nullptr);
}

// The one-button mouse: a primary click with the modifiers a setting names
// counts as the middle, the right or both buttons. False when the click
// goes the normal way.
bool CHWindow::PostMouseModifierMessage(CCarbonEvent& event, bool nonClient, WPARAM wParam, LPARAM lParam) {
  // A real second or third button ends an emulation in progress by clearing its record.
  if (event.GetMouseButton() != kEventMouseButtonPrimary) {
    mMouseModifiers = {};
    return false;
  }
  // Indexed by MouseModifierSlot. The first entry is a filler, as that slot holds the modifiers of
  // the press and the loop below starts after it.
  const DWORD masks[] = {0, Wyndle::GetConfigNumber(Wyndle::kConfigMouseModifierMiddle),
                         Wyndle::GetConfigNumber(Wyndle::kConfigMouseModifierRight),
                         Wyndle::GetConfigNumber(Wyndle::kConfigMouseModifierLeftAndRight)};
  if (masks[kMiddleEmulated] == 0 && masks[kRightEmulated] == 0 && masks[kBothEmulated] == 0) return false;
  const HWND self = GetHWND();
  // Posting can end the window, and an emulated click may post more than once, so the handle is
  // checked before each post.
  const auto post = [&](unsigned short button, WPARAM bits) {
    if (FromHandle(self) != nullptr) PostMouseButtonMessage(event, button, nonClient, bits, lParam);
  };
  if (event.GetKind() == kEventMouseDown) {
    const std::uint32_t modifiers = static_cast<std::uint32_t>(event.GetKeyModifiers());
    bool applies = false;
    for (int slot = kMiddleEmulated; slot <= kBothEmulated; ++slot) {
      // One shared bit is enough. With a mask of 0x1000 the key with that bit triggers the slot,
      // and other modifiers held do not prevent it. More than one slot can apply to the same
      // press.
      mMouseModifiers[slot] = (masks[slot] & modifiers) != 0 ? 1 : 0;
      applies = applies || mMouseModifiers[slot] != 0;
      if (mMouseModifiers[slot] == 0) continue;
      // The control key served to choose the button, so the program should not also see it as
      // held: its bit leaves the message and both its key codes, 59 and 62, are marked as up.
      // Shift is treated the same way below.
      if ((masks[slot] & kControlBits) != 0) {
        wParam &= ~static_cast<WPARAM>(MK_CONTROL);
        mKeyboardState[62] = mKeyboardState[59] = 0;
      }
      if ((masks[slot] & kShiftBits) != 0) {
        wParam &= ~static_cast<WPARAM>(MK_SHIFT);
        mKeyboardState[60] = mKeyboardState[56] = 0;
      }
    }
    // The loop has set the three slots to 0 by now, so the release that follows goes the normal
    // way too.
    if (!applies) return false;
    mMouseModifiers[kPressModifiers] = modifiers;
  } else if (mMouseModifiers[kMiddleEmulated] == 0 && mMouseModifiers[kRightEmulated] == 0 &&
             mMouseModifiers[kBothEmulated] == 0) {
    // The release goes by the record of the press, not by the modifiers held now. Letting go of
    // control before the button thus still releases the emulated button.
    return false;
  }
  // The posts below read this copy, because a release clears the record before they run.
  const std::array<std::uint32_t, 4> emulated = mMouseModifiers;
  if (event.GetKind() != kEventMouseDown) mMouseModifiers = {};
  if (emulated[kMiddleEmulated] != 0) post(kEventMouseButtonTertiary, wParam);
  if (emulated[kRightEmulated] != 0) post(kEventMouseButtonSecondary, wParam);
  if (emulated[kBothEmulated] != 0) {
    post(kEventMouseButtonPrimary, wParam);
    post(kEventMouseButtonSecondary, wParam);
  }
  return true;
}

OSStatus CHWindow::DoEventClassKeyboard(CCarbonEvent& event) {
  CHWindow* focus = CWindowManager::GetWindowManager().GetKeyboardFocus();
  // The target is fixed when the event arrives, so a focus change while it waits in the queue does
  // not send the key elsewhere.
  event.SetParameterPointer(kKeyTargetParam, focus != nullptr ? focus->GetHWND() : GetHWND());
  const unsigned long kind = event.GetKind();
  if (kind == kEventRawKeyDown && (event.GetKeyModifiers() & kCommandBit) != 0 &&
      CDisplayManager::AppHandlesCommandTab() &&
      (event.GetKeyCode() == kCommandKeyEvents || event.GetKeyChar(kCharCapsLower) == 'h') &&
      CDisplayManager::ReleaseCaptureAndSwitchOut()) {
    // Command-Tab and Command-H are swallowed once the switch has succeeded. If it fails, the key
    // goes on as an ordinary one.
    return noErr;
  }
  // Relies on the four raw key kinds being numbered in a row.
  if (kind < kEventRawKeyDown || kind > kEventRawKeyModifiersChanged) return eventNotHandledErr;
  KeyEventQueue().push_back(event);
  // When a drain is already running, the event just joins the queue and the running loop posts it
  // in its turn.
  if (!mHandlingKeyEvents) DrainKeyEvents();
  return noErr;
}

// Key events are posted in the order they came, also when a hook or a
// procedure lets more events in while one is posted.
void CHWindow::DrainKeyEvents() {
  // Tells DoEventClassKeyboard to queue without draining, which keeps a nested event from
  // overtaking the one being posted.
  mHandlingKeyEvents = true;
  std::list<CCarbonEvent>& queue = KeyEventQueue();
  while (!queue.empty()) {
    // Copied and taken off before posting, because posting can add to the same queue.
    CCarbonEvent event = queue.front();
    queue.pop_front();
    const unsigned long kind = event.GetKind();
    CHWindow* target = FromHandle(KeyTarget(event));
    if (kind == kEventRawKeyModifiersChanged) {
      // Goes ahead of the null check below, as PostModifierChanges looks up the target itself for
      // each key.
      PostModifierChanges(event, static_cast<std::uint32_t>(event.GetKeyModifiers()));
      continue;
    }
    if (target == nullptr) continue;
    // The character as the keyboard typed it (Unicode); TranslateMessage
    // gives it to the program in its own 8-bit encoding.
    unsigned short character = 0;
    if (!target->IsInputMethodOpen()) {
      const CString typed = event.GetParameterStringUnicode(kEventParamKeyUnicodes);
      character = typed.GetLength() > 0 ? typed.GetWide()[0] : 0;
    }
    // With an input method open the character stays 0, as the text then arrives through
    // DoEventClassTextInput.
    target->PostKeyMessage(event, kind, event.GetKeyCode(), character);
  }
  mHandlingKeyEvents = false;
}

// The system reports the new set of modifiers, not which key moved, so the difference from the
// recorded set gives the key messages. From 0x0200 to 0x0100, key 56 goes up and then key 55 goes
// down.
void CHWindow::PostModifierChanges(CCarbonEvent& event, std::uint32_t modifiers) {
  for (const ModifierKey& key : kModifierKeys) {
    if ((modifiers & key.bit) == (mKeyboardModifiers & key.bit)) continue;
    // Recorded before posting, so a nested call does not report the same change again.
    mKeyboardModifiers = (mKeyboardModifiers & ~key.bit) | (modifiers & key.bit);
    // Looked up for each key, since the post for the one before may have ended the window.
    CHWindow* target = FromHandle(KeyTarget(event));
    if (target == nullptr) return;
    const bool down = (modifiers & key.bit) != 0;
    target->PostKeyMessage(event, down ? kEventRawKeyDown : kEventRawKeyUp, key.keyCode, 0);
  }
}

// Translates one Mac key into WM_KEYDOWN or WM_KEYUP, with the key state in lParam and the typed
// character in a Mac record alongside. It serves real keys, modifier changes, input method text
// and the releases made by ResetInputState.
void CHWindow::PostKeyMessage(CCarbonEvent& event, unsigned long kind, unsigned long macKeyCode,
                              unsigned short character) {
  const unsigned long virtualKey = CKeyboardTranslation::TranslateKeyValue(kKeyTypeMacKeyCode, kKeyTypeWinVirtualKey,
                                                                           macKeyCode, gKeyPostingRemap.Mode());
  // A key the table lacks is still posted, as 255, and its character is not lost. A missing scan
  // code becomes 0.
  const WPARAM wParam = virtualKey == CKeyboardTranslation::kNoKey ? 255 : (virtualKey & 0xFF);
  unsigned long scan = CKeyboardTranslation::TranslateKey(kKeyTypeMacKeyCode, kKeyTypeWinScanCode, macKeyCode);
  if (scan == CKeyboardTranslation::kNoKey) scan = 0;
  const unsigned long modifiers = event.GetKeyModifiers();
  DWORD bits = kind == kEventRawKeyRepeat ? 1 : 0;
  // The scan code takes bits 16 to 23, and its 0x80 also sets bit 24. Option sets bit 29, a repeat
  // or a release sets bit 30, and a release sets bit 31. Releasing a key of scan code 0x1E without
  // option gives 0xC01E0000; pressing one of 0xCB gives 0x01CB0000.
  bits |= static_cast<DWORD>(scan & 0xFF) << 16;
  if ((scan & 0x80) != 0) bits |= 1u << 24;
  if ((modifiers & kOptionBits) != 0) bits |= 1u << 29;
  if (kind != kEventRawKeyDown) bits |= 1u << 30;
  if (kind == kEventRawKeyUp) bits |= 1u << 31;
  const Wyndle::MacMSG mac{character, static_cast<std::uint32_t>(modifiers), IsInputMethodOpen() ? 1u : 0u};
  // Key codes beyond the table are posted but not remembered, so ResetInputState can't release
  // them.
  if (macKeyCode < mKeyboardState.size()) mKeyboardState[macKeyCode] = kind == kEventRawKeyUp ? 0 : 1;
  Wyndle::PostMessageMac(GetHWND(), kind == kEventRawKeyUp ? WM_KEYUP : WM_KEYDOWN, wParam, static_cast<LPARAM>(bits),
                         event.GetEvent(), &mac);
}

OSStatus CHWindow::DoEventClassTextInput(CCarbonEvent& event) {
  CHWindow* focus = CWindowManager::GetWindowManager().GetKeyboardFocus();
  CHWindow* target = focus != nullptr ? focus : this;
  event.SetParameterPointer(kKeyTargetParam, target->GetHWND());
  const CString text = event.GetParameterStringUnicode(kEventParamTextInputSendText);
  // Text still being composed goes to the context of this window, the one whose handler got the
  // event. The fixed part is given in bytes and the text has two bytes per unit, so 6 bytes mean 3
  // units.
  if (event.GetKind() == 1) {
    const CTextRangeArray ranges = event.GetParameterTextRangeArray(kHighlightParam);
    const long fixedBytes = event.GetParameterSInt32(kFixedLengthParam);
    GetIMEContext()->NotifyInlineEditUpdate(text.GetWide(), static_cast<long>(text.GetLength()), fixedBytes / 2,
                                            ranges.GetData());
  } else if (event.GetKind() == kEventTextInputUnicodeForKeyEvent && text.GetLength() > 0) {
    // Text that an input method sends for a key goes out as a key message with its character in
    // the Mac record. Just the first unit is taken; empty text posts nothing.
    target->PostKeyMessage(event, kEventRawKeyRepeat, 0, text.GetWide()[0]);
  }
  return noErr;
}

// Brings the record in line with the keyboard by posting made-up events: modifier changes first,
// then the release of other keys recorded as down, then of the buttons.
void CHWindow::ResetInputState() {
  const HWND self = GetHWND();
  CCarbonEvent modifiersEvent(kEventClassKeyboard, kEventRawKeyModifiersChanged);
  // PostModifierChanges finds its window through this parameter, so a made-up event must carry it
  // like a real one.
  modifiersEvent.SetParameterPointer(kKeyTargetParam, self);
  modifiersEvent.SetKeyModifiers(GetCurrentKeyModifiers());
  PostModifierChanges(modifiersEvent, GetCurrentKeyModifiers());
  CCarbonEvent keyUp(kEventClassKeyboard, kEventRawKeyUp);
  // A posted release may end the window, so the handle is tested before each key.
  for (unsigned long keyCode = 0; keyCode < mKeyboardState.size() && FromHandle(self) != nullptr; ++keyCode) {
    if (mKeyboardState[keyCode] == 0 || (keyCode >= kFirstModifierKeyCode && keyCode <= kLastModifierKeyCode)) continue;
    // PostKeyMessage also clears the key's entry, so a second reset does not release it again.
    PostKeyMessage(keyUp, kEventRawKeyUp, keyCode, 0);
  }
  CCarbonEvent mouseUp(kEventClassMouse, kEventMouseUp);
  mouseUp.SetMouseClickCount(1);
  const LPARAM motion = PackPoint(mMouseState.motionX, mMouseState.motionY);
  for (unsigned short button : {kEventMouseButtonPrimary, kEventMouseButtonSecondary, kEventMouseButtonTertiary}) {
    // A button recorded as up needs no release, and once the window is gone the rest are passed
    // over.
    if (ButtonWord(mMouseState, button) == 0 || FromHandle(self) == nullptr) continue;
    PostMouseButtonMessage(mouseUp, button, false, 0, motion);
  }
}
