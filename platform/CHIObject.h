// The wrapper of an HIObject: the object reference, a process-wide registry
// of wrapper factories by HIObject class ID, and the handler through which
// registered subclasses construct their wrappers and read and write wrapper
// properties.
#pragma once

#include <map>

#include "CCarbonEventHandler.h"
#include "CFString.h"
#include "CString.h"
#include "HIView.h"

class CHIObject;

// Builds the wrapper of an existing HIObject; 0 or an error.
using HIObjectFactory = long (*)(OpaqueHIObjectRef* object, CHIObject** wrapper);

struct HIObjectInfo {
  HIObjectFactory factory = nullptr;
  OpaqueHIObjectClassRef* classRef = nullptr;  // of a registered subclass; null otherwise
};

class CHIObject : public CCarbonEventHandler {
 public:
  explicit CHIObject(OpaqueHIObjectRef* object);
  ~CHIObject() override = default;  // the HIObject is not the wrapper's

  virtual void* GetProperty(unsigned long tag);
  virtual void SetProperty(unsigned long tag, void* value);

  OpaqueHIObjectRef* GetHIObjectRef(bool = false) const { return mHIObjectRef; }
  void SetHIObjectRef(OpaqueHIObjectRef* object) { mHIObjectRef = object; }
  bool GetIsCustomClass() const { return mIsCustomClass; }
  OpaqueEventTargetRef* GetEventTarget() const { return HIObjectGetEventTarget(mHIObjectRef); }

  // Records the factory of the class ID, replacing an earlier one. With a
  // base class ID, the class is also registered as an HIObject subclass
  // whose construct event builds the wrapper. The status of that
  // registration; 0 without a base class ID.
  static OSStatus Register(CFStringRef baseClassID, CFStringRef classID, HIObjectFactory factory);
  // The wrapper the registry builds for the object: the first class ID
  // equal to the object's ignoring case; null when none fits or the
  // factory fails.
  static CHIObject* CreateNewHIObjectForRef(OpaqueHIObjectRef* object);
  static OSStatus EventHandler(OpaqueEventHandlerCallRef* callRef, OpaqueEventRef* event, void* userData);
  static std::map<CString, HIObjectInfo>& GetObjectInfo();

  // The handler procedure of registered subclasses, made on first use.
  static EventHandlerUPP mEventHandlerUPP;
  // A wrapper made before its HIObject: adopted by the next construct event.
  static CHIObject* smNewObjectInstance;

 private:
  static OSStatus Construct(OpaqueEventHandlerCallRef* callRef, OpaqueEventRef* event, HIObjectFactory factory);

  OpaqueHIObjectRef* mHIObjectRef;
  bool mIsCustomClass = false;
};
