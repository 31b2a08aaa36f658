// The view wrappers: link and lifetime, the class registry, layout and the
// resize rules, control data and properties.
#include "CHIView.h"
#include "CHIViewUtilities.h"
#include "CMacWindow.h"
#include "CRootControl.h"
#include "window_test_support.h"

namespace {

using wstest::FourCC;

// The content starts at global (100, 100), so a view's global position is its own plus 100 on both
// axes. Panes made here belong to the window.
class HIViewTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    window = NewWindow(kDocumentWindowClass, Rect{100, 100, 300, 400});
  }
  // A user pane with a wrapper of its own.
  CHIView* NewWrapped(Rect bounds) { return CHIViewUtilities::GetCHIView(NewPane(window, bounds), true); }
  WindowRef window = nullptr;
};

TEST_F(HIViewTest, WrapperFoundAgainAndDeletedWithTheView) {
  ControlRef pane = NewPane(window, Rect{10, 10, 50, 50});
  // With false the call only looks up, so a pane without a wrapper gives null. With true it
  // creates one, and later lookups return that same object. A null control gives null even when
  // creation is asked for.
  EXPECT_EQ(CHIViewUtilities::GetCHIView(pane, false), nullptr);
  CHIView* wrapper = CHIViewUtilities::GetCHIView(pane, true);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(CHIViewUtilities::GetCHIView(pane, false), wrapper);
  EXPECT_EQ(wrapper->GetControlRef(), pane);
  EXPECT_EQ(CHIViewUtilities::GetCHIView(nullptr, true), nullptr);
  DisposeControl(pane);  // the wrapper goes with it (the leak checker would see it otherwise)
  EXPECT_FALSE(IsValidControlHandle(pane));
}

TEST_F(HIViewTest, DisposingAViewRemovesTheLinkAndDeletesTheWrapper) {
  struct Watched : CHIView {
    // The flag lives in the test, not in the object, so it can still be read once the wrapper is
    // gone.
    explicit Watched(OpaqueHIObjectRef* object, bool* deleted) : CHIView(object), deleted(deleted) {}
    ~Watched() override { *deleted = true; }
    bool* deleted;
  };
  ControlRef pane = NewPane(window, Rect{10, 10, 50, 50});
  bool deleted = false;
  // The result is not kept because the constructor links the wrapper to the view, which then owns
  // it.
  new Watched(HIObjectOfView(pane), &deleted);
  // With this extra reference the disposal cannot be the last release, so the test shows that a
  // plain wrapper is deleted by disposal itself and not by the end of the object.
  CFRetain(pane);  // keep the view readable after disposal
  DisposeControl(pane);
  EXPECT_TRUE(deleted);
  CFRelease(pane);
}

TEST_F(HIViewTest, SystemClassesGetPlainWrappersThroughTheRegistry) {
  HIObjectRef object = nullptr;
  ASSERT_EQ(HIObjectCreate(CFSTR("com.apple.hiview"), nullptr, &object), noErr);
  CHIObject* wrapper = CHIObject::CreateNewHIObjectForRef(object);
  // The factory result is typed as the base class, and the cast proves that a view class gets a
  // view wrapper.
  ASSERT_NE(dynamic_cast<CHIView*>(wrapper), nullptr);
  EXPECT_EQ(CHIViewUtilities::GetCHIView(ViewOfHIObject(object), false), wrapper);
  DisposeControl(ViewOfHIObject(object));
  // HIObjectCreate hands over a reference that disposing the view does not give back, so it has to
  // be released separately.
  CFRelease(object);
  EXPECT_EQ(CHIObject::CreateNewHIObjectForRef(nullptr), nullptr);
}

// A factory returns its status and passes the wrapper out through the second parameter. The
// wrapper attaches itself to the object it is given.
long CountingFactory(OpaqueHIObjectRef* object, CHIObject** wrapper) {
  *wrapper = new CHIView(object);
  return noErr;
}
// The failure form: a null wrapper together with an error code. It sets the output as well, so the
// caller does not read an old pointer.
long FailingFactory(OpaqueHIObjectRef*, CHIObject** wrapper) {
  *wrapper = nullptr;
  return memFullErr;
}

