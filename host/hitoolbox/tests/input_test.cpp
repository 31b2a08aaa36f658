/*
 * Plays mouse and key input to windows made for each test, then checks the events sent, the
 * windows' bounds and which handles are still valid. A test first makes its windows and panes and
 * installs its handlers or a Recorder, then plays the input, and in most cases calls DispatchAll
 * before it looks at the outcome. Mouse points are global with x first, while a Rect lists top,
 * left, bottom, right, and a pane's Rect counts from the corner of the window's content. Button
 * makes a bare pane answer hit tests, which the click and tracking tests build on.
 */
#include "window_test_support.h"

namespace wstest {
namespace {

using carbonhost::MouseAction;
using InputTest = WindowSystemTest;

// Answers a hit test with part 1, and records what it is sent.
struct Button {
  explicit Button(ControlRef view) : view(view) {
    // Static, so the list is built once and shared by all Buttons; the count of 1 passed with it
    // has to match its length.
    static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlHitTest}};
    InstallEventHandler(GetControlEventTarget(view), &HitTest, 1, kTypes, this, nullptr);
  }
  static OSStatus HitTest(EventHandlerCallRef, EventRef event, void*) {
    const ControlPartCode part = 1;
    // The part travels back inside the event, as a parameter the sender reads after the handler
    // returns. Returning noErr ends the handling here, so handlers further out, such as one on the
    // application, do not get the hit test.
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    return noErr;
  }
  ControlRef view;
};

// One click on an inactive window both activates it and works the view under it. The pane covers
// global 110 to 160 both ways, so (120, 120) lies inside it, and the front window starts at x 400,
// well clear of the point.
TEST_F(InputTest, ClickOnAViewOfTheWindowBehind) {
  WindowRef back = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  WindowRef front = NewWindow(kDocumentWindowClass, Rect{100, 400, 300, 600});
  ControlRef pane = NewPane(back, Rect{10, 10, 60, 60});
  Button button(pane);
  // With a command ID set, a hit on the pane is followed by a command event; that is the last
  // entry expected below, recorded with no view.
  SetControlCommandID(pane, FourCC("play"));
  // Listening at the application shows what the view's own handlers let through. The hit test is
  // in the list so that its absence from the result means something.
  Recorder controls(GetApplicationEventTarget(), {{kEventClassControl, kEventControlClick},
                                                  {kEventClassControl, kEventControlHitTest},
                                                  {kEventClassControl, kEventControlTrack},
                                                  {kEventClassControl, kEventControlHit},
                                                  {kEventClassCommand, kEventCommandProcess}});
  // The window made last is the active one, so the click has a change to make.
  EXPECT_TRUE(IsWindowActive(front));
  Click(120, 120);
  DispatchAll();
  EXPECT_TRUE(IsWindowActive(back));
  // The hit test stops at the button, which answers it.
  EXPECT_EQ(controls.seen, (std::vector<Seen>{{kEventClassControl, kEventControlClick, pane},
                                              {kEventClassControl, kEventControlTrack, pane},
                                              {kEventClassControl, kEventControlHit, pane},
                                              {kEventClassCommand, kEventCommandProcess, nullptr}}));
}

// A press inside the pane and a release at (250, 250), still in the window's content but past the
// pane's edge at 160, must give no hit and leave no highlight behind.
TEST_F(InputTest, ReleaseOutsideTheViewHitsNothing) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  ControlRef pane = NewPane(window, Rect{10, 10, 60, 60});
  Button button(pane);
  Recorder hits(GetApplicationEventTarget(), {{kEventClassControl, kEventControlHit}});
  Mouse(MouseAction::kDown, 120, 120);
  Mouse(MouseAction::kMoved, 250, 250);
  Mouse(MouseAction::kUp, 250, 250);
  DispatchAll();
  EXPECT_TRUE(hits.seen.empty());
  EXPECT_EQ(GetControlHilite(pane), 0);
}

