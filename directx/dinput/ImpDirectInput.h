// The COM adaptors of DirectInput: each owns one worker and forwards to
// it. Effects: the silent effect and the effect on a force-feedback
// device.
#pragma once

#include <memory>

#include "DirectInput.h"
#include "ForceFeedback.h"
#include "VxnDirectInput8.h"
#include "VxnDirectInputDevice.h"

namespace Vexilon {

// The silent effect: every operation answers 1 and does nothing.
class VxnDirectInputEffect {
 public:
  VxnDirectInputEffect() = default;
  // Virtual because ImpDirectInputEffect deletes its worker through this base, and
  // VxnDirectInputEffectHID must then run its own destructor to release the device effect.
  virtual ~VxnDirectInputEffect() = default;
  // Copying is barred for the derived effect's sake as well: two copies would hold the same device
  // effect and release it twice.
  VxnDirectInputEffect(const VxnDirectInputEffect&) = delete;
  VxnDirectInputEffect& operator=(const VxnDirectInputEffect&) = delete;

  virtual HRESULT Initialize(HINSTANCE, DWORD, const GUID&) { return S_FALSE; }
  virtual HRESULT GetEffectGuid(GUID*) { return S_FALSE; }
  virtual HRESULT GetParameters(DIEFFECT*, DWORD) { return S_FALSE; }
  virtual HRESULT SetParameters(const DIEFFECT*, DWORD) { return S_FALSE; }
  virtual HRESULT Start(DWORD, DWORD) { return S_FALSE; }
  virtual HRESULT Stop() { return S_FALSE; }
  virtual HRESULT GetEffectStatus(DWORD*) { return S_FALSE; }
  virtual HRESULT Download() { return S_FALSE; }
  virtual HRESULT Unload() { return S_FALSE; }
  virtual HRESULT Escape(void*) { return S_FALSE; }

  // Not negative, so a caller testing for a result below zero sees success, while one comparing
  // with DI_OK can tell that nothing was played. The virtual device's CreateEffect returns it
  // together with the silent effect.
  static constexpr HRESULT S_FALSE = 1;
};

// An effect played by a force-feedback device.
class VxnDirectInputEffectHID : public VxnDirectInputEffect {
 public:
  VxnDirectInputEffectHID() = default;
  ~VxnDirectInputEffectHID() override;

  // Must succeed before the operations below are used, since they pass mEffect straight on. The
  // GUID is translated by ForceFeedbackType, and the device reference is kept for the release, so
  // the device has to stay open as long as this object lives.
  HRESULT CreateEffect(const GUID& guid, const DIEFFECT* effect, FFDeviceObjectReference device);

  // Replaces the silent answer with an error, so a caller is not told of success for something the
  // force-feedback path does not do.
  HRESULT Initialize(HINSTANCE, DWORD, const GUID&) override { return kResultNotImplemented; }
  HRESULT GetEffectGuid(GUID*) override { return kResultNotImplemented; }
  HRESULT GetParameters(DIEFFECT*, DWORD) override { return kResultNotImplemented; }
  HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) override;
  HRESULT Start(DWORD iterations, DWORD flags) override;
  HRESULT Stop() override;
  HRESULT GetEffectStatus(DWORD* status) override;
  HRESULT Download() override;
  HRESULT Unload() override { return kResultNotImplemented; }
  HRESULT Escape(void*) override { return kResultNotImplemented; }

 private:
  // Filled in by CreateEffect and null until then.
  FFEffectObjectReference mEffect = nullptr;
  // The device that mEffect was created on; the release needs both.
  FFDeviceObjectReference mDevice = nullptr;
  // True only after FFDeviceCreateEffect returned FF_OK; otherwise the destructor releases
  // nothing.
  bool mCreated = false;
};

// The force-feedback type of a DirectInput effect GUID, or null.
const FFEffectType* ForceFeedbackType(const GUID& guid);

// The COM face of an effect: the worker given at construction decides whether calls reach a device
// or are silently accepted.
class ImpDirectInputEffect final : public IDirectInputEffect {
 public:
  // Takes ownership of the worker, which must come from new and must not be null, because the
  // forwarding methods dereference it unchecked.
  explicit ImpDirectInputEffect(VxnDirectInputEffect* worker) : mWorker(worker) {}

  HRESULT QueryInterface(const GUID& interfaceId, void** object) override;
  HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& guid) override {
    return mWorker->Initialize(instance, version, guid);
  }
  HRESULT GetEffectGuid(GUID* guid) override { return mWorker->GetEffectGuid(guid); }
  HRESULT GetParameters(DIEFFECT* effect, DWORD flags) override { return mWorker->GetParameters(effect, flags); }
  HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) override { return mWorker->SetParameters(effect, flags); }
  HRESULT Start(DWORD iterations, DWORD flags) override { return mWorker->Start(iterations, flags); }
  HRESULT Stop() override { return mWorker->Stop(); }
  HRESULT GetEffectStatus(DWORD* status) override { return mWorker->GetEffectStatus(status); }
  HRESULT Download() override { return mWorker->Download(); }
  HRESULT Unload() override { return mWorker->Unload(); }
  HRESULT Escape(void* escape) override { return mWorker->Escape(escape); }

 private:
  std::unique_ptr<VxnDirectInputEffect> mWorker;
};

// The device interface given to programs. Calls that a worker can answer go to it with their
// arguments unchecked, so validation is the worker's duty; the rest return kResultNotImplemented
// without reaching it.
class ImpDirectInputDevice8A final : public IDirectInputDevice8A {
 public:
  // The worker of the GUID: the system keyboard or mouse, a HID controller
  // (the record given, else the loaded one with that instance GUID), a
  // virtual device, or a plain device for anything else.
  ImpDirectInputDevice8A(const GUID& guid, VxnDIHIDDevInfo* record);