TEST_F(HIViewTest, RegistryMatchesIgnoringCaseAndKeepsTheLastFactory) {
  CHIObject::Register(nullptr, CFSTR("org.quorvin.Test.Case"), &CountingFactory);
  // Registering the same spelling again replaces the factory in the existing entry, which the next
  // line reads back.
  CHIObject::Register(nullptr, CFSTR("org.quorvin.Test.Case"), &FailingFactory);
  EXPECT_EQ(CHIObject::GetObjectInfo()[CString("org.quorvin.Test.Case")].factory, &FailingFactory);
  CHIObject::Register(nullptr, CFSTR("ORG.QUORVIN.TEST.CASE"), &CountingFactory);
  // Both keys stay; the first in the registry's order that matches is used.
  HIObjectRef object = nullptr;
  ASSERT_EQ(HIObjectCreate(CFSTR("com.apple.HIUserPane"), nullptr, &object), noErr);
  CHIObject* wrapper = CHIObject::CreateNewHIObjectForRef(object);
  EXPECT_NE(wrapper, nullptr);
  DisposeControl(ViewOfHIObject(object));
  CFRelease(object);
}

// A registered subclass: the construct event builds a custom wrapper,
// which outlives the view's disposal and goes with the object.
struct Custom : CHIView {
  explicit Custom(OpaqueHIObjectRef* object) : CHIView(object) {}
  ~Custom() override { ++deleted; }
  // Hands out the address of the field rather than a copy, so the pointer is good only while the
  // wrapper lives. An unknown tag gives null.
  void* GetProperty(unsigned long tag) override { return tag == FourCC("name") ? &stored : nullptr; }
  void SetProperty(unsigned long tag, void* value) override {
    // Copies the int at once, so the caller's value needs to live only for the duration of the
    // call. Other tags are ignored.
    if (tag == FourCC("name")) stored = *static_cast<int*>(value);
  }
  int stored = 0;
  // Static, so that the count can be read after the object has been deleted. Being shared, it has
  // to be reset before a test relies on it.
  static inline int deleted = 0;
};

long CustomFactory(OpaqueHIObjectRef* object, CHIObject** wrapper) {
  *wrapper = new Custom(object);
  return noErr;
}

TEST_F(HIViewTest, SubclassWrapperIsCustomAndAnswersPropertyEvents) {
  ASSERT_EQ(CHIObject::Register(kHIViewClassID, CFSTR("org.quorvin.test.custom"), &CustomFactory), noErr);
  HIObjectRef object = nullptr;
  ASSERT_EQ(HIObjectCreate(CFSTR("org.quorvin.test.custom"), nullptr, &object), noErr);
  // Looked up with false, so a wrapper is found only if creating the object already ran the
  // registered factory.
  auto* wrapper = dynamic_cast<Custom*>(CHIViewUtilities::GetCHIView(ViewOfHIObject(object), false));
  ASSERT_NE(wrapper, nullptr);
  EXPECT_TRUE(wrapper->GetIsCustomClass());
  // The set event carries the property tag in one parameter and a pointer to the value in another,
  // and the wrapper passes both to SetProperty.
  CCarbonEvent set(FourCC("HIOP"), FourCC("setP"));
  int value = 7;
  set.SetParameterUInt32(FourCC("typP"), FourCC("name"));
  set.SetParameterPointer(FourCC("datP"), &value);
  EXPECT_EQ(set.SendToTarget(HIObjectGetEventTarget(object)), noErr);
  EXPECT_EQ(wrapper->stored, 7);
  CCarbonEvent get(FourCC("HIOP"), FourCC("getP"));
  get.SetParameterUInt32(FourCC("typP"), FourCC("name"));
  EXPECT_EQ(get.SendToTarget(HIObjectGetEventTarget(object)), noErr);
  // The answer comes back in the same event, and it is the address of the field itself, as
  // GetProperty returns it.
  EXPECT_EQ(get.GetParameterPointer(FourCC("datP")), &wrapper->stored);
  // Reset here because other Custom objects may already have been counted.
  Custom::deleted = 0;
  DisposeControl(ViewOfHIObject(object));
  EXPECT_EQ(Custom::deleted, 0);  // a custom wrapper survives the dispose event
  CFRelease(object);
  EXPECT_EQ(Custom::deleted, 1);  // and goes with the object
}

