/*
 * Checks how CCarbonEventHandler turns an event into a call of one of its virtual operations.
 * RecordingHandler overrides those operations, notes the name of each one reached and returns
 * whatever result the test has set. An operation that answers eventNotHandledErr passes the event
 * on to DoEvent, except that a menu verdict can settle a command status event first. The routing
 * tests call DispatchEvent directly, while the installation tests send events through a real
 * target and cover nested dispatch and handlers deleted during their own call.
 */
#include <functional>
#include <string>
#include <vector>

#include "CCarbonEventHandler.h"
#include "Menus.h"
#include "platform_test_support.h"

namespace platformtest {
namespace {

// Records which operation each event reached. Handles events of kind 99
// nowhere, so that the fallback decides.
class RecordingHandler : public CCarbonEventHandler {
 public:
// Expanded once per entry of the operation list. Stringizing the method name is what lets the
// route table compare plain strings with the recorded calls; the class and kind are not needed
// here.
#define RECORDING_HANDLER_OVERRIDE(operation, eventClass, eventKind) \
  OSStatus operation(CCarbonEvent& event) override { return Record(#operation, event); }
  // An operation added to the list is overridden and recorded here without further work.
  CARBON_EVENT_HANDLER_OPERATIONS(RECORDING_HANDLER_OVERRIDE)
#undef RECORDING_HANDLER_OVERRIDE

  OSStatus DoEvent(CCarbonEvent& event) override {
    calls.push_back("DoEvent");
    if (onDoEvent) return onDoEvent(event);
    return fallbackResult;
  }
  long GetMenuStatus(const HICommandExtended&) override { return menuStatus; }

  std::vector<std::string> calls;
  // 0 means handled and ends the dispatch. Set it to eventNotHandledErr to let the event go on to
  // DoEvent.
  OSStatus operationResult = 0;
  OSStatus fallbackResult = eventNotHandledErr;
  // What GetMenuStatus answers: 0 gives no verdict, 1 enables the command and 2 disables it.
  long menuStatus = 0;
  // When set, it decides the result in place of operationResult.
  std::function<OSStatus(CCarbonEvent&)> onOperation;
  std::function<OSStatus(CCarbonEvent&)> onDoEvent;

 private:
  OSStatus Record(const char* operation, CCarbonEvent& event) {
    calls.push_back(operation);
    // The callback may have deleted this object, so its result is returned at once and no member
    // is touched afterwards.
    if (onOperation) return onOperation(event);
    return operationResult;
  }
};

class CarbonEventHandlerTest : public FakeClockTest {
 protected:
  // Calls the dispatcher without a target or an installed handler, hence the null call reference.
  // This tests routing alone, and an operation run this way has no next handler to call.
  static OSStatus Dispatch(CCarbonEventHandler& handler, unsigned long eventClass, unsigned long eventKind) {
    CCarbonEvent event(eventClass, eventKind);
    return handler.DispatchEvent(event, nullptr);
  }
};

struct RouteCase {
  const char* name;
  std::uint32_t eventClass;
  std::uint32_t eventKind;
  const char* operation;
};

class EventRouteTest : public CarbonEventHandlerTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(EventRouteTest, EventReachesItsOperation) {
  RecordingHandler handler;
  // A routed event returns operationResult, 0 by default, while one without a route returns what
  // DoEvent gives, eventNotHandledErr by default.
  EXPECT_EQ(Dispatch(handler, GetParam().eventClass, GetParam().eventKind),
            GetParam().operation == std::string("DoEvent") ? eventNotHandledErr : 0);
  // Must stop the test here, because front() on an empty vector is undefined.
  ASSERT_FALSE(handler.calls.empty());
  EXPECT_EQ(handler.calls.front(), GetParam().operation);
}

// The rows expecting DoEvent pin down what has no route: an unknown class, an unknown kind of a
// known class, and kinds that look related to routed ones. Kind 23 of 'cntl' falls through, for
// example, although 'Pctm' of 'Pctl' reaches the tracking area operation. The first field becomes
// part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, EventRouteTest,
    ::testing::Values(
        RouteCase{"MouseUp", FourCC("mous"), 2, "DoEventMouseUp"},
        RouteCase{"MouseWheel", FourCC("mous"), 10, "DoEventMouseWheelMoved"},
        RouteCase{"RawKeyModifiers", FourCC("keyb"), 4, "DoEventRawKeyModifiersChanged"},
        RouteCase{"WindowDrawContent", FourCC("wind"), 2, "DoEventWindowDrawContent"},
        RouteCase{"SheetClosing", FourCC("wind"), 212, "DoEventWindowSheetClosing"},
        RouteCase{"ControlInitialize", FourCC("cntl"), 1000, "DoEventControlInitialize"},
        RouteCase{"LibraryTrackingEntered", FourCC("Pctl"), FourCC("Pctm"), "DoEventControlTrackingAreaEntered"},
        RouteCase{"LibraryTrackingWithin", FourCC("Pctl"), FourCC("Pcto"), "DoEventControlTrackingAreaWithin"},
        RouteCase{"CarbonTrackingAreaKindIsNotRouted", FourCC("cntl"), 23, "DoEvent"},
        RouteCase{"OtherLibraryControlKind", FourCC("Pctl"), FourCC("Pcet"), "DoEvent"},
        RouteCase{"ControlTrack", FourCC("cntl"), 51, "DoEventControlTrack"},
        RouteCase{"VolumeMounted", FourCC("vol "), 1, "DoEventVolumeMounted"},
        RouteCase{"ToolbarEndMultiChange", FourCC("tbar"), 13, "DoEventToolbarEndMultiChange"},
        RouteCase{"ToolbarItemSelected", FourCC("tbit"), 12, "DoEventToolbarItemSelectedStateChanged"},
        RouteCase{"TextDidChange", FourCC("txfd"), 3, "DoEventTextDidChange"},
        RouteCase{"HIObjectDestruct", FourCC("hiob"), 3, "DoEventHIObjectDestruct"},
        RouteCase{"UnknownClass", FourCC("zzzz"), 1, "DoEvent"},
        RouteCase{"UnknownKind", FourCC("mous"), 99, "DoEvent"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarbonEventHandlerTest, BaseHandlesNothing) {
  CCarbonEventHandler handler;
  // This kind has a route, to DoEventMouseDown, and the next one has none. The base class leaves
  // both unhandled.
  EXPECT_EQ(Dispatch(handler, FourCC("mous"), 1), eventNotHandledErr);
  EXPECT_EQ(Dispatch(handler, FourCC("zzzz"), 1), eventNotHandledErr);
  EXPECT_EQ(handler.GetMenuStatus(HICommandExtended{}), 0);
}

TEST_F(CarbonEventHandlerTest, UnhandledOperationFallsBackToDoEvent) {
  RecordingHandler handler;
  handler.operationResult = eventNotHandledErr;
  handler.fallbackResult = 5;
  // 5 can come from DoEvent alone, so the operation's own result has been replaced and not merged.
  EXPECT_EQ(Dispatch(handler, FourCC("mous"), 1), 5);
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"DoEventMouseDown", "DoEvent"}));
}

// Command status events for a command of a real menu.
class MenuStatusTest : public CarbonEventHandlerTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateNewMenu(1, 0, &menu_), 0);
    AppendMenuItemTextWithCFString(menu_, nullptr, 0, kCommand, nullptr);
    // The command starts out disabled, so enabling it is a visible change and a test that expects
    // no verdict can check that it is still off.
    DisableMenuCommand(menu_, kCommand);
    const EventTypeSpec notice{kEventClassMenuStatus, kEventMenuStatusChanged};
    // The handler gets the address of notices_ as its user data, so it has to be removed before
    // the fixture goes away.
    InstallEventHandler(GetApplicationEventTarget(), &Notice, 1, &notice, &notices_, &noticeHandler_);
  }
  void TearDown() override {
    RemoveEventHandler(noticeHandler_);
    DisposeMenu(menu_);
    CarbonEventHandlerTest::TearDown();
  }
  OSStatus UpdateStatus(RecordingHandler& handler, std::uint32_t attributes) {
    CCarbonEvent event(kEventClassCommand, kEventCommandUpdateStatus);
    HICommandExtended command{attributes, kCommand, {}};
    // The menu is filled in even when the attributes don't say that the command came from one. The
    // flag alone then decides whether the menu is touched.
    command.source.menu.menuRef = menu_;
    event.SetParameterHICommand(kEventParamDirectObject, command);
    // The operation has to decline, or its 0 would end the dispatch before GetMenuStatus is asked.
    handler.operationResult = eventNotHandledErr;
    return handler.DispatchEvent(event, nullptr);
  }
  static OSStatus Notice(EventHandlerCallRef, EventRef event, void* notices) {
    CCarbonEvent held(event);
    static_cast<std::vector<bool>*>(notices)->push_back(held.GetParameterBool(kEventParamMenuCommandEnabled));
    return 0;
  }

  static constexpr MenuCommand kCommand = FourCC("save");
  MenuRef menu_ = nullptr;
  EventHandlerRef noticeHandler_ = nullptr;
  // One entry per notice in order of arrival, holding the enabled state it reported.
  std::vector<bool> notices_;
};