  // Borrowed: the pointer is valid only while this object lives.
  VxnDirectInputDevice* GetWorker() const { return mWorker.get(); }

  // Answers whatever interface id is asked for with this same object and takes a reference, which
  // the caller has to release.
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override;
  HRESULT GetCapabilities(DIDEVCAPS* caps) override { return mWorker->GetCapabilities(caps); }
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference, DWORD flags) override {
    return mWorker->EnumObjects(callback, reference, flags);
  }
  HRESULT GetProperty(PropertyKey property, DIPROPHEADER* record) override { return mWorker->GetProperty(property, record); }
  HRESULT SetProperty(PropertyKey property, const DIPROPHEADER* record) override {
    return mWorker->SetProperty(property, record);
  }
  HRESULT Acquire() override { return mWorker->Acquire(); }
  HRESULT Unacquire() override { return mWorker->Unacquire(); }
  HRESULT GetDeviceState(DWORD size, void* data) override { return mWorker->GetDeviceState(size, data); }
  HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) override {
    return mWorker->GetDeviceData(recordSize, records, count, flags);
  }
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override { return mWorker->SetDataFormat(format); }
  HRESULT SetEventNotification(HANDLE event) override { return mWorker->SetEventNotification(event); }
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override { return mWorker->SetCooperativeLevel(window, flags); }
  HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCEA* object, DWORD which, DWORD how) override {
    return mWorker->GetObjectInfo(object, which, how);
  }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) override { return mWorker->GetDeviceInfo(instance); }
  // Answered here, so no worker sees the call and the result is the same for each kind of device.
  HRESULT RunControlPanel(HWND, DWORD) override { return kResultNotImplemented; }
  HRESULT Initialize(HINSTANCE, DWORD, const GUID&) override { return kResultNotImplemented; }
  HRESULT CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out,
                       Wyndle::IUnknown* outer) override {
    return mWorker->CreateEffect(guid, effect, out, outer);
  }
  HRESULT EnumEffects(void*, void*, DWORD) override { return kResultNotImplemented; }
  HRESULT GetEffectInfo(DIEFFECTINFOA* info, const GUID& guid) override { return mWorker->GetEffectInfo(info, guid); }
  HRESULT GetForceFeedbackState(DWORD*) override { return kResultNotImplemented; }
  HRESULT SendForceFeedbackCommand(DWORD) override { return kResultNotImplemented; }
  // Nothing is called back, so a caller cannot rely on this to find the effects it has created.
  HRESULT EnumCreatedEffectObjects(void*, void*, DWORD) override { return kResultNotImplemented; }
  HRESULT Escape(void*) override { return kResultNotImplemented; }
  HRESULT Poll() override { return mWorker->Poll(); }
  HRESULT SendDeviceData(DWORD, const DIDEVICEOBJECTDATA*, DWORD*, DWORD) override { return kResultNotImplemented; }
  HRESULT EnumEffectsInFile(const char*, void*, void*, DWORD) override { return kResultNotImplemented; }
  HRESULT WriteEffectToFile(const char*, DWORD, void*, DWORD) override { return kResultNotImplemented; }
  HRESULT BuildActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags) override {
    return mWorker->BuildActionMap(format, user, flags);
  }
  HRESULT SetActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags) override {
    return mWorker->SetActionMap(format, user, flags);
  }
  HRESULT GetImageInfo(void*) override { return kResultNotImplemented; }

 private:
  // Set by MakeWorker in the constructor and not replaced later, so the kind of device is fixed
  // for the object's life. It is not null, as MakeWorker falls back to a plain device.
  std::unique_ptr<VxnDirectInputDevice> mWorker;
};

// The root interface. Enumeration, status and configuration go to the worker, while CreateDevice
// is done here, because it needs only the GUID to build the device object.
class ImpDirectInput8A final : public IDirectInput8A {
 public:
  ImpDirectInput8A() : mWorker(std::make_unique<VxnDirectInput8>()) {}

  // Refuses whatever interface id is asked for and clears the output, so no second interface can
  // be reached from the root.
  HRESULT QueryInterface(const GUID& interfaceId, void** object) override;
  // A reference is taken for the caller before the device is passed back, and the outer object is
  // ignored. On a failed allocation out receives null.
  HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8A** out, Wyndle::IUnknown* outer) override;
  HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* reference, DWORD flags) override {
    return mWorker->EnumDevices(deviceClass, callback, reference, flags);
  }
  HRESULT GetDeviceStatus(const GUID& guid) override { return mWorker->GetDeviceStatus(guid); }
  HRESULT RunControlPanel(HWND, DWORD) override { return kResultNotImplemented; }
  HRESULT Initialize(HINSTANCE, DWORD) override { return kResultNotImplemented; }
  HRESULT FindDevice(const GUID&, const char*, GUID*) override { return kResultNotImplemented; }
  HRESULT EnumDevicesBySemantics(const char* user, DIACTIONFORMATA* format, LPDIENUMDEVICESBYSEMANTICSCBA callback,
                                 void* reference, DWORD flags) override {
    return mWorker->EnumDevicesBySemantics(user, format, callback, reference, flags);
  }
  HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback, void* parameters, DWORD flags,
                           void* reference) override {
    return mWorker->ConfigureDevices(callback, parameters, flags, reference);
  }

 private:
  std::unique_ptr<VxnDirectInput8> mWorker;
};

}  // namespace Vexilon