// The track event gives the point in the view's own coordinates: the pane's corner is at global
// (110, 110), so a click at (125, 130) arrives as (15, 20). A second click at the same place
// counts as 2.
TEST_F(InputTest, TrackEventCarriesViewPointAndClickCount) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  ControlRef pane = NewPane(window, Rect{10, 10, 60, 60});
  Button button(pane);
  struct Track {
    static OSStatus Take(EventHandlerCallRef, EventRef event, void* self) {
      // The user data is the test's local vector, which outlives the dispatching below.
      auto* seen = static_cast<std::vector<std::pair<HIPoint, std::uint32_t>>*>(self);
      HIPoint point{};
      std::uint32_t clicks = 0;
      GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof point, nullptr, &point);
      GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof clicks, nullptr, &clicks);
      seen->push_back({point, clicks});
      // A handler that takes the track event has to follow the mouse itself until the release.
      // Leaving earlier would leave this click's release for whatever runs next.
      Point where{};
      MouseTrackingResult result = 0;
      while (result != kMouseTrackingMouseUp) TrackMouseLocation(nullptr, &where, &result);
      return noErr;
    }
  };
  std::vector<std::pair<HIPoint, std::uint32_t>> seen;
  const EventTypeSpec type{kEventClassControl, kEventControlTrack};
  InstallEventHandler(GetControlEventTarget(pane), &Track::Take, 1, &type, &seen, nullptr);
  Click(125, 130);
  Click(125, 130);
  DispatchAll();
  // An assertion, not an expectation: the lines below index both entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first.x, 15);
  EXPECT_EQ(seen[0].first.y, 20);
  EXPECT_EQ(seen[0].second, 1u);
  EXPECT_EQ(seen[1].second, 2u);
}

// The window follows the whole way from press to release, the last stretch included: from (150,
// 90) to (180, 150) is 30 right and 60 down, so left goes from 100 to 130 and top from 100 to 160.
// The press at y 90 is above the content, which starts at 100.
TEST_F(InputTest, TitleBarDragMovesTheWindow) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  Mouse(MouseAction::kDown, 150, 90);
  Mouse(MouseAction::kMoved, 170, 140);
  Mouse(MouseAction::kUp, 180, 150);
  DispatchAll();
  Rect content{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  EXPECT_EQ(content, (Rect{160, 130, 360, 330}));
}

// A window at content (100, 100)-(300, 300): its close box lies in the
// title bar at the left, its grow box in the content's bottom-right corner.
constexpr float kCloseBoxX = 112, kCloseBoxY = 89, kGrowBoxX = 292, kGrowBoxY = 292;

// The close box acts on release, and only if the mouse is still in it. The first gesture also
// shows that a press in the box does not start a title bar drag, though the mouse moves 40 to the
// right.
TEST_F(InputTest, AClickInTheCloseBoxAsksTheWindowToClose) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  // The last argument is what the recorder returns: noErr takes the event, so the default closing
  // does not follow.
  Recorder closes(GetWindowEventTarget(window), {{kEventClassWindow, kEventWindowClose}}, noErr);
  Mouse(MouseAction::kDown, kCloseBoxX, kCloseBoxY);
  Mouse(MouseAction::kMoved, kCloseBoxX + 40, kCloseBoxY);  // out of the box: released there, nothing
  Mouse(MouseAction::kUp, kCloseBoxX + 40, kCloseBoxY);
  DispatchAll();
  EXPECT_TRUE(closes.seen.empty());
  Click(kCloseBoxX, kCloseBoxY);
  DispatchAll();
  EXPECT_EQ(closes.seen, (std::vector<Seen>{{kEventClassWindow, kEventWindowClose, window}}));
  Rect content{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  EXPECT_EQ(content, (Rect{100, 100, 300, 300}));  // not dragged
  EXPECT_TRUE(IsValidWindowPtr(window));  // its handler took the close
}

TEST_F(InputTest, AWindowWithTheStandardHandlerClosesWhenNothingTakesTheClose) {
  WindowRef window = nullptr;
  const Rect bounds{100, 100, 300, 300};
  // Made directly because the test needs the standard handler attribute; a window from
  // CreateNewWindow starts hidden, so it has to be shown before it can be clicked.
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes | kWindowStandardHandlerAttribute,
                            &bounds, &window),
            noErr);
  ShowWindow(window);
  Click(kCloseBoxX, kCloseBoxY);
  DispatchAll();
  // The window is gone by now, so the reference is good for nothing but this check.
  EXPECT_FALSE(IsValidWindowPtr(window));
}

