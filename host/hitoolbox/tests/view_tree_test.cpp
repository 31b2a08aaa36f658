/*
 * Checks the tree of views in a window: coordinates, embedding, hit testing, attached data,
 * disposal and registered view classes. Tests make panes with NewPane, which puts them under the
 * window's root, and nest them with HIViewAddSubview, which moves a pane from its old parent to
 * the new one. Control bounds count from the corner of the window's content, frames from the
 * parent's, so nesting a pane shifts its bounds but not its frame. Tests of disposal go on using
 * old handles on purpose, to see them refused.
 */
#include "window_test_support.h"

namespace wstest {
namespace {

using ViewTreeTest = WindowSystemTest;

// Follows one view through the coordinate systems. A Rect is top, left, bottom, right, so the
// outer view's corner is at x 20, y 10. The inner view's frame at (0, 0) therefore gives bounds of
// top 10, left 20 once it is nested.
TEST_F(ViewTreeTest, BoundsFramesAndConversions) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});  // frame: 22 top, 1 left
  ControlRef outer = NewPane(window, Rect{10, 20, 110, 220});
  ControlRef inner = NewPane(window, Rect{0, 0, 20, 50});
  ASSERT_EQ(HIViewAddSubview(outer, inner), noErr);  // keeps its frame, now in the new parent
  Rect bounds{};
  GetControlBounds(inner, &bounds);
  EXPECT_EQ(bounds, (Rect{10, 20, 30, 70}));
  const Rect placed{30, 40, 50, 90};
  SetControlBounds(inner, &placed);
  GetControlBounds(inner, &bounds);
  EXPECT_EQ(bounds, (Rect{30, 40, 50, 90}));
  HIRect frame{};
  HIViewGetFrame(inner, &frame);
  // Bounds are turned back into a frame in the parent: 40 - 20 = 20 across and 30 - 10 = 20 down.
  EXPECT_EQ(frame.origin.x, 20);
  EXPECT_EQ(frame.origin.y, 20);
  // Moving the parent's origin to (5, 7) scrolls its subviews the other way: left goes from 40 to
  // 35 and top from 30 to 23, while the size stays.
  HIViewSetBoundsOrigin(outer, 5, 7);
  GetControlBounds(inner, &bounds);
  EXPECT_EQ(bounds, (Rect{23, 35, 43, 85}));
  // Window coordinates start at the structure's corner.
  HIPoint point{36, 46};  // structure (1 + 35, 22 + 23 + 1) is the inner view's (0, 1)
  // A null view stands for the window's coordinates, on either side of the conversion.
  EXPECT_EQ(HIViewConvertPoint(&point, nullptr, inner), noErr);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 1);
  EXPECT_EQ(HIViewConvertPoint(&point, inner, nullptr), noErr);
  EXPECT_EQ(point.x, 36);
  EXPECT_EQ(GetControlBounds(HIViewGetRoot(window), &bounds)->right, 300);
  WindowRef other = NewWindow(kDocumentWindowClass, Rect{100, 100, 200, 200});
  // Views of two windows share no coordinates, so the conversion is refused.
  EXPECT_EQ(HIViewConvertPoint(&point, inner, HIViewGetRoot(other)), paramErr);
}

// The tree must stay a tree: a view cannot go into itself or into its own descendant, and a root
// cannot be moved. Refused calls leave the tree as it was, which the counts below confirm.
TEST_F(ViewTreeTest, EmbeddingRules) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  ControlRef a = NewPane(window, Rect{0, 0, 50, 50});
  ControlRef b = NewPane(window, Rect{0, 0, 50, 50});
  ControlRef root = HIViewGetRoot(window);
  EXPECT_EQ(HIViewAddSubview(a, b), noErr);
  EXPECT_EQ(HIViewAddSubview(b, a), errCantEmbedIntoSelf);
  EXPECT_EQ(HIViewAddSubview(a, a), errCantEmbedIntoSelf);
  EXPECT_EQ(HIViewAddSubview(a, root), errCantEmbedRoot);
  std::uint16_t count = 0;
  EXPECT_EQ(CountSubControls(root, &count), noErr);
  // One and not two: embedding b in a took it out of the root.
  EXPECT_EQ(count, 1);
  ControlRef sub = nullptr;
  EXPECT_EQ(GetIndexedSubControl(a, 1, &sub), noErr);
  EXPECT_EQ(sub, b);
  // Subviews are numbered from 1, and a has just one.
  EXPECT_EQ(GetIndexedSubControl(a, 2, &sub), paramErr);
  EXPECT_EQ(HIViewGetSuperview(b), a);
  EXPECT_EQ(HIViewGetWindow(b), window);
  // Hold a reference of our own so that the removed view can be looked at.
  CFRetain(a);
  EXPECT_EQ(HIViewRemoveFromSuperview(a), noErr);
  EXPECT_EQ(HIViewGetSuperview(a), nullptr);
  // Removal detaches the whole branch, so b stays inside a.
  EXPECT_EQ(HIViewGetSuperview(b), a);
  EXPECT_EQ(CountSubControls(root, &count), noErr);
  EXPECT_EQ(count, 0);
  CFRelease(a);
}

