// A reference to one display, passed by value. The display id is what
// names the display; the graphics device is looked up from it, again when
// the display configuration has changed since (an id no longer known
// gives the main display's device).
#pragma once

#include <cstdint>

#include "Displays.h"

class CDisplayRef {
 public:
  CDisplayRef() = default;  // empty: no device, id 0
  // The device's reference (its id looked up; a null device gives an
  // empty reference).
  CDisplayRef(GDHandle device);
  // The same display id, its device looked up from it.
  CDisplayRef(const CDisplayRef& other);
  CDisplayRef& operator=(const CDisplayRef& other);
  virtual ~CDisplayRef() = default;

  void SetGDHandle(GDHandle device);
  GDHandle GetGDHandle() const;
  std::uint32_t GetDisplayID() const { return mDisplayID; }

  // Compare the display ids only.
  bool operator==(const CDisplayRef& other) const { return mDisplayID == other.mDisplayID; }
  bool operator!=(const CDisplayRef& other) const { return mDisplayID != other.mDisplayID; }

  // True when a device exists (looked up again after a configuration change).
  bool IsValid() const { return GetGDHandle() != nullptr; }
  bool IsNotValid() const { return !IsValid(); }
  bool IsMainDisplay() const;
  // The device's rectangle in global coordinates; all 0 without a device.
  Rect GetBounds() const;
  short GetWidth() const;
  short GetHeight() const;
  // The device's pixel size; 0 without a device.
  short GetDepth() const;

 private:
  void LookUpDevice() const;

  mutable GDHandle mDevice = nullptr;
  std::uint32_t mDisplayID = 0;
  mutable std::uint32_t mChangeCount = 0;  // of the configuration when the device was looked up
};