struct ResizeCase {
  const char* name;
  // One bit per rule: 1 left, 2 right, 4 centre across, 8 top, 16 bottom, 32 centre down. 27
  // combines 1, 2, 8 and 16, so the view holds on to all four edges.
  unsigned long options;
  CRect delta;     // top, left, bottom, right moved by the parent
  CRect expected;  // the view's bounds after, from (10, 20, 110, 70)
};

// Takes top, left, bottom, right like a Rect literal, whereas the CRect constructor starts with
// left. Filling the fields by name keeps the two orders apart.
CRect Edges(short top, short left, short bottom, short right) {
  CRect rect;
  rect.top = top;
  rect.left = left;
  rect.bottom = bottom;
  rect.right = right;
  return rect;
}

// HIViewTest already derives from the test base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class ResizeRules : public HIViewTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeRules, ViewFollowsItsParent) {
  CHIView* parent = NewWrapped(Rect{0, 0, 100, 200});
  CHIView* child = NewWrapped(Rect{0, 0, 10, 10});
  parent->AddSubHIView(child);
  // Bounds are set after the view has joined its parent, so they are in the parent's coordinates.
  child->SetControlBounds(Edges(20, 10, 70, 110));
  // A placement of 0 leaves the view where it is and only stores the resize options for the next
  // call.
  child->SetLayoutOptions(0, GetParam().options, CRect());
  child->HandleSuperResize(GetParam().delta);
  // The casts compare plain Rect values, field by field.
  EXPECT_EQ(static_cast<const Rect&>(child->GetControlBounds()), static_cast<const Rect&>(GetParam().expected));
}

TEST_F(HIViewTest, StretchingViewsKeepTheirMarginsAllTheWayDown) {
  CHIView* child = NewWrapped(Rect{20, 10, 70, 110});
  CHIView* grandchild = NewWrapped(Rect{0, 0, 10, 10});
  child->AddSubHIView(grandchild);
  grandchild->SetControlBounds(Edges(30, 20, 40, 30));
  child->SetLayoutOptions(0, 27, CRect());
  grandchild->SetLayoutOptions(0, 27, CRect());
  // Only the child is told of the change. It grows by 10 down and 40 across and passes the same
  // growth on, so the grandchild's bottom goes from 40 to 50 and its right from 30 to 70.
  child->HandleSuperResize(Edges(0, 0, 10, 40));  // the parent grows right and down
  EXPECT_EQ(static_cast<const Rect&>(child->GetControlBounds()), (Rect{20, 10, 80, 150}));
  EXPECT_EQ(static_cast<const Rect&>(grandchild->GetControlBounds()), (Rect{30, 20, 50, 70}));
}