// Dragging by (50, 30) turns the 200 by 200 content into 250 wide and 230 high, with the top left
// corner fixed. The release is at the same point as the last move, so one pair of bounds events is
// expected, not two.
TEST_F(InputTest, TheGrowBoxResizesTheWindowWithinItsLimits) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  const HISize minimum{120, 80}, maximum{400, 250};
  SetWindowResizeLimits(window, &minimum, &maximum);
  Recorder resizing(GetWindowEventTarget(window), {{kEventClassWindow, kEventWindowResizeStarted},
                                                   {kEventClassWindow, kEventWindowBoundsChanging},
                                                   {kEventClassWindow, kEventWindowBoundsChanged},
                                                   {kEventClassWindow, kEventWindowResizeCompleted}});
  Mouse(MouseAction::kDown, kGrowBoxX, kGrowBoxY);
  Mouse(MouseAction::kMoved, kGrowBoxX + 50, kGrowBoxY + 30);
  Mouse(MouseAction::kUp, kGrowBoxX + 50, kGrowBoxY + 30);
  DispatchAll();
  Rect content{};
  GetWindowBounds(window, kWindowContentRgn, &content);
  EXPECT_EQ(content, (Rect{100, 100, 330, 350}));
  EXPECT_EQ(resizing.seen, (std::vector<Seen>{{kEventClassWindow, kEventWindowResizeStarted, window},
                                              {kEventClassWindow, kEventWindowBoundsChanging, window},
                                              {kEventClassWindow, kEventWindowBoundsChanged, window},
                                              {kEventClassWindow, kEventWindowResizeCompleted, window}}));
  // The corner is now at (350, 330), and the box is again 8 in from both edges. Moving to (100,
  // 600) asks for a width of 8 and a height of 508, which the limits turn into 120 and 250.
  Mouse(MouseAction::kDown, 342, 322);  // the grow box, now
  Mouse(MouseAction::kMoved, 100, 600);
  Mouse(MouseAction::kUp, 100, 600);
  DispatchAll();
  GetWindowBounds(window, kWindowContentRgn, &content);
  EXPECT_EQ(content, (Rect{100, 100, 350, 220}));  // the minimum width, the maximum height
}

// Views are entered from the outside in and left from the inside out, the root included. No
// DispatchAll is needed: the notices are checked straight after the moves.
TEST_F(InputTest, MouseEntersAndLeavesViews) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  ControlRef outer = NewPane(window, Rect{0, 0, 100, 100});
  ControlRef inner = NewPane(window, Rect{0, 0, 20, 20});
  // The inner view keeps its frame in the new parent; as both start at the content's corner, it
  // still covers global 100 to 120.
  HIViewAddSubview(outer, inner);
  Recorder notices(GetApplicationEventTarget(), {{kEventClassTrackingArea, kEventTrackingAreaEntered},
                                                 {kEventClassTrackingArea, kEventTrackingAreaExited}});
  ControlRef root = HIViewGetRoot(window);
  Mouse(MouseAction::kMoved, 150, 150);  // on the outer view
  Mouse(MouseAction::kMoved, 105, 105);  // on the inner one
  Mouse(MouseAction::kMoved, 50, 50);    // off the window
  EXPECT_EQ(notices.seen, (std::vector<Seen>{{kEventClassTrackingArea, kEventTrackingAreaEntered, root},
                                             {kEventClassTrackingArea, kEventTrackingAreaEntered, outer},
                                             {kEventClassTrackingArea, kEventTrackingAreaEntered, inner},
                                             {kEventClassTrackingArea, kEventTrackingAreaExited, inner},
                                             {kEventClassTrackingArea, kEventTrackingAreaExited, outer},
                                             {kEventClassTrackingArea, kEventTrackingAreaExited, root}}));
}

TEST_F(InputTest, KeysGoToTheActiveWindow) {
  NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  WindowRef active = NewWindow(kDocumentWindowClass, Rect{100, 400, 300, 600});
  // Only key-down is recorded, so the key-up played below does not add to the count of one.
  Recorder keys(GetWindowEventTarget(active), {{kEventClassKeyboard, kEventRawKeyDown}});
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kDown, 0x00});
  carbonhost::TranslateKeyInput({carbonhost::KeyAction::kUp, 0x00});
  DispatchAll();
  EXPECT_EQ(keys.seen.size(), 1u);
}

// The pane goes away in the middle of its own click, and the handler then declines the event, so
// the handling of the click goes on with a view that no longer exists.
TEST_F(InputTest, ViewDisposedByItsOwnClick) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  ControlRef pane = NewPane(window, Rect{10, 10, 60, 60});
  struct Closer {
    static OSStatus Click(EventHandlerCallRef, EventRef, void* view) {
      DisposeControl(static_cast<ControlRef>(view));
      return eventNotHandledErr;
    }
  };
  const EventTypeSpec type{kEventClassControl, kEventControlClick};
  InstallEventHandler(GetControlEventTarget(pane), &Closer::Click, 1, &type, pane, nullptr);
  Click(120, 120);
  DispatchAll();
  EXPECT_FALSE(IsValidControlHandle(pane));
  // Drawing afterwards shows that the window no longer refers to the disposed pane.
  wshost::UpdateNow();
}

}  // namespace
}  // namespace wstest
