/*
 * Exercises the window calls from creation to closing: frames and bounds, layers and activation,
 * properties, custom definitions, placement, modal states and sheets. Tests make windows through
 * the fixture, act on them, and compare the state read back or the events that a Recorder caught.
 * Injected clicks only queue input, so a test must dispatch the queue, or run a modal loop, before
 * it looks at what arrived. Rectangles are written top, left, bottom, right, whereas Click takes x
 * before y.
 */
#include "window_test_support.h"

namespace wstest {
namespace {

using WindowManagerTest = WindowSystemTest;

// Covers null pointers, an unknown class, and bounds that are empty (height 0), inverted or too
// large. The last check holds that no refused call hands back a window.
TEST_F(WindowManagerTest, CreationRefusesWhatCannotBeAWindow) {
  WindowRef window = nullptr;
  const Rect good{100, 100, 200, 300};
  const Rect empty{100, 100, 100, 300};
  const Rect inverted{200, 300, 100, 100};
  const Rect huge{0, 0, 20000, 20000};
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &good, nullptr), paramErr);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, nullptr, &window), paramErr);
  EXPECT_EQ(CreateNewWindow(99, 0, &good, &window), errUnrecognizedWindowClass);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &empty, &window), paramErr);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &inverted, &window), paramErr);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &huge, &window), paramErr);
  EXPECT_EQ(window, nullptr);
}

// One row of the frame table: a window class and the structure expected around a content of 100 x
// 100. A top of 78 means 22 pixels of frame above the content, and 201 means one pixel below or on
// the right.
struct FrameCase {
  const char* name;
  WindowClass windowClass;
  Rect structureOf100x100;  // of content (100, 100, 200, 200)
};

class FrameWidths : public WindowManagerTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameWidths, StructureSurroundsTheContent) {
  WindowRef window = NewWindow(GetParam().windowClass, Rect{100, 100, 200, 200});
  Rect structure{}, content{};
  EXPECT_EQ(GetWindowBounds(window, kWindowStructureRgn, &structure), noErr);
  EXPECT_EQ(GetWindowBounds(window, kWindowContentRgn, &content), noErr);
  EXPECT_EQ(structure, GetParam().structureOf100x100);
  EXPECT_EQ(content, (Rect{100, 100, 200, 200}));
}

// The frame above the content is 22 pixels for Document and MovableModal, 16 for Floating and 1
// for Modal; Plain and Sheet have no frame, so their structure equals their content. The last
// argument makes the row's name part of the test's name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Classes, FrameWidths,
                         ::testing::Values(FrameCase{"Document", kDocumentWindowClass, {78, 99, 201, 201}},
                                           FrameCase{"MovableModal", kMovableModalWindowClass, {78, 99, 201, 201}},
                                           FrameCase{"Floating", kFloatingWindowClass, {84, 99, 201, 201}},
                                           FrameCase{"Modal", kModalWindowClass, {99, 99, 201, 201}},
                                           FrameCase{"Plain", kPlainWindowClass, {100, 100, 200, 200}},
                                           FrameCase{"Sheet", kSheetWindowClass, {100, 100, 200, 200}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowManagerTest, BoundsSetByContentOrStructure) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  const Rect content{50, 60, 250, 360};
  EXPECT_EQ(SetWindowBounds(window, kWindowContentRgn, &content), noErr);
  Rect read{};
  GetWindowBounds(window, kWindowContentRgn, &read);
  EXPECT_EQ(read, content);
  const Rect structure{10, 10, 133, 111};
  EXPECT_EQ(SetWindowBounds(window, kWindowStructureRgn, &structure), noErr);
  GetWindowBounds(window, kWindowContentRgn, &read);
  // The frame is taken off the structure: top 10 + 22 = 32, left 10 + 1 = 11, bottom 133 - 1 =
  // 132, right 111 - 1 = 110.
  EXPECT_EQ(read, (Rect{32, 11, 132, 110}));
  EXPECT_EQ(SetWindowBounds(window, kWindowTitleBarRgn, &structure), errWindowRegionCodeInvalid);
  // This structure is 10 high and 1 wide, less than the 23 by 2 pixels that the frame alone takes.
  const Rect tooSmall{10, 10, 20, 11};
  EXPECT_EQ(SetWindowBounds(window, kWindowStructureRgn, &tooSmall), paramErr);
}

