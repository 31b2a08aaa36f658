/*
 * Keeps the state that kinds of input device share: the acquired flag, the cooperative level, a
 * table of raw property records and a queue of timed input records. Input enters through
 * PushDeviceData and leaves through GetDeviceData, which first lets the subclass bring the queue
 * up to date. Nothing is queued until SetProperty gives the buffer a size above zero. A full queue
 * drops its oldest records and raises a flag that GetDeviceData then passes on once.
 */
#include "VxnDirectInputDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "WinKernel.h"

namespace Vexilon {

// Shared by all devices, so records pushed by different devices can be put in one order by their
// sequence numbers.
DWORD VxnDirectInputDevice::mEventSequence = 0;

VxnDirectInputDevice::~VxnDirectInputDevice() { mAcquired = false; }

HRESULT VxnDirectInputDevice::Acquire() {
  if (mAcquired) return DI_NOEFFECT;
  mAcquired = true;
  return DI_OK;
}

HRESULT VxnDirectInputDevice::Unacquire() {
  if (!mAcquired) return DI_NOEFFECT;
  mAcquired = false;
  return DI_OK;
}

HRESULT VxnDirectInputDevice::Poll() { return DI_NOEFFECT; }

HRESULT VxnDirectInputDevice::GetDeviceState(DWORD, void*) {
  Poll();
  return kResultNotImplemented;
}

HRESULT VxnDirectInputDevice::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) {
  if (!mAcquired) return DIERR_NOTACQUIRED;
  UpdateDeviceData();
  if (records == nullptr) return DI_OK;
  // StoreRecord subtracts the size of a record from recordSize without a sign, so a smaller stride
  // would wrap round to a huge fill length.
  if (count == nullptr || recordSize < sizeof(DIDEVICEOBJECTDATA)) return kResultInvalidArgument;
  PullDeviceData(recordSize, records, count, (flags & DIGDD_PEEK) != 0);
  // The records are delivered even when older ones were lost; the flag is cleared here, so one
  // loss is told once, also when only peeking.
  if (!mOverflow) return DI_OK;
  mOverflow = false;
  return DI_BUFFEROVERFLOW;
}

HRESULT VxnDirectInputDevice::SetCooperativeLevel(HWND window, DWORD flags) {
  const bool hasGround = (flags & (DISCL_FOREGROUND | DISCL_BACKGROUND)) != 0;
  const bool hasSharing = (flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) != 0;
  if (!hasGround || !hasSharing) return kResultInvalidArgument;
  if (window == nullptr) return kResultBadHandle;
  mCooperativeWindow = window;
  mCooperativeFlags = flags;
  return DI_OK;
}

HRESULT VxnDirectInputDevice::GetCapabilities(DIDEVCAPS*) { return kResultNotImplemented; }
HRESULT VxnDirectInputDevice::GetObjectInfo(DIDEVICEOBJECTINSTANCEA*, DWORD, DWORD) { return kResultNotImplemented; }
HRESULT VxnDirectInputDevice::GetDeviceInfo(DIDEVICEINSTANCEA*) { return kResultNotImplemented; }
HRESULT VxnDirectInputDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA, void*, DWORD) { return kResultNotImplemented; }
HRESULT VxnDirectInputDevice::BuildActionMap(DIACTIONFORMATA*, const char*, DWORD) { return kResultNotImplemented; }
HRESULT VxnDirectInputDevice::SetActionMap(DIACTIONFORMATA*, const char*, DWORD) { return kResultNotImplemented; }
HRESULT VxnDirectInputDevice::CreateEffect(const GUID&, const DIEFFECT*, IDirectInputEffect**, Wyndle::IUnknown*) {
  return kResultNotImplemented;
}
HRESULT VxnDirectInputDevice::GetEffectInfo(DIEFFECTINFOA*, const GUID&) { return kResultNotImplemented; }

GUID VxnDirectInputDevice::PropertyTableKey(PropertyKey property) {
  // Small values are numbers, so 5 becomes the key {5, 0, 0, {}}; a larger value is taken as the
  // address of a GUID and read, so it must point at one.
  if (property <= kMaxPropertyNumber) return GUID{static_cast<std::uint32_t>(property), 0, 0, {}};
  return *reinterpret_cast<const GUID*>(property);
}

HRESULT VxnDirectInputDevice::GetProperty(PropertyKey property, DIPROPHEADER* record) {
  const auto stored = mProperties.find(PropertyTableKey(property));
  if (stored == mProperties.end()) return DIERR_NOTFOUND;
  if (record == nullptr || record->dwSize < stored->second.size()) return kResultInvalidArgument;
  std::memcpy(record, stored->second.data(), stored->second.size());
  return DI_OK;
}

HRESULT VxnDirectInputDevice::SetProperty(PropertyKey property, const DIPROPHEADER* record) {
  if (record == nullptr || record->dwSize < sizeof(DIPROPHEADER)) return kResultInvalidArgument;
  if (PropertyNumber(property) == DIPROP_BUFFERSIZE) {
    if (record->dwSize < sizeof(DIPROPDWORD)) return kResultInvalidArgument;
    mBufferSize = reinterpret_cast<const DIPROPDWORD*>(record)->dwData;
  }
  const GUID key = PropertyTableKey(property);
  // emplace leaves an existing key alone, so the old record has to go first.
  mProperties.erase(key);
  try {
    const auto* bytes = reinterpret_cast<const std::byte*>(record);
    mProperties.emplace(key, std::vector<std::byte>(bytes, bytes + record->dwSize));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return DI_OK;
}

HRESULT VxnDirectInputDevice::SetDataFormat(const DIDATAFORMAT* format) {
  // Only the address is kept, and formats are told apart by address, so the format must outlive
  // its use here.
  mDataFormat = format;
  return DI_OK;
}

HRESULT VxnDirectInputDevice::SetEventNotification(HANDLE event) {
  mEventNotification = event;
  return DI_OK;
}

void VxnDirectInputDevice::PushDeviceData(DWORD offset, DWORD data, DWORD appData) {
  if (mBufferSize == 0) return;
  // A loop, as the buffer size may have shrunk since the last push: with six records queued and a
  // new size of four, three go and the new one makes four.
  while (mEvents.size() >= mBufferSize) {
    mEvents.pop_front();
    mOverflow = true;
  }
  mEvents.push_back({offset, data, GetTickCount(), mEventSequence++, appData});
}

void VxnDirectInputDevice::StoreRecord(DIDEVICEOBJECTDATA* records, DWORD recordSize, DWORD index,
                                       const DIDEVICEOBJECTDATA& record) {
  // With a stride of 24, index 2 lands at byte 48, where 20 bytes are copied and 4 are zeroed.
  auto* at = reinterpret_cast<std::byte*>(records) + static_cast<std::size_t>(recordSize) * index;
  std::memcpy(at, &record, sizeof record);
  std::memset(at + sizeof record, 0, recordSize - sizeof record);
}

void VxnDirectInputDevice::PullDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, bool peek) {
  const DWORD copied = std::min<DWORD>(*count, static_cast<DWORD>(mEvents.size()));
  for (DWORD i = 0; i < copied; ++i) StoreRecord(records, recordSize, i, mEvents[i]);
  if (!peek) mEvents.erase(mEvents.begin(), mEvents.begin() + copied);
  *count = copied;
}

void VxnDirectInputDevice::DeleteProperty(PropertyKey property) { mProperties.erase(PropertyTableKey(property)); }

void VxnDirectInputDevice::DeleteProperties() { mProperties.clear(); }

}  // namespace Vexilon
