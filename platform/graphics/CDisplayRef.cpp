/*
 * Turns a display id into its graphics device and answers geometry questions from that device. The
 * id is what lasts; the device is a cache stamped with the configuration change count, and the
 * size, depth and main-display queries all reach it through GetGDHandle, which refreshes it.
 */
#include "CDisplayRef.h"

namespace {

constexpr Boolean kFailToMain = true;

}  // namespace

CDisplayRef::CDisplayRef(GDHandle device) { SetGDHandle(device); }

CDisplayRef::CDisplayRef(const CDisplayRef& other) : mDisplayID(other.mDisplayID) { LookUpDevice(); }

CDisplayRef& CDisplayRef::operator=(const CDisplayRef& other) {
  mDisplayID = other.mDisplayID;
  LookUpDevice();
  return *this;
}

void CDisplayRef::SetGDHandle(GDHandle device) {
  mDevice = device;
  mDisplayID = 0;
  mChangeCount = displayhost::ConfigurationChangeCount();
  // A device whose id cannot be found is still kept, but only until the configuration changes:
  // LookUpDevice then finds id 0 and drops it.
  if (device != nullptr && DMGetDisplayIDByGDevice(device, &mDisplayID, kFailToMain) != noErr) mDisplayID = 0;
}

void CDisplayRef::LookUpDevice() const {
  mDevice = nullptr;
  // Stamped even when the lookup fails, so a failure is not retried before the next change.
  mChangeCount = displayhost::ConfigurationChangeCount();
  if (mDisplayID != 0 && DMGetGDeviceByDisplayID(mDisplayID, &mDevice, kFailToMain) != noErr) mDevice = nullptr;
}

GDHandle CDisplayRef::GetGDHandle() const {
  if (mChangeCount != displayhost::ConfigurationChangeCount()) LookUpDevice();
  return mDevice;
}

bool CDisplayRef::IsMainDisplay() const {
  GDHandle device = GetGDHandle();
  return device != nullptr && device == GetMainDevice();
}

Rect CDisplayRef::GetBounds() const {
  GDHandle device = GetGDHandle();
  return device != nullptr ? (**device).gdRect : Rect{};
}

short CDisplayRef::GetWidth() const {
  const Rect bounds = GetBounds();
  return static_cast<short>(bounds.right - bounds.left);
}

short CDisplayRef::GetHeight() const {
  const Rect bounds = GetBounds();
  return static_cast<short>(bounds.bottom - bounds.top);
}

short CDisplayRef::GetDepth() const {
  GDHandle device = GetGDHandle();
  return device != nullptr ? (**device).pixelSize : 0;
}