TEST_F(WindowManagerTest, BoundsChangedTellsWhetherTheSizeChanged) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  std::vector<std::uint32_t> attributes;
  struct Catcher {
    static OSStatus Catch(EventHandlerCallRef, EventRef event, void* list) {
      std::uint32_t value = 0;
      GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof value, nullptr, &value);
      static_cast<std::vector<std::uint32_t>*>(list)->push_back(value);
      return noErr;
    }
  };
  const EventTypeSpec type{kEventClassWindow, kEventWindowBoundsChanged};
  InstallEventHandler(GetWindowEventTarget(window), &Catcher::Catch, 1, &type, &attributes, nullptr);
  // `moved` keeps the size of 100 x 100 and shifts the origin; `resized` keeps that origin and
  // grows to 110 x 140. Each change should therefore report just one of the two flags.
  const Rect moved{110, 120, 210, 220}, resized{110, 120, 220, 260};
  SetWindowBounds(window, kWindowContentRgn, &moved);
  SetWindowBounds(window, kWindowContentRgn, &moved);  // no change, no event
  SetWindowBounds(window, kWindowContentRgn, &resized);
  EXPECT_EQ(attributes, (std::vector<std::uint32_t>{kWindowBoundsChangeOriginChanged, kWindowBoundsChangeSizeChanged}));
}

// The palette is created first, yet stays in front of document windows shown or selected later.
// Within the document layer the latest shown or selected window leads, so the order goes from
// second, first to first, second and, after SendBehind with null, back again.
TEST_F(WindowManagerTest, LayersKeepFloatingWindowsInFront) {
  WindowRef palette = NewWindow(kFloatingWindowClass, Rect{100, 100, 200, 200});
  WindowRef first = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  WindowRef second = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  WindowRef hidden = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200}, false);
  EXPECT_EQ(FrontWindow(), palette);
  EXPECT_EQ(FrontNonFloatingWindow(), second);
  EXPECT_FALSE(IsWindowVisible(hidden));
  SelectWindow(first);
  EXPECT_EQ(FrontNonFloatingWindow(), first);
  EXPECT_EQ(GetFrontWindowOfClass(kDocumentWindowClass, true), first);
  EXPECT_EQ(GetNextWindowOfClass(first, kDocumentWindowClass, true), second);
  EXPECT_EQ(GetNextWindowOfClass(second, kDocumentWindowClass, true), nullptr);
  // Passing false lets hidden windows count too, and the palette still comes first.
  EXPECT_EQ(GetFrontWindowOfClass(kAllWindowClasses, false), palette);
  SendBehind(first, nullptr);
  EXPECT_EQ(GetFrontWindowOfClass(kDocumentWindowClass, true), second);
  EXPECT_EQ(FindWindowAt(Point{150, 150}), palette);
}

TEST_F(WindowManagerTest, ActivationFollowsShowingHidingAndSelecting) {
  WindowRef first = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200}, false);
  WindowRef second = NewWindow(kDocumentWindowClass, Rect{100, 300, 200, 400}, false);
  WindowRef palette = NewWindow(kFloatingWindowClass, Rect{300, 100, 400, 200}, false);
  // The recorder sits on the application target, where it sees the events of all three windows in
  // one sequence. It is installed while they are still hidden, so that the first activation is
  // recorded too.
  Recorder recorder(GetApplicationEventTarget(),
                    {{kEventClassWindow, kEventWindowActivated}, {kEventClassWindow, kEventWindowDeactivated}});
  ShowWindow(first);
  ShowWindow(second);
  ShowWindow(palette);
  EXPECT_TRUE(IsWindowActive(second));
  EXPECT_FALSE(IsWindowActive(palette));
  SelectWindow(first);
  HideWindow(first);
  // In order: showing first activates it; showing second moves activation there; the palette adds
  // nothing; selecting first moves activation back; hiding first hands it to second. A
  // deactivation always comes before the activation that follows from it.
  EXPECT_EQ(recorder.seen, (std::vector<Seen>{{kEventClassWindow, kEventWindowActivated, first},
                                              {kEventClassWindow, kEventWindowDeactivated, first},
                                              {kEventClassWindow, kEventWindowActivated, second},
                                              {kEventClassWindow, kEventWindowDeactivated, second},
                                              {kEventClassWindow, kEventWindowActivated, first},
                                              {kEventClassWindow, kEventWindowDeactivated, first},
                                              {kEventClassWindow, kEventWindowActivated, second}}));
  EXPECT_EQ(ActiveNonFloatingWindow(), second);
}