TEST_F(MenuStatusTest, VerdictEnablesTheMenuCommandAndTellsTheApplication) {
  RecordingHandler handler;
  handler.menuStatus = 1;
  // Returns 0 although the operation declined: a verdict counts as handling the event, so DoEvent
  // is missing from the calls checked below.
  EXPECT_EQ(UpdateStatus(handler, kHICommandFromMenu), 0);
  EXPECT_TRUE(IsMenuCommandEnabled(menu_, kCommand));
  EXPECT_EQ(notices_, std::vector<bool>{true});
  EXPECT_EQ(handler.calls, std::vector<std::string>{"DoEventCommandUpdateStatus"});
  handler.menuStatus = 2;
  EXPECT_EQ(UpdateStatus(handler, kHICommandFromMenu), 0);
  EXPECT_FALSE(IsMenuCommandEnabled(menu_, kCommand));
  EXPECT_EQ(notices_, (std::vector<bool>{true, false}));
}

TEST_F(MenuStatusTest, NoVerdictOrNoMenuLeavesTheDecisionToDoEvent) {
  RecordingHandler handler;
  // 9 is neither 0 nor eventNotHandledErr, so seeing it proves that DoEvent gave the answer.
  handler.fallbackResult = 9;
  EXPECT_EQ(UpdateStatus(handler, kHICommandFromMenu), 9);  // status 0
  handler.menuStatus = 1;
  EXPECT_EQ(UpdateStatus(handler, 0), 9);  // not from a menu: never enabled
  EXPECT_FALSE(IsMenuCommandEnabled(menu_, kCommand));
  EXPECT_TRUE(notices_.empty());
}

