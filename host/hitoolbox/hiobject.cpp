// HIObjects: class IDs, registered subclasses, creation and destruction.
#include <map>
#include <memory>
#include <new>
#include <string>

#include "window_system_internal.h"

// Keeps the registry of HIObject subclasses and builds, identifies and destroys objects from it.
// HIObjectRegisterSubclass stores a class under its ID with the ID of its base, and the base links
// are followed by ID when an object is made or its class is tested. HIObjectCreate makes the bare
// object first, then runs the construct step from the base class outwards, and sends the
// initialise event last. Destruction sends its event while the object's event target still exists.
const CFStringRef kHIViewClassID = CFSTR("com.apple.hiview");
const CFStringRef kHIUserPaneClassID = CFSTR("com.apple.HIUserPane");
const CFStringRef kHIBevelButtonClassID = CFSTR("com.apple.HIBevelButton");
const CFStringRef kHICDEFAdapterClassID = CFSTR("com.apple.hitoolbox.view.cdefadapter");

namespace {

// Literals, not the constants above: classes may be registered and objects
// made during static initialisation, in any order.
constexpr char16_t kHIObjectClass[] = u"com.apple.hiobject";
constexpr char16_t kHIViewClass[] = u"com.apple.hiview";
constexpr const char16_t* kBuiltInViewClasses[] = {kHIViewClass, u"com.apple.HIUserPane", u"com.apple.HIBevelButton",
                                                   u"com.apple.hitoolbox.view.cdefadapter"};

// A null string gives empty text, so callers may pass one without a check.
std::u16string UnitsOf(CFStringRef string) {
  std::u16string units(string != nullptr ? static_cast<size_t>(CFStringGetLength(string)) : 0, u'\0');
  if (!units.empty()) {
    CFStringGetCharacters(string, CFRange{0, static_cast<CFIndex>(units.size())},
                          reinterpret_cast<UniChar*>(units.data()));
  }
  return units;
}

}  // namespace

struct OpaqueHIObjectClassRef {
  // IDs are held as UTF-16 text, so classes compare by content and not by the identity of a string
  // object.
  std::u16string classID;
  std::u16string baseClassID;
  EventHandlerUPP constructProc;
  std::vector<EventTypeSpec> events;
  // Passed to the handler as user data until construction supplies an instance pointer to take its
  // place.
  void* constructData;
  int instances = 0;
};

namespace {

// Made on first use, so a class can be registered during static initialisation, and not destroyed,
// so objects released at exit can still look up their class.
std::map<std::u16string, std::unique_ptr<OpaqueHIObjectClassRef>>& Subclasses() {
  static auto* subclasses = new std::map<std::u16string, std::unique_ptr<OpaqueHIObjectClassRef>>;
  return *subclasses;
}

bool IsBuiltInView(const std::u16string& classID) {
  for (const char16_t* builtIn : kBuiltInViewClasses) {
    if (classID == builtIn) return true;
  }
  return false;
}

// Known means the plain object class, a built-in view class or a registered subclass. Registration
// uses this both to refuse a duplicate ID and to require an existing base.
bool IsKnownClass(const std::u16string& classID) {
  return classID == kHIObjectClass || IsBuiltInView(classID) || Subclasses().count(classID) != 0;
}

// The object of the class with no subclass handler yet: a view for the view
// classes and their subclasses, a plain object otherwise.
HIObjectRef NewInstance(const std::u16string& classID) {
  std::u16string root = classID;
  // Climbs the base links until an ID is not registered. For a subclass of a subclass of
  // com.apple.HIUserPane this takes two steps, and the root found makes the object a view.
  for (auto it = Subclasses().find(root); it != Subclasses().end(); it = Subclasses().find(root)) {
    root = it->second->baseClassID;
  }
  // The object gets the ID that was asked for, not that of its root, since later class tests start
  // from it.
  CFStringRef id = CFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(classID.data()),
                                                static_cast<CFIndex>(classID.size()));
  if (IsBuiltInView(root)) return wshost::NewView(id);
  return new (std::nothrow) OpaqueHIObjectRef(id, false);
}