// A property is found only when both creator and tag match, so "CWio" with the same tag finds
// nothing. The size output may be null, and removing a property twice reports that it is missing.
TEST_F(WindowManagerTest, PropertiesByCreatorAndTag) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  const std::uint32_t value = 0x12345678;
  std::uint32_t read = 0, size = 0;
  EXPECT_EQ(GetWindowProperty(window, FourCC("CWin"), FourCC("tagA"), sizeof read, &size, &read), errWindowPropertyNotFound);
  EXPECT_EQ(SetWindowProperty(window, FourCC("CWin"), FourCC("tagA"), sizeof value, &value), noErr);
  EXPECT_EQ(GetWindowPropertySize(window, FourCC("CWin"), FourCC("tagA"), &size), noErr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(GetWindowProperty(window, FourCC("CWin"), FourCC("tagA"), sizeof read, nullptr, &read), noErr);
  EXPECT_EQ(read, value);
  EXPECT_EQ(GetWindowProperty(window, FourCC("CWio"), FourCC("tagA"), sizeof read, nullptr, &read), errWindowPropertyNotFound);
  EXPECT_EQ(RemoveWindowProperty(window, FourCC("CWin"), FourCC("tagA")), noErr);
  EXPECT_EQ(RemoveWindowProperty(window, FourCC("CWin"), FourCC("tagA")), errWindowPropertyNotFound);
}

TEST_F(WindowManagerTest, ClosedWindowTurnsInvalidAndDisposesItsViews) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  ControlRef pane = NewPane(window, Rect{10, 10, 50, 50});
  Recorder closed(GetApplicationEventTarget(), {{kEventClassWindow, kEventWindowClosed}});
  Recorder disposed(GetControlEventTarget(pane), {{kEventClassControl, kEventControlDispose}});
  // The count goes to 2 and back to 1 with ReleaseWindow, so the window is still valid until
  // DisposeWindow gives up the last reference.
  EXPECT_EQ(RetainWindow(window), noErr);
  EXPECT_EQ(GetWindowRetainCount(window), 2u);
  ReleaseWindow(window);
  EXPECT_TRUE(IsValidWindowPtr(window));
  DisposeWindow(window);
  EXPECT_FALSE(IsValidWindowPtr(window));
  EXPECT_FALSE(IsValidControlHandle(pane));
  EXPECT_EQ(disposed.seen.size(), 1u);
  // The recorder keeps the bare pointer, which can still be compared after the window has gone.
  EXPECT_EQ(closed.seen, (std::vector<Seen>{{kEventClassWindow, kEventWindowClosed, window}}));
  Rect bounds{};
  std::uint32_t value = 0;
  // From here the pointer is stale, and calls must answer with an error instead of using the
  // record. A null window gets the same error.
  EXPECT_EQ(GetWindowBounds(window, kWindowContentRgn, &bounds), errInvalidWindowPtr);
  EXPECT_EQ(SetWindowProperty(window, 1, 2, 4, &value), errInvalidWindowPtr);
  EXPECT_EQ(ReleaseWindow(window), errInvalidWindowPtr);
  EXPECT_EQ(GetWindowProperty(nullptr, 1, 2, 4, nullptr, &value), errInvalidWindowPtr);
}

