/*
 * Keeps a registry from HIObject class ID to wrapper factory and gives HIObjects their C++
 * wrappers in two ways. For an object that already exists, CreateNewHIObjectForRef looks up the
 * class ID and runs the factory. For a registered subclass, Carbon calls EventHandler: the
 * construct event carries the factory as user data, and Construct puts the wrapper into the event,
 * so later events carry the wrapper instead. A class must have gone through Register before either
 * way can find its factory.
 */
#include "CHIObject.h"

#include "CCarbonEvent.h"

namespace {

constexpr std::uint32_t kEventClassHIObjectProperty = 0x48494F50;  // "HIOP"
constexpr std::uint32_t kEventGetProperty = 0x67657450;            // "getP"
constexpr std::uint32_t kEventSetProperty = 0x73657450;            // "setP"
constexpr std::uint32_t kEventParamPropertyTag = 0x74797050;       // "typP"
constexpr std::uint32_t kEventParamPropertyData = 0x64617450;      // "datP"

const EventTypeSpec kSubclassEvents[] = {
    {kEventClassHIObject, kEventHIObjectConstruct}, {kEventClassHIObject, kEventHIObjectInitialize},
    {kEventClassHIObject, kEventHIObjectDestruct},  {kEventClassHIObject, kEventHIObjectIsEqual},
    {kEventClassHIObjectProperty, kEventGetProperty}, {kEventClassHIObjectProperty, kEventSetProperty}};

// Once, before the first subclass: an HIObject of a system class is made
// and released, so that the system's classes are known.
void LoadSystemClasses() {
  static bool loaded = false;
  if (loaded) return;
  // Set before the attempt, so a creation that fails is not tried again.
  loaded = true;
  CCarbonEvent initialise(kEventClassHIObject, kEventHIObjectInitialize);
  HIObjectRef object = nullptr;
  if (HIObjectCreate(kHIBevelButtonClassID, initialise.GetEvent(), &object) == noErr) CFRelease(object);
}

}  // namespace

EventHandlerUPP CHIObject::mEventHandlerUPP = nullptr;
CHIObject* CHIObject::smNewObjectInstance = nullptr;

CHIObject::CHIObject(OpaqueHIObjectRef* object) : mHIObjectRef(object) {}

void* CHIObject::GetProperty(unsigned long) { return nullptr; }

void CHIObject::SetProperty(unsigned long, void*) {}

std::map<CString, HIObjectInfo>& CHIObject::GetObjectInfo() {
  // Made on the first call and not destroyed, so that registrations run during static
  // initialisation, as in CHIView.cpp, find it whatever the order of the source files.
  static auto* registry = new std::map<CString, HIObjectInfo>;
  return *registry;
}

OSStatus CHIObject::Register(CFStringRef baseClassID, CFStringRef classID, HIObjectFactory factory) {
  OSStatus status = noErr;
  HIObjectInfo info{factory, nullptr};
  if (baseClassID != nullptr) {
    if (mEventHandlerUPP == nullptr) {
      mEventHandlerUPP = NewEventHandlerUPP(&CHIObject::EventHandler);
      LoadSystemClasses();
    }
    // The 6 is the number of entries in kSubclassEvents and must change with it. The factory
    // travels as user data until a wrapper exists to take its place.
    status = HIObjectRegisterSubclass(classID, baseClassID, 0, mEventHandlerUPP, 6, kSubclassEvents,
                                      reinterpret_cast<void*>(factory), &info.classRef);
  }
  GetObjectInfo()[CString(classID, false)] = info;
  return status;
}

CHIObject* CHIObject::CreateNewHIObjectForRef(OpaqueHIObjectRef* object) {
  if (object == nullptr) return nullptr;
  const CString classID(HIObjectCopyClassID(object), true);
  for (const auto& [key, info] : GetObjectInfo()) {
    // A walk rather than a map lookup, because the match ignores case. The first match decides: a
    // null or failing factory ends the search with null.
    if (!key.EqualNoCase(classID)) continue;
    if (info.factory == nullptr) return nullptr;
    CHIObject* wrapper = nullptr;
    return info.factory(object, &wrapper) == noErr ? wrapper : nullptr;
  }
  return nullptr;
}

OSStatus CHIObject::Construct(OpaqueEventHandlerCallRef*, OpaqueEventRef* event, HIObjectFactory factory) {
  CCarbonEvent holder(event);
  CHIObject* wrapper = nullptr;
  OSStatus status = noErr;
  if (smNewObjectInstance != nullptr) {
    wrapper = smNewObjectInstance;
    // Emptied at once, so that the next construct event does not adopt the same wrapper again.
    smNewObjectInstance = nullptr;
  } else {
    HIObjectRef instance = nullptr;
    status = holder.GetParameter(kEventParamHIObjectInstance, typeHIObjectRef, sizeof instance, &instance);
    if (status == noErr) status = factory != nullptr ? static_cast<OSStatus>(factory(instance, &wrapper)) : paramErr;
  }
  // Tells CHIView's dispose handler to leave this wrapper alone; the destruct event deletes it.
  if (wrapper != nullptr) wrapper->mIsCustomClass = true;
  if (status == noErr) {
    // Carbon passes the wrapper as user data from now on.
    holder.SetParameter(kEventParamHIObjectInstance, typeVoidPtr, sizeof wrapper, &wrapper);
  }
  return status;
}

OSStatus CHIObject::EventHandler(OpaqueEventHandlerCallRef* callRef, OpaqueEventRef* event, void* userData) {
  CCarbonEvent holder(event);
  // During a construct event the user data is still the factory, so this pointer must not be
  // followed there; that case casts userData again.
  auto* wrapper = static_cast<CHIObject*>(userData);
  if (holder.IsClass(kEventClassHIObjectProperty)) {
    const unsigned long tag = holder.GetParameterUInt32(kEventParamPropertyTag);
    if (holder.IsKind(kEventGetProperty)) {
      holder.SetParameterPointer(kEventParamPropertyData, wrapper->GetProperty(tag));
      return noErr;
    }
    if (holder.IsKind(kEventSetProperty)) {
      wrapper->SetProperty(tag, holder.GetParameterPointer(kEventParamPropertyData));
      return noErr;
    }
    return eventNotHandledErr;
  }
  if (!holder.IsClass(kEventClassHIObject)) return eventNotHandledErr;
  switch (holder.GetKind()) {
    case kEventHIObjectInitialize:
      return CallNextEventHandler(callRef, event);
    case kEventHIObjectDestruct:
      delete wrapper;
      return eventNotHandledErr;
    case kEventHIObjectConstruct:
      return Construct(callRef, event, reinterpret_cast<HIObjectFactory>(userData));
    default:
      return eventNotHandledErr;
  }
}