// Installs the handlers of the class and its bases, base first, each
// constructed in turn; the status of the first construction that failed.
OSStatus Construct(HIObjectRef object, const std::u16string& classID) {
  const auto it = Subclasses().find(classID);
  // An ID with no registry entry has no handler to install, which ends the recursion at a built-in
  // class.
  if (it == Subclasses().end()) return noErr;
  OpaqueHIObjectClassRef& subclass = *it->second;
  if (OSStatus status = Construct(object, subclass.baseClassID)) return status;
  EventTargetRef target = HIObjectGetEventTarget(object);
  EventHandlerRef handler = nullptr;
  // The handler must be in place before the construct event is sent, since it is the one that
  // receives it. At this stage its user data is the registration's own.
  OSStatus status = InstallEventHandler(target, subclass.constructProc, static_cast<std::uint32_t>(subclass.events.size()),
                                        subclass.events.data(), subclass.constructData, &handler);
  if (status != noErr) return status;
  EventRef construct = nullptr;
  CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectConstruct, 0, 0, &construct);
  // The parameter goes in as the object. The handler may put a pointer to its own instance under
  // the same name, which is read back below as a void pointer.
  SetEventParameter(construct, kEventParamHIObjectInstance, typeHIObjectRef, sizeof object, &object);
  status = SendEventToEventTarget(construct, target);
  void* instance = nullptr;
  const bool hasInstance = GetEventParameter(construct, kEventParamHIObjectInstance, typeVoidPtr, nullptr,
                                             sizeof instance, nullptr, &instance) == noErr;
  ReleaseEvent(construct);
  // An unhandled construct event counts as a failure too, so the handler must return noErr for
  // creation to go on. The initialise event in HIObjectCreate is treated more leniently.
  if (status != noErr) return status;
  if (hasInstance) {
    // From now on the handler receives the instance the construction made.
    RemoveEventHandler(handler);
    status = InstallEventHandler(target, subclass.constructProc, static_cast<std::uint32_t>(subclass.events.size()),
                                 subclass.events.data(), instance, nullptr);
  }
  ++subclass.instances;
  return status;
}

}  // namespace

// Takes over the caller's reference to the class ID, which the destructor releases.
OpaqueHIObjectRef::OpaqueHIObjectRef(CFStringRef classID, bool isView) : classID(classID), isView(isView) {}

OpaqueHIObjectRef::~OpaqueHIObjectRef() {
  // The input code keeps pointers to the views under the mouse, so this one is removed before its
  // memory goes.
  if (isView) wshost::ForgetViewInInput(this);
  EventRef destruct = nullptr;
  if (CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectDestruct, 0, 0, &destruct) == noErr) {
    // Sent before the target is disposed of, so that the installed handlers can still free their
    // instances.
    SendEventToEventTarget(destruct, HIObjectGetEventTarget(this));
    ReleaseEvent(destruct);
  }
  carbonhost::DisposeObjectEventTarget(this);
  if (const auto it = Subclasses().find(UnitsOf(classID)); it != Subclasses().end()) --it->second->instances;
  if (title != nullptr) CFRelease(title);
  // Released last, because the class lookup above still reads it.
  CFRelease(classID);
}

// The result is set to null before anything can fail beyond the argument check, and to the object
// at the very end, so a caller does not receive a half-built one.
OSStatus HIObjectCreate(CFStringRef classID, EventRef initEvent, HIObjectRef* outObject) {
  if (classID == nullptr || outObject == nullptr) return paramErr;
  *outObject = nullptr;
  const std::u16string id = UnitsOf(classID);
  if (!IsKnownClass(id)) return paramErr;
  HIObjectRef object = NewInstance(id);
  if (object == nullptr) return memFullErr;
  OSStatus status = Construct(object, id);
  if (status == noErr) {
    // The caller's event is retained so that the release below is balanced, whether the event was
    // passed in or made here.
    EventRef initialise = initEvent != nullptr ? RetainEvent(initEvent) : nullptr;
    if (initialise == nullptr) CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize, 0, 0, &initialise);
    status = SendEventToEventTarget(initialise, HIObjectGetEventTarget(object));
    ReleaseEvent(initialise);
    // A class need not handle initialisation, so an event nobody took counts as success.
    if (status == eventNotHandledErr) status = noErr;
  }
  if (status != noErr) {
    // Drops the sole reference created here, which runs the destructor and its destruct event even
    // for an object whose construction failed.
    CFRelease(object);
    return status;
  }
  *outObject = object;
  return noErr;
}