// Installed handlers on a real target.
class InstalledHandlerTest : public CarbonEventHandlerTest {
 protected:
  void TearDown() override {
    // Targets are kept per object address, so this one is dropped before another test's fixture
    // can reuse the address. Handlers local to a test body are already destroyed by now.
    carbonhost::DisposeObjectEventTarget(&object_);
    CarbonEventHandlerTest::TearDown();
  }
  // The control reference is nothing but the address of object_, used as the key of the target.
  // Repeated calls lead to the same target.
  EventTargetRef Target() { return GetControlEventTarget(reinterpret_cast<ControlRef>(&object_)); }
  OSStatus Send(std::uint32_t eventClass, std::uint32_t eventKind) {
    return CCarbonEvent(eventClass, eventKind).SendToTarget(Target());
  }
  int object_ = 0;
};

// The entry with class 0 ends the list; no count is passed along.
const EventTypeSpec kMouseDown[] = {{kEventClassMouse, kEventMouseDown}, {0, 0}};
const EventTypeSpec kMouseUp[] = {{kEventClassMouse, kEventMouseUp}, {0, 0}};

TEST_F(InstalledHandlerTest, TypesAddedBeforeInstallingAreInstalledAndRemovedOnesAreNot) {
  RecordingHandler handler;
  EXPECT_EQ(handler.AddEvents(kMouseDown), 0);
  EXPECT_EQ(handler.AddEvent(kEventClassMouse, kEventMouseUp), 0);
  EXPECT_EQ(handler.RemoveEvents(kMouseUp), 0);
  // The null list adds no types, so the installation uses what the object has collected: mouse
  // down and mouse up were added, mouse up was taken out again.
  ASSERT_EQ(handler.InstallHandler(reinterpret_cast<ControlRef>(&object_), nullptr), 0);
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseDown), 0);
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseUp), eventNotHandledErr);
  EXPECT_EQ(handler.calls, std::vector<std::string>{"DoEventMouseDown"});
}

TEST_F(InstalledHandlerTest, TypesChangeOnTheInstalledHandler) {
  RecordingHandler handler;
  ASSERT_EQ(handler.InstallHandler(Target(), kMouseDown), 0);
  EXPECT_EQ(handler.GetEventTypes().GetCount(), 1u);
  // Changing the types after installation must reach the live handler as well as the list, which
  // is why an event is sent after each change.
  EXPECT_EQ(handler.AddEvents(kMouseUp), 0);
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseUp), 0);
  EXPECT_EQ(handler.RemoveEvents(kMouseUp), 0);
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseUp), eventNotHandledErr);
}

TEST_F(InstalledHandlerTest, RemovingATypeAddedTwiceKeepsOneInTheList) {
  RecordingHandler handler;
  handler.AddEvents(kMouseDown);
  handler.AddEvents(kMouseDown);
  handler.RemoveEvents(kMouseDown);
  ASSERT_EQ(handler.GetEventTypes().GetCount(), 1u);
  EXPECT_EQ(handler.GetEventTypes().GetList()->eventKind, kEventMouseDown);
}

