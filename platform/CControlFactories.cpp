// The wrappers of the system's control classes, recorded with the HIObject
// class registry at start-up so that views the system makes get theirs.
#include <new>

#include "CEditText.h"
#include "CPopupButton.h"
#include "CPushButton.h"
#include "CSimpleControls.h"
#include "CSlider.h"
#include "CTabsControl.h"
#include "Controls.h"
#include "CControlFactories.h"

namespace {

// Allocates the wrapper, runs its set-up and puts its handler on the object.
template <typename Wrapper, typename SetUp>
long Make(OpaqueHIObjectRef* object, CHIObject** wrapper, SetUp setUp) {
  // The nothrow form yields null when memory runs out, so the factory can report it as a status
  // code instead of letting an exception out through its caller.
  auto* made = new (std::nothrow) Wrapper(object);
  *wrapper = made;
  // The caller's pointer is already null at this point, so a failed call leaves no stale wrapper
  // behind.
  if (made == nullptr) return memFullErr;
  setUp(*made);
  // The handler goes on last, after the set-up has finished with the wrapper.
  made->InstallHandler(object, nullptr);
  return noErr;
}

// Each instantiation is a function of its own with the wrapper type fixed, so its address fits the
// plain function pointer in the table.
template <typename Wrapper>
long MakePlain(OpaqueHIObjectRef* object, CHIObject** wrapper) {
  return Make<Wrapper>(object, wrapper, [](Wrapper&) {});
}

// Push buttons and bevel buttons share this factory, because their wrapper needs InitialiseSelf
// called once it is fully constructed.
long MakePushButton(OpaqueHIObjectRef* object, CHIObject** wrapper) {
  return Make<CPushButton>(object, wrapper, [](CPushButton& button) { button.InitialiseSelf(); });
}

struct Registration {
  const char* classID;
  HIObjectFactory factory;
};

// Several class IDs may lead to one wrapper, as both tab view IDs do. The table holds only
// literals and function addresses, so it is filled before start-up code runs and can be read from
// there.
const Registration kRegistrations[] = {
    {"com.apple.HIChasingArrows", &MakePlain<CChasingArrows>},
    {"com.apple.HICheckBox", &MakePlain<CCheckBox>},
    {"com.apple.HITextField", &MakePlain<CEditText>},
    {"com.apple.hieditunicodetext", &MakePlain<CEditText>},
    {"com.apple.HIGroupBox", &MakePlain<CGroupBox>},
    {"com.apple.HICheckBoxGroup", &MakePlain<CGroupBox>},
    {"com.apple.HIPopupButton", &MakePlain<CPopupButton>},
    {"com.apple.HIPushButton", &MakePushButton},
    {"com.apple.HIBevelButton", &MakePushButton},
    {"com.apple.hitoolbox.view.bevelbutton", &MakePushButton},
    {"com.apple.HIVisualSeparator", &MakePlain<CSeparator>},
    {"com.apple.HIStaticTextView", &MakePlain<CStaticText>},
    {"com.apple.hitoolbox.view.statictext", &MakePlain<CStaticText>},
    {"com.apple.HITabbedView", &MakePlain<CTabsControl>},
    {"com.apple.hitabview", &MakePlain<CTabsControl>},
    {"com.apple.HISlider", &MakePlain<CSlider>},
    {"com.apple.hitoolbox.view.slider", &MakePlain<CSlider>},
};

}  // namespace

bool RegisterControlClasses() {
  for (const Registration& registration : kRegistrations) {
    CHIObject::Register(nullptr, CFSTR(registration.classID), registration.factory);
  }
  return true;
}