// The root's coordinates are the content's here. (25, 25) lies in both panes, (60, 60) only in the
// outer one, and (150, 150) in neither though still inside the root.
TEST_F(ViewTreeTest, HitTestingFindsTheDeepestShownView) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  ControlRef outer = NewPane(window, Rect{10, 10, 110, 110});
  ControlRef inner = NewPane(window, Rect{0, 0, 20, 20});
  HIViewAddSubview(outer, inner);
  const Rect innerBounds{20, 20, 40, 40};
  SetControlBounds(inner, &innerBounds);
  ControlRef root = HIViewGetRoot(window);
  HIViewRef hit = nullptr;
  const HIPoint onInner{25, 25}, onOuter{60, 60}, outside{150, 150};
  HIViewGetSubviewHit(root, &onInner, true, &hit);
  EXPECT_EQ(hit, inner);
  // Without the deep search only direct subviews are looked at, so the answer is the outer view
  // even where the inner one lies.
  HIViewGetSubviewHit(root, &onInner, false, &hit);
  EXPECT_EQ(hit, outer);
  HIViewGetSubviewHit(root, &onOuter, true, &hit);
  EXPECT_EQ(hit, outer);
  HIViewGetSubviewHit(root, &outside, true, &hit);
  // The root does not report itself, and a miss clears the result, which still held the outer
  // view.
  EXPECT_EQ(hit, nullptr);
  HIViewSetVisible(inner, false);
  // A hidden view lets the point through to the one behind it.
  HIViewGetSubviewHit(root, &onInner, true, &hit);
  EXPECT_EQ(hit, outer);
}

// Properties are found by creator and tag, control data by part and tag; both are stored as plain
// bytes with their size.
TEST_F(ViewTreeTest, PropertiesAndControlData) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  ControlRef pane = NewPane(window, Rect{10, 10, 110, 110});
  std::uint32_t size = 99;
  EXPECT_EQ(GetControlPropertySize(pane, FourCC("PCtl"), FourCC("PCtl"), &size), controlPropertyNotFoundErr);
  // Eight bytes that all differ, so a value cut to 32 bits or put back in the wrong order would
  // show.
  const std::uint64_t address = 0x1122334455667788ull;
  EXPECT_EQ(SetControlProperty(pane, FourCC("PCtl"), FourCC("PCtl"), sizeof address, &address), noErr);
  std::uint64_t read = 0;
  EXPECT_EQ(GetControlProperty(pane, FourCC("PCtl"), FourCC("PCtl"), sizeof read, &size, &read), noErr);
  EXPECT_EQ(read, address);
  EXPECT_EQ(size, 8u);
  // An empty property is still a property: it is found with size 0, unlike one that was never set,
  // and can be removed once.
  EXPECT_EQ(SetControlProperty(pane, 1, 2, 0, nullptr), noErr);
  EXPECT_EQ(GetControlPropertySize(pane, 1, 2, &size), noErr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(RemoveControlProperty(pane, 1, 2), noErr);
  EXPECT_EQ(RemoveControlProperty(pane, 1, 2), controlPropertyNotFoundErr);

  std::int32_t dataSize = 0;
  EXPECT_EQ(GetControlDataSize(pane, 0, FourCC("text"), &dataSize), errDataNotSupported);
  EXPECT_EQ(SetControlData(pane, 0, FourCC("text"), 3, "abc"), noErr);
  // Zeroed and larger than the data, so the three bytes copied in are followed by the terminator
  // EXPECT_STREQ needs; the size returned is the data's 3, not the buffer's 8.
  char text[8] = {};
  EXPECT_EQ(GetControlData(pane, 0, FourCC("text"), sizeof text, text, &dataSize), noErr);
  EXPECT_EQ(dataSize, 3);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(SetControlData(pane, 0, FourCC("text"), -1, "abc"), paramErr);
}