// Nothing is registered unless all checks pass. The base must be known already, so base classes
// are registered before their subclasses; without a base ID the class derives from the plain
// object class.
OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, std::uint32_t,
                                  EventHandlerUPP constructProc, std::uint32_t numEvents, const EventTypeSpec* eventList,
                                  void* constructData, HIObjectClassRef* outClassRef) {
  if (classID == nullptr || constructProc == nullptr || (numEvents != 0 && eventList == nullptr)) return paramErr;
  const std::u16string id = UnitsOf(classID);
  if (IsKnownClass(id)) return hiObjectClassExistsErr;
  const std::u16string base = baseClassID != nullptr ? UnitsOf(baseClassID) : std::u16string(kHIObjectClass);
  if (!IsKnownClass(base)) return paramErr;
  auto subclass = std::make_unique<OpaqueHIObjectClassRef>(OpaqueHIObjectClassRef{
      id, base, constructProc, std::vector<EventTypeSpec>(eventList, eventList + numEvents), constructData});
  // The class is held through a pointer, so this reference stays valid while the map grows, until
  // the class is unregistered.
  if (outClassRef != nullptr) *outClassRef = subclass.get();
  Subclasses()[id] = std::move(subclass);
  return noErr;
}

OSStatus HIObjectUnregisterClass(HIObjectClassRef classRef) {
  for (auto it = Subclasses().begin(); it != Subclasses().end(); ++it) {
    // The reference is compared with the registered ones before it is read, so a stale or foreign
    // pointer ends in paramErr without being followed.
    if (it->second.get() != classRef) continue;
    if (classRef->instances > 0) return hiObjectClassHasInstancesErr;
    Subclasses().erase(it);
    return noErr;
  }
  return paramErr;
}

// The caller owns the returned string and must release it.
CFStringRef HIObjectCopyClassID(HIObjectRef object) {
  return object != nullptr ? CFStringCreateCopy(object->classID) : nullptr;
}

bool HIObjectIsOfClass(HIObjectRef object, CFStringRef classID) {
  if (object == nullptr || classID == nullptr) return false;
  const std::u16string wanted = UnitsOf(classID);
  // Starts at the object's own class and goes from base to base. For a subclass of
  // com.apple.HIUserPane tested against com.apple.hiview, neither ID matches, but the walk ends at
  // a built-in view class, so the answer is true.
  for (std::u16string id = UnitsOf(object->classID);;) {
    if (id == wanted) return true;
    const auto it = Subclasses().find(id);
    if (it == Subclasses().end()) return IsBuiltInView(id) && wanted == kHIViewClass;
    id = it->second->baseClassID;
  }
}

std::string wshost::Utf8Of(CFStringRef string) {
  if (string == nullptr) return {};
  const CFIndex length = CFStringGetLength(string);
  CFIndex used = 0;
  // Measures first, because UTF-8 may need more bytes than the string has units; the second call
  // fills a buffer of exactly that size.
  CFStringGetBytes(string, CFRange{0, length}, kCFStringEncodingUTF8, '?', false, nullptr, 0, &used);
  std::string text(static_cast<size_t>(used), '\0');
  CFStringGetBytes(string, CFRange{0, length}, kCFStringEncodingUTF8, '?', false,
                   reinterpret_cast<UInt8*>(text.data()), used, nullptr);
  return text;
}