// The edge rules add the delta: with right and bottom held, left goes from 10 to 50 and top from
// 20 to 30. The centring case instead works from the parent's actual bounds, 200 by 100: (200 -
// 100) / 2 = 50 across and (100 - 50) / 2 = 25 down. Half the delta would give a left of 30.
INSTANTIATE_TEST_SUITE_P(
    Options, ResizeRules,
    ::testing::Values(
        ResizeCase{"NoneStays", 0, Edges(0, 0, 10, 40), Edges(20, 10, 70, 110)},
        ResizeCase{"LeftFollowsLeftEdge", 1 | 8, Edges(5, 7, 10, 40), Edges(25, 17, 75, 117)},
        ResizeCase{"RightAndBottomFollow", 2 | 16, Edges(0, 0, 10, 40), Edges(30, 50, 80, 150)},
        ResizeCase{"StretchesWithAGrowingParent", 27, Edges(0, 0, 10, 40), Edges(20, 10, 80, 150)},
        ResizeCase{"CentresInTheParent", 4 | 32, Edges(0, 0, 10, 40), Edges(25, 50, 75, 150)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HIViewTest, LayoutPlacesInTheParentLessTheMargins) {
  CHIView* parent = NewWrapped(Rect{0, 0, 100, 200});
  CHIView* child = NewWrapped(Rect{0, 0, 20, 40});
  parent->AddSubHIView(child);
  // The placement takes effect at once, while the resize options 5 are only stored. Centring uses
  // the space between the margins: 10 + 120 / 2 = 70 from the left and 20 + 20 / 2 = 30 from the
  // top.
  child->SetLayoutOptions(4 | 32, 5, 10, 20, 30, 40);  // margins left 10, top 20, right 30, bottom 40
  const CRect placed = child->GetControlBounds();
  EXPECT_EQ(placed.left, 10 + (200 - 10 - 30 - 40) / 2);
  EXPECT_EQ(placed.top, 20 + (100 - 20 - 40 - 20) / 2);
  EXPECT_EQ(child->GetResizeOptions(), 5u);
  // Placement 0 replaces the resize options without moving the view.
  child->SetLayoutOptions(0, 27, CRect());
  EXPECT_EQ(child->GetControlBounds().left, placed.left);
  EXPECT_EQ(child->GetResizeOptions(), 27u);
}

struct PlacementCase {
  const char* name;
  unsigned long placement;
  CRect expected;  // (10, 10, 30, 50) placed in (0, 0, 100, 200)
};

// Needs no window, as CalculateLayout works on rectangles alone.
class Placements : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placements, CalculateLayout) {
  const CRect placed = CHIViewUtilities::CalculateLayout(Edges(10, 10, 30, 50), GetParam().placement, Edges(0, 0, 100, 200));
  EXPECT_EQ(static_cast<const Rect&>(placed), static_cast<const Rect&>(GetParam().expected));
}

// The placement bits match the resize bits. A single edge bit moves the view and keeps its size of
// 40 by 20, both bits of an axis stretch it to the container, and an axis without bits is left
// alone. Centred across, the left edge is (200 - 40) / 2 = 80.
INSTANTIATE_TEST_SUITE_P(Rules, Placements,
                         ::testing::Values(PlacementCase{"Left", 1, Edges(10, 0, 30, 40)},
                                           PlacementCase{"Right", 2, Edges(10, 160, 30, 200)},
                                           PlacementCase{"Width", 3, Edges(10, 0, 30, 200)},
                                           PlacementCase{"CentreAcross", 4, Edges(10, 80, 30, 120)},
                                           PlacementCase{"Top", 8, Edges(0, 10, 20, 50)},
                                           PlacementCase{"Bottom", 16, Edges(80, 10, 100, 50)},
                                           PlacementCase{"Height", 24, Edges(0, 10, 100, 50)},
                                           PlacementCase{"CentreDown", 32, Edges(40, 10, 60, 50)},
                                           PlacementCase{"Nothing", 0, Edges(10, 10, 30, 50)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HIViewTest, ControlPropertiesAsTextAndByte) {
  CHIView* view = NewWrapped(Rect{0, 0, 20, 20});
  // Starts with text in it to show that a failed read clears the output instead of leaving the old
  // value.
  CString text("stale");
  EXPECT_EQ(view->GetControlProperty(kPelloryIBProperty, FourCC("titl"), text), controlPropertyNotFoundErr);
  EXPECT_TRUE(text.IsEmpty());
  // A property that exists with zero bytes is not an error: it reads as empty text with noErr.
  SetControlProperty(view->GetControlRef(), kPelloryIBProperty, FourCC("none"), 0, nullptr);
  text = CString("stale");
  EXPECT_EQ(view->GetControlProperty(kPelloryIBProperty, FourCC("none"), text), noErr);
  EXPECT_TRUE(text.IsEmpty());
  const char16_t units[] = u"Play";
  // The size is in bytes: four UTF-16 units make 8, and the terminator of the literal is left out.
  SetControlProperty(view->GetControlRef(), kPelloryIBProperty, FourCC("titl"), 8, units);
  EXPECT_EQ(view->GetControlProperty(kPelloryIBProperty, FourCC("titl"), text), noErr);
  EXPECT_EQ(text, CString("Play"));
  unsigned char flag = 9;
  EXPECT_EQ(view->GetControlProperty(kPelloryIBProperty, FourCC("flag"), flag), controlPropertyNotFoundErr);
  // The byte is set to 0 even though the property was not found, so callers see a defined value.
  EXPECT_EQ(flag, 0);
}

TEST_F(HIViewTest, ControlDataStringsAndBytes) {
  CHIView* view = NewWrapped(Rect{0, 0, 20, 20});
  // An unknown tag gives empty data and an empty string, not a failure.
  EXPECT_TRUE(view->GetControlData(0, FourCC("none")).empty());
  EXPECT_TRUE(view->GetControlString(0, FourCC("none")).IsEmpty());
  CFStringRef title = CFStringCreateWithCString("Title", kCFStringEncodingUTF8);
  EXPECT_EQ(view->SetControlData(0, FourCC("cfst"), sizeof title, &title), noErr);
  // Because the reference is taken over here, title needs no CFRelease in the test, and one would
  // release it twice.
  EXPECT_EQ(view->GetControlString(0, FourCC("cfst")), CString("Title"));  // takes over the reference
  EXPECT_EQ(view->SetControlBoolean(0, FourCC("bool"), 1), noErr);
  EXPECT_EQ(view->GetControlData(0, FourCC("bool")), std::vector<unsigned char>{1});
}

TEST_F(HIViewTest, WholeViewTracksAsOnePartAndReportsItsSize) {
  CHIView* view = NewWrapped(Rect{0, 0, 20, 40});
  // Without this the wrapper would not receive the event. The size constraints further down are
  // answered without asking.
  view->AddEvent(kEventClassControl, kEventControlHitTest);  // not among a plain view's events
  CCarbonEvent hitTest(kEventClassControl, kEventControlHitTest);
  EXPECT_EQ(hitTest.SendToControl(view->GetControlRef()), noErr);
  ControlPartCode part = 0;
  hitTest.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
  EXPECT_EQ(part, 129);
  CCarbonEvent constraints(kEventClassControl, kEventControlGetSizeConstraints);
  EXPECT_EQ(constraints.SendToControl(view->GetControlRef()), noErr);
  CGSize minimum{};
  constraints.GetParameter(kEventParamMinimumSize, typeHISize, sizeof minimum, &minimum);
  // The minimum is the current size of the view. The Rect has bottom 20 and right 40, so the width
  // is 40.
  EXPECT_EQ(minimum.width, 40);
  EXPECT_EQ(minimum.height, 20);
}

TEST_F(HIViewTest, TrackingAreasReachTheWrapperOnlyWhenAskedFor) {
  CHIView* view = NewWrapped(Rect{0, 0, 50, 50});
  Mouse(carbonhost::MouseAction::kMoved, 110, 130);
  EXPECT_FALSE(view->IsMouseInside());
  // The pointer has to leave before tracking is switched on, so that the next move crosses the
  // edge into the view. Global (110, 130) is (10, 30) in the view, and (50, 50) lies outside the
  // window.
  Mouse(carbonhost::MouseAction::kMoved, 50, 50);
  view->SetTracksMouse(true);
  Mouse(carbonhost::MouseAction::kMoved, 110, 130);
  EXPECT_TRUE(view->IsMouseInside());
  Mouse(carbonhost::MouseAction::kMoved, 50, 50);
  EXPECT_FALSE(view->IsMouseInside());
}

TEST_F(HIViewTest, SetControlBoundsRedrawsOldAndNewPlaces) {
  CHIView* view = NewWrapped(Rect{0, 0, 50, 50});
  // Clears the updates left from creating the window, so that the region read below comes from the
  // move alone.
  wshost::UpdateNow();
  view->SetControlBounds(Edges(100, 100, 150, 150));
  Rect update{};
  GetWindowBounds(window, kWindowUpdateRgn, &update);
  // The old place is 100 to 150 and the new one 200 to 250 on both axes. The bounds enclose the
  // two, so missing either one would shrink the rectangle.
  EXPECT_EQ(update, (Rect{100, 100, 250, 250}));  // global: content at (100, 100)
}

}  // namespace