// Nothing is stored under "valu", so 42 and the size 4 can only come from the handler.
TEST_F(ViewTreeTest, ControlDataAskedOfTheViewsHandlerFirst) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  ControlRef pane = NewPane(window, Rect{10, 10, 110, 110});
  struct Answer {
    static OSStatus Give(EventHandlerCallRef, EventRef event, void*) {
      void* buffer = nullptr;
      GetEventParameter(event, kEventParamControlDataBuffer, typeVoidPtr, nullptr, sizeof buffer, nullptr, &buffer);
      // The event carries the caller's buffer as a pointer, to be filled in place. The check for
      // null covers a request without a buffer, where the size alone is answered.
      if (buffer != nullptr) *static_cast<std::int32_t*>(buffer) = 42;
      const std::int32_t size = 4;
      SetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, sizeof size, &size);
      return noErr;
    }
  };
  const EventTypeSpec type{kEventClassControl, kEventControlGetData};
  InstallEventHandler(GetControlEventTarget(pane), &Answer::Give, 1, &type, nullptr, nullptr);
  std::int32_t value = 0, size = 0;
  EXPECT_EQ(GetControlData(pane, 0, FourCC("valu"), sizeof value, &value, &size), noErr);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(size, 4);
}

// Limits and value are kept consistent at each change: 50 is cut to the maximum of 10, then a
// minimum of 20 lifts the maximum to 20 and the value with it.
TEST_F(ViewTreeTest, ValuesStayInRangeAndIdsAreFound) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  ControlRef pane = NewPane(window, Rect{10, 10, 110, 110});
  SetControl32BitMaximum(pane, 10);
  SetControl32BitValue(pane, 50);
  EXPECT_EQ(GetControl32BitValue(pane), 10);
  SetControl32BitMinimum(pane, 20);
  EXPECT_EQ(GetControl32BitMaximum(pane), 20);
  EXPECT_EQ(GetControl32BitValue(pane), 20);
  const ControlID id{FourCC("test"), 7};
  SetControlID(pane, &id);
  HIViewRef found = nullptr;
  EXPECT_EQ(HIViewFindByID(HIViewGetRoot(window), id, &found), noErr);
  EXPECT_EQ(found, pane);
  // Both halves of the ID have to match; here the signature does but the number does not.
  EXPECT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID{FourCC("test"), 8}, &found), errUnknownControl);
}

// Disposing of a view tells it first and then its subviews, and afterwards both handles are
// recognised as dead: calls return an error instead of touching freed memory.
TEST_F(ViewTreeTest, DisposalReachesSubviewsAndInvalidatesHandles) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  ControlRef outer = NewPane(window, Rect{10, 10, 110, 110});
  ControlRef inner = NewPane(window, Rect{20, 20, 40, 40});
  HIViewAddSubview(outer, inner);
  Recorder recorder(GetApplicationEventTarget(), {{kEventClassControl, kEventControlDispose}});
  DisposeControl(outer);
  EXPECT_EQ(recorder.seen, (std::vector<Seen>{{kEventClassControl, kEventControlDispose, outer},
                                              {kEventClassControl, kEventControlDispose, inner}}));
  EXPECT_FALSE(IsValidControlHandle(outer));
  EXPECT_FALSE(IsValidControlHandle(inner));
  HIRect frame{};
  EXPECT_EQ(HIViewGetFrame(inner, &frame), controlHandleInvalidErr);
  EXPECT_EQ(SetControlProperty(outer, 1, 2, 0, nullptr), controlHandleInvalidErr);
  DisposeControl(outer);  // twice: nothing
  DisposeControl(HIViewGetRoot(window));  // a root goes with its window only
  EXPECT_TRUE(IsValidControlHandle(HIViewGetRoot(window)));
}

// Disposal that re-enters itself: disposing of inner calls its handler, which disposes of outer,
// which still holds inner. Both must end up gone exactly as if disposed of one by one, with
// nothing left under the root.
TEST_F(ViewTreeTest, ViewDisposedByItsOwnDisposeHandlerAndParent) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  ControlRef outer = NewPane(window, Rect{10, 10, 110, 110});
  ControlRef inner = NewPane(window, Rect{20, 20, 40, 40});
  HIViewAddSubview(outer, inner);
  struct Again {
    static OSStatus Dispose(EventHandlerCallRef, EventRef, void* parent) {
      DisposeControl(static_cast<ControlRef>(parent));  // the parent, while the child is being disposed of
      return eventNotHandledErr;
    }
  };
  const EventTypeSpec type{kEventClassControl, kEventControlDispose};
  // The parent is handed over as user data, since the handler is installed on the child.
  InstallEventHandler(GetControlEventTarget(inner), &Again::Dispose, 1, &type, outer, nullptr);
  DisposeControl(inner);
  EXPECT_FALSE(IsValidControlHandle(inner));
  EXPECT_FALSE(IsValidControlHandle(outer));
  // Starts at 9 so that the 0 below has to have been written by the call.
  std::uint16_t count = 9;
  CountSubControls(HIViewGetRoot(window), &count);
  EXPECT_EQ(count, 0);
}