// A window disposed of by its own handler during its activation.
TEST_F(WindowManagerTest, WindowDisposedDuringItsOwnEvent) {
  // Created hidden, so that the activation happens only in ShowWindow below, once the handlers are
  // in place.
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200}, false);
  struct Closer {
    static OSStatus Close(EventHandlerCallRef, EventRef, void* window) {
      DisposeWindow(static_cast<WindowRef>(window));
      // Answering "not handled" lets the event go on after its window has gone, which is the case
      // under test.
      return eventNotHandledErr;
    }
  };
  const EventTypeSpec type{kEventClassWindow, kEventWindowActivated};
  InstallEventHandler(GetWindowEventTarget(window), &Closer::Close, 1, &type, window, nullptr);
  Recorder recorder(GetWindowEventTarget(window), {type});
  ShowWindow(window);
  EXPECT_FALSE(IsValidWindowPtr(window));
  EXPECT_EQ(ActiveNonFloatingWindow(), nullptr);
  // An update pass after the disposal must cope with the window having disappeared in the middle
  // of ShowWindow.
  wshost::UpdateNow();
}

// The borderless definition: structure and content are the port's bounds.
long PortBoundsDefinition(short, WindowRef window, short message, long parameter) {
  if (message == kWindowMsgHitTest) return wInContent;
  if (message != kWindowMsgGetRegion) return 0;
  // For a region request the parameter carries a pointer to the record. The caller supplies
  // winRgn, and the definition only fills it.
  auto* request = reinterpret_cast<GetWindowRegionRec*>(parameter);
  Rect bounds{};
  GetPortBounds(GetWindowPort(window), &bounds);
  Point topLeft{bounds.top, bounds.left}, bottomRight{bounds.bottom, bounds.right};
  // LocalToGlobal converts through the current port, so this window's port has to be current when
  // the definition is called.
  LocalToGlobal(&topLeft);
  LocalToGlobal(&bottomRight);
  const Rect global{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
  // The structure is made 5 pixels wider than the content on all sides, so the two can be told
  // apart. The content (100, 100, 200, 300) gives the structure (95, 95, 205, 305).
  if (request->regionCode == kWindowStructureRgn) {
    const Rect wider{static_cast<int16_t>(global.top - 5), static_cast<int16_t>(global.left - 5),
                     static_cast<int16_t>(global.bottom + 5), static_cast<int16_t>(global.right + 5)};
    RectRgn(request->winRgn, &wider);
  } else {
    RectRgn(request->winRgn, &global);
  }
  return 0;
}

TEST_F(WindowManagerTest, CustomDefinitionGivesTheFrame) {
  static const WindowDefSpec definition{kWindowDefProcPtr, &PortBoundsDefinition};
  WindowRef window = nullptr;
  const Rect content{100, 100, 200, 300};
  ASSERT_EQ(CreateCustomWindow(&definition, kPlainWindowClass, 0, &content, &window), noErr);
  windows_.push_back(window);
  Rect structure{};
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  EXPECT_EQ(structure, (Rect{95, 95, 205, 305}));
  // The same procedure under a kind other than kWindowDefProcPtr is refused.
  const WindowDefSpec wrongKind{1, &PortBoundsDefinition};
  EXPECT_EQ(CreateCustomWindow(&wrongKind, kPlainWindowClass, 0, &content, &window), paramErr);
}

TEST_F(WindowManagerTest, AvailableAreaLeavesOutTheMenuBar) {
  Rect area{};
  EXPECT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &area), noErr);
  // The menu bar takes the top 22 rows of the 1280 x 800 screen; hiding it gives them back, so the
  // top becomes 0.
  EXPECT_EQ(area, (Rect{22, 0, 800, 1280}));
  HideMenuBar();
  GetAvailableWindowPositioningBounds(GetMainDevice(), &area);
  EXPECT_EQ(area, (Rect{0, 0, 800, 1280}));
  ShowMenuBar();
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 500});
  GDHandle device = nullptr;
  EXPECT_EQ(GetWindowGreatestAreaDevice(window, kWindowStructureRgn, &device, &area), noErr);
  EXPECT_EQ(device, GetMainDevice());
}