TEST_F(InstalledHandlerTest, FailedInstallationLeavesNoHandler) {
  RecordingHandler handler;
  // The cast picks the overload, since a bare nullptr would fit a ControlRef as well.
  EXPECT_EQ(handler.InstallHandler(static_cast<EventTargetRef>(nullptr), kMouseDown), -50);
  EXPECT_EQ(handler.GetHandlerRef(), nullptr);
  // The types offered with the failed call are not kept. Types added later are collected for
  // another attempt.
  EXPECT_EQ(handler.GetEventTypes().GetCount(), 0u);
  EXPECT_EQ(handler.AddEvents(kMouseUp), 0);
  EXPECT_EQ(handler.GetEventTypes().GetCount(), 1u);
}

TEST_F(InstalledHandlerTest, CallNextHandlerPassesTheEventOn) {
  RecordingHandler older;
  RecordingHandler newer;
  older.InstallHandler(Target(), kMouseDown);
  newer.InstallHandler(Target(), kMouseDown);
  older.operationResult = 7;
  newer.onOperation = [&newer](CCarbonEvent& event) { return newer.CallNextHandler(event) + 1; };
  // The handler installed last runs first. It calls the older one, which returns 7, and adds 1.
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseDown), 8);
  EXPECT_EQ(older.calls.size(), 1u);
}

TEST_F(InstalledHandlerTest, NestedDispatchLeavesTheOuterCallReferenceInPlace) {
  RecordingHandler older;
  RecordingHandler newer;
  older.InstallHandler(Target(), kMouseDown);
  newer.InstallHandler(Target(), kMouseDown);
  newer.AddEvents(kMouseUp);
  older.operationResult = 7;
  newer.onOperation = [this, &newer](CCarbonEvent& event) -> OSStatus {
    if (event.IsKind(kEventMouseUp)) return 0;
    // This inner dispatch has its own call reference. The outer one must be back in place when it
    // returns, or CallNextHandler below would not reach the older handler and its 7.
    Send(kEventClassMouse, kEventMouseUp);  // a dispatch on the same object, nested
    return newer.CallNextHandler(event);
  };
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseDown), 7);
}

TEST_F(InstalledHandlerTest, ObjectDestroyedByItsOwnHandlerIsLeftAlone) {
  auto* handler = new RecordingHandler;
  handler->InstallHandler(Target(), kMouseDown);
  handler->onOperation = [handler](CCarbonEvent&) -> OSStatus {
    // This also destroys onOperation, the function now running, so nothing captured may be read
    // after this line.
    delete handler;
    return eventNotHandledErr;  // DoEvent is not called on the destroyed object
  };
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseDown), eventNotHandledErr);
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseDown), eventNotHandledErr);  // its handler is gone
}

TEST_F(InstalledHandlerTest, ObjectDestroyedInANestedDispatchIsLeftAloneByTheOuterOne) {
  auto* handler = new RecordingHandler;
  handler->InstallHandler(Target(), kMouseDown);
  handler->AddEvents(kMouseUp);
  handler->onOperation = [this, handler](CCarbonEvent& event) -> OSStatus {
    if (event.IsKind(kEventMouseUp)) {
      delete handler;
      // Ends the inner dispatch as handled. The outer dispatch is still running on the same object
      // and must learn of the deletion too, or its eventNotHandledErr would lead to DoEvent on
      // freed memory.
      return 3;
    }
    // After this call the handler no longer exists. The fixture does, but the lambda that captured
    // it is gone, so a constant is all that may follow.
    Send(kEventClassMouse, kEventMouseUp);
    return eventNotHandledErr;
  };
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseDown), eventNotHandledErr);
}

TEST_F(InstalledHandlerTest, EveryInstalledHandlerGoesWithTheObject) {
  int otherObject = 0;
  EventTargetRef other = GetControlEventTarget(reinterpret_cast<ControlRef>(&otherObject));
  {
    RecordingHandler handler;
    handler.InstallHandler(Target(), kMouseDown);
    // A second installation adds to the first and does not replace it, so the destructor has two
    // to remove.
    handler.InstallHandler(other, kMouseDown);
    EXPECT_EQ(Send(kEventClassMouse, kEventMouseDown), 0);
    EXPECT_EQ(CCarbonEvent(kEventClassMouse, kEventMouseDown).SendToTarget(other), 0);
  }
  EXPECT_EQ(Send(kEventClassMouse, kEventMouseDown), eventNotHandledErr);
  EXPECT_EQ(CCarbonEvent(kEventClassMouse, kEventMouseDown).SendToTarget(other), eventNotHandledErr);
  // TearDown disposes of the target of object_ alone, so this local object's target has to go
  // here.
  carbonhost::DisposeObjectEventTarget(&otherObject);
}

}  // namespace
}  // namespace platformtest