// Sizes below zero become zero. Coordinates too large for the 16-bit fields of a Rect stop at
// their limit, so -1e9 reads back as -32768 and does not wrap to some other value.
TEST_F(ViewTreeTest, AbsurdFramesAreKeptSane) {
  WindowRef window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  ControlRef pane = NewPane(window, Rect{10, 10, 110, 110});
  const HIRect negative = CGRectMake(5, 5, -100, -3);
  EXPECT_EQ(HIViewSetFrame(pane, &negative), noErr);
  HIRect frame{};
  HIViewGetFrame(pane, &frame);
  EXPECT_EQ(frame.size.width, 0);
  EXPECT_EQ(frame.size.height, 0);
  const HIRect huge = CGRectMake(-1e9f, 0, 1e30f, 1e30f);
  EXPECT_EQ(HIViewSetFrame(pane, &huge), noErr);
  Rect bounds{};
  GetControlBounds(pane, &bounds);
  EXPECT_EQ(bounds.left, -32768);
  HIViewSetNeedsDisplay(pane, true);
  // The oversized view must still be drawn: its area has to be cut to the window without
  // overflowing.
  EXPECT_GE(wshost::UpdateNow(), 1);
}

// A registered subclass: construction hands its instance as user data.
struct Instance {
  int initialised = 0;
  // Static because it is read after the instance has been deleted; it counts across all instances,
  // so a test sets it to zero before it relies on it.
  static inline int destroyed = 0;
};

// Serves the whole life of an object. The user data changes its meaning on the way: at
// construction there is no instance yet, so data must not be used as one, while the later events
// get the pointer that construction handed back.
OSStatus SubclassHandler(EventHandlerCallRef, EventRef event, void* data) {
  switch (GetEventKind(event)) {
    case kEventHIObjectConstruct: {
      auto* instance = new Instance;
      // The parameter's value is the pointer itself, hence its address and its size. From here on
      // the object keeps the instance until the destruct event deletes it.
      SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof instance, &instance);
      return noErr;
    }
    case kEventHIObjectInitialize:
      ++static_cast<Instance*>(data)->initialised;
      return noErr;
    case kEventHIObjectDestruct:
      delete static_cast<Instance*>(data);
      ++Instance::destroyed;
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// A class ID can be registered once, and its class cannot be unregistered while an object of it
// lives. Releasing the last reference runs the destruct event at once, after which unregistering
// works and creation fails.
TEST_F(ViewTreeTest, RegisteredSubclassConstructsInitialisesAndDestructs) {
  static const EventTypeSpec kEvents[] = {{kEventClassHIObject, kEventHIObjectConstruct},
                                          {kEventClassHIObject, kEventHIObjectInitialize},
                                          {kEventClassHIObject, kEventHIObjectDestruct}};
  CFStringRef classID = CFSTR("org.quorvin.test.pane");
  HIObjectClassRef classRef = nullptr;
  ASSERT_EQ(HIObjectRegisterSubclass(classID, kHIViewClassID, 0, &SubclassHandler, 3, kEvents, nullptr, &classRef), noErr);
  EXPECT_EQ(HIObjectRegisterSubclass(classID, kHIViewClassID, 0, &SubclassHandler, 3, kEvents, nullptr, nullptr),
            hiObjectClassExistsErr);
  HIObjectRef object = nullptr;
  ASSERT_EQ(HIObjectCreate(classID, nullptr, &object), noErr);
  EXPECT_TRUE(HIObjectIsOfClass(object, classID));
  // A subclass also counts as its base class.
  EXPECT_TRUE(HIObjectIsOfClass(object, kHIViewClassID));
  CFStringRef copied = HIObjectCopyClassID(object);
  EXPECT_EQ(CFStringCompare(copied, classID, 0), kCFCompareEqualTo);
  CFRelease(copied);
  EXPECT_EQ(HIObjectUnregisterClass(classRef), hiObjectClassHasInstancesErr);
  // Set just before the release, so the 1 below belongs to this object.
  Instance::destroyed = 0;
  CFRelease(object);
  EXPECT_EQ(Instance::destroyed, 1);
  EXPECT_EQ(HIObjectUnregisterClass(classRef), noErr);
  EXPECT_EQ(HIObjectCreate(classID, nullptr, &object), paramErr);
}

}  // namespace
}  // namespace wstest