TEST_F(WindowManagerTest, RepositionCentresAndCascades) {
  WindowRef parent = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 500});
  WindowRef window = NewWindow(kMovableModalWindowClass, Rect{0, 0, 77, 100});  // structure 100 x 102
  Rect structure{};
  EXPECT_EQ(RepositionWindow(window, nullptr, kWindowCenterOnMainScreen), noErr);
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  // Centring uses the area below the menu bar: (778 - 100) / 2 + 22 = 361 from the top and (1280 -
  // 102) / 2 = 589 from the left.
  EXPECT_EQ(structure, (Rect{361, 589, 461, 691}));
  EXPECT_EQ(RepositionWindow(window, parent, kWindowCascadeOnParentWindow), noErr);
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  // A cascaded window goes 20 pixels down and right from the parent's structure, whose corner is
  // at (78, 99), not from its content.
  EXPECT_EQ(structure.top, 78 + 20);
  EXPECT_EQ(structure.left, 99 + 20);
  // Placement relative to a parent needs one, while centring on the main screen above did without.
  // An unknown method is a parameter error.
  EXPECT_EQ(RepositionWindow(window, nullptr, kWindowCenterOnParentWindow), errInvalidWindowPtr);
  EXPECT_EQ(RepositionWindow(window, nullptr, 42), paramErr);
}

TEST_F(WindowManagerTest, ModalLoopKeepsClicksFromOtherWindows) {
  WindowRef behind = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  WindowRef dialog = NewWindow(kMovableModalWindowClass, Rect{400, 400, 500, 600});
  // Only mouse-down events are recorded, so a click counts once although it also sends an up.
  Recorder behindClicks(GetWindowEventTarget(behind), {{kEventClassMouse, kEventMouseDown}});
  Recorder dialogClicks(GetWindowEventTarget(dialog), {{kEventClassMouse, kEventMouseDown}});
  struct Script {
    static void Run(EventLoopTimerRef, void* dialog) {
      Click(150, 150);  // on the window behind: refused
      Click(450, 450);  // in the dialog
      QuitAppModalLoopForWindow(static_cast<WindowRef>(dialog));
    }
  };
  EventLoopTimerRef timer = nullptr;
  // RunAppModalLoopForWindow does not return until the loop is quit, so the clicks and the quit
  // come from a timer that fires inside it. Installing the timer runs nothing yet, which is why
  // quitting on the next line still finds no loop.
  InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &Script::Run, dialog, &timer);
  EXPECT_EQ(QuitAppModalLoopForWindow(dialog), windowNoAppModalStateErr);
  EXPECT_EQ(RunAppModalLoopForWindow(dialog), noErr);
  RemoveEventLoopTimer(timer);
  EXPECT_TRUE(behindClicks.seen.empty());
  // The click in the dialog was queued just before the quit and is still expected to arrive.
  EXPECT_EQ(dialogClicks.seen.size(), 1u);
}

// The same refusal of clicks, but with a state begun and ended by hand while the test dispatches
// events itself. Of the three clicks at (150, 150), only the one after the last End may reach the
// window behind.
TEST_F(WindowManagerTest, AModalStateWithoutALoopKeepsClicksFromOtherWindows) {
  WindowRef behind = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 300});
  WindowRef dialog = NewWindow(kMovableModalWindowClass, Rect{400, 400, 500, 600});
  Recorder behindClicks(GetWindowEventTarget(behind), {{kEventClassMouse, kEventMouseDown}});
  EXPECT_EQ(EndAppModalStateForWindow(dialog), windowNoAppModalStateErr);
  ASSERT_EQ(BeginAppModalStateForWindow(dialog), noErr);
  ASSERT_EQ(BeginAppModalStateForWindow(dialog), noErr);  // states nest
  Click(150, 150);
  DispatchAll();
  EXPECT_TRUE(behindClicks.seen.empty());
  // Two states were begun, so ending one leaves the other in force and the next click is still
  // refused.
  EXPECT_EQ(EndAppModalStateForWindow(dialog), noErr);
  Click(150, 150);
  DispatchAll();
  EXPECT_TRUE(behindClicks.seen.empty());
  EXPECT_EQ(QuitAppModalLoopForWindow(dialog), windowNoAppModalStateErr);  // a state is no loop
  EXPECT_EQ(EndAppModalStateForWindow(dialog), noErr);
  Click(150, 150);
  DispatchAll();
  EXPECT_EQ(behindClicks.seen.size(), 1u);
  EXPECT_EQ(BeginAppModalStateForWindow(nullptr), errInvalidWindowPtr);
}

