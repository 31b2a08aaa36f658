// The worker behind every DirectInput device: acquisition, data format,
// cooperative level, a table of properties and a buffer of timed input
// records. Operations a kind of device does not support answer "not
// implemented"; the keyboard, the mouse, HID controllers and virtual
// devices are its subclasses.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "DirectInput.h"

namespace Vexilon {

class IDirectInputEffect;

class VxnDirectInputDevice {
 public:
  VxnDirectInputDevice() = default;
  virtual ~VxnDirectInputDevice();
  VxnDirectInputDevice(const VxnDirectInputDevice&) = delete;
  VxnDirectInputDevice& operator=(const VxnDirectInputDevice&) = delete;

  virtual HRESULT Acquire();
  virtual HRESULT Unacquire();
  virtual HRESULT Poll();
  virtual HRESULT GetDeviceState(DWORD size, void* data);
  virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags);
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps);
  virtual HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCEA* object, DWORD which, DWORD how);
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance);
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference, DWORD flags);
  virtual HRESULT GetProperty(PropertyKey property, DIPROPHEADER* record);
  virtual HRESULT SetProperty(PropertyKey property, const DIPROPHEADER* record);
  virtual HRESULT BuildActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags);
  virtual HRESULT SetActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags);
  virtual HRESULT CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out,
                               Wyndle::IUnknown* outer);
  virtual HRESULT GetEffectInfo(DIEFFECTINFOA* info, const GUID& guid);
  virtual void UpdateDeviceData() {}

  HRESULT SetDataFormat(const DIDATAFORMAT* format);
  const DIDATAFORMAT* GetDataFormat() const { return mDataFormat; }
  bool IsDataFormat(const DIDATAFORMAT* format) const { return mDataFormat == format; }
  bool IsAcquired() const { return mAcquired; }
  HRESULT SetEventNotification(HANDLE event);
  HWND GetCooperativeWindow() const { return mCooperativeWindow; }
  DWORD GetCooperativeFlags() const { return mCooperativeFlags; }

  // Buffers one record (dropping the oldest when the buffer is full).
  void PushDeviceData(DWORD offset, DWORD data, DWORD appData);
  DWORD GetBufferSize() const { return mBufferSize; }
  void DeleteProperty(PropertyKey property);
  void DeleteProperties();

  // The 16-byte table key of a property argument.
  static GUID PropertyTableKey(PropertyKey property);

  static DWORD mEventSequence;

 protected:
  // Copies up to *count buffered records, oldest first, at the caller's
  // record size (at least 20 bytes); the count becomes the number copied.
  // Unless peeking, the copied records leave the buffer.
  void PullDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, bool peek);
  // Writes records at the caller's stride: each is the 20-byte record
  // followed by zeros up to the record size.
  static void StoreRecord(DIDEVICEOBJECTDATA* records, DWORD recordSize, DWORD index, const DIDEVICEOBJECTDATA& record);

 private:
  std::deque<DIDEVICEOBJECTDATA> mEvents;
  std::map<GUID, std::vector<std::byte>> mProperties;
  const DIDATAFORMAT* mDataFormat = nullptr;
  bool mAcquired = false;
  HWND mCooperativeWindow = nullptr;
  DWORD mCooperativeFlags = 0;
  HANDLE mEventNotification = nullptr;
  DWORD mBufferSize = 0;
  bool mOverflow = false;
};

// The property number a property argument names, or 0 for a GUID.
inline DWORD PropertyNumber(PropertyKey property) {
  return property <= kMaxPropertyNumber ? static_cast<DWORD>(property) : 0;
}

}  // namespace Vexilon