TEST_F(WindowManagerTest, SheetsHangFromTheirParentOneAtATime) {
  WindowRef parent = NewWindow(kDocumentWindowClass, Rect{100, 100, 400, 700});
  WindowRef sheet = NewWindow(kSheetWindowClass, Rect{0, 0, 100, 200}, false);
  WindowRef second = NewWindow(kSheetWindowClass, Rect{0, 0, 100, 200}, false);
  WindowRef document = NewWindow(kDocumentWindowClass, Rect{0, 0, 100, 200}, false);
  // Refused in turn are a window that is not of the sheet class, a missing parent and, once one
  // sheet is shown, a second sheet on the same parent.
  EXPECT_EQ(ShowSheetWindow(document, parent), paramErr);
  EXPECT_EQ(ShowSheetWindow(sheet, nullptr), errInvalidWindowPtr);
  ASSERT_EQ(ShowSheetWindow(sheet, parent), noErr);
  EXPECT_EQ(ShowSheetWindow(second, parent), paramErr);
  Rect structure{};
  GetWindowBounds(sheet, kWindowStructureRgn, &structure);
  // The sheet's top meets the top of the parent's content. It is 200 wide without a frame, so
  // centred between 100 and 700 it spans 300 to 500, and the edges add up to 800.
  EXPECT_EQ(structure.top, 100);
  EXPECT_EQ(structure.left + structure.right, 100 + 700);  // centred on the parent
  EXPECT_TRUE(IsWindowActive(sheet));
  WindowRef shownOn = nullptr;
  EXPECT_EQ(GetSheetWindowParent(sheet, &shownOn), noErr);
  EXPECT_EQ(shownOn, parent);
  DisposeWindow(sheet);  // closing a shown sheet gives the parent back
  EXPECT_TRUE(IsWindowActive(parent));
  // The parent is free again after the disposal, so the sheet refused before can now be shown.
  // Hiding it a second time is an error, as it is no longer on a parent.
  EXPECT_EQ(ShowSheetWindow(second, parent), noErr);
  EXPECT_EQ(HideSheetWindow(second), noErr);
  EXPECT_EQ(HideSheetWindow(second), paramErr);
}

TEST_F(WindowManagerTest, ClickOnASheetsParentBringsTheSheetForward) {
  WindowRef parent = NewWindow(kDocumentWindowClass, Rect{100, 100, 400, 700});
  WindowRef other = NewWindow(kDocumentWindowClass, Rect{450, 100, 550, 300});
  WindowRef sheet = NewWindow(kSheetWindowClass, Rect{0, 0, 100, 200}, false);
  Recorder parentClicks(GetWindowEventTarget(parent), {{kEventClassMouse, kEventMouseDown}});
  // The sheet lands at rows 100 to 200 and columns 300 to 500, so the click at (150, 350) below
  // misses it and hits the parent.
  ASSERT_EQ(ShowSheetWindow(sheet, parent), noErr);
  Click(150, 500);  // on the other window
  DispatchAll();
  EXPECT_TRUE(IsWindowActive(other));
  Click(150, 350);  // on the parent, below the sheet
  DispatchAll();
  // The click is used up in bringing the sheet forward and never reaches the parent's handlers.
  // The parent moves in front of the other window but does not become active.
  EXPECT_TRUE(parentClicks.seen.empty());
  EXPECT_TRUE(IsWindowActive(sheet));
  EXPECT_FALSE(IsWindowActive(parent));
  EXPECT_EQ(FrontWindow(), sheet);
  EXPECT_EQ(GetFrontWindowOfClass(kDocumentWindowClass, true), parent);  // in front of the other window
}

}  // namespace
}  // namespace wstest
