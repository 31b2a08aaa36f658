/*
 * Each guard reads the current state, changes it, and writes the saved value back in its
 * destructor. A null saved port, world or region, or a zero colour flag, means that nothing is
 * held. Restore clears these marks, so the destructor does nothing after an explicit Restore. The
 * clip guard uses the port guard to get back to the port its clip came from.
 */
#include "StSaveQD.h"

namespace {

OpaqueGrafPtr* CurrentValidPort() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return IsValidPort(port) ? port : nullptr;
}

}  // namespace

StSaveQDPort::StSaveQDPort() { Save(); }

StSaveQDPort::StSaveQDPort(OpaqueGrafPtr* port) { Save(port); }

StSaveQDPort::StSaveQDPort(OpaqueWindowPtr* window) {
  Save();
  if (window) SetPort(GetWindowPort(window));
}

StSaveQDPort::~StSaveQDPort() { Restore(); }

void StSaveQDPort::Save() { mSavedPort = CurrentValidPort(); }

void StSaveQDPort::Save(OpaqueGrafPtr* port) {
  // Saves before switching; in the other order the new port would be saved as the one to go back
  // to.
  Save();
  if (port) SetPort(port);
}

void StSaveQDPort::Save(OpaqueWindowPtr* window) { Save(GetWindowPort(window)); }

void StSaveQDPort::Restore() {
  if (!mSavedPort) return;
  if (IsValidPort(mSavedPort)) SetPort(mSavedPort);
  mSavedPort = nullptr;
}

StSaveQDGWorld::StSaveQDGWorld(OpaqueGrafPtr* world) { Save(world); }

StSaveQDGWorld::~StSaveQDGWorld() { Restore(); }

void StSaveQDGWorld::Save(OpaqueGrafPtr* world) {
  GetGWorld(&mSavedWorld, &mSavedDevice);
  // The device is only of use with its world, so both are dropped together and Restore needs to
  // test the world alone.
  if (!IsValidPort(mSavedWorld)) {
    mSavedWorld = nullptr;
    mSavedDevice = nullptr;
  }
  if (world) SetGWorld(world, nullptr);
}

void StSaveQDGWorld::Restore() {
  if (!mSavedWorld) return;
  if (IsValidPort(mSavedWorld)) SetGWorld(mSavedWorld, mSavedDevice);
  mSavedWorld = nullptr;
  mSavedDevice = nullptr;
}

StSaveQDColours::StSaveQDColours(const RGBColor* foreground, const RGBColor* background) {
  Save(foreground, background);
}

StSaveQDColours::~StSaveQDColours() { Restore(); }

void StSaveQDColours::Save(const RGBColor* foreground, const RGBColor* background) {
  if (foreground) {
    GetForeColor(&mForeground);
    mForegroundSaved = 1;
    RGBForeColor(foreground);
  }
  if (background) {
    GetBackColor(&mBackground);
    mBackgroundSaved = 1;
    RGBBackColor(background);
  }
}

// The saved flags stay untouched, so a later Restore still brings back the colours held from
// before.
void StSaveQDColours::Normalize() {
  const RGBColor black{0, 0, 0};
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
}

void StSaveQDColours::Restore() {
  if (mForegroundSaved) RGBForeColor(&mForeground);
  if (mBackgroundSaved) RGBBackColor(&mBackground);
  mForegroundSaved = 0;
  mBackgroundSaved = 0;
}

StSaveQDClip::StSaveQDClip() {
  SaveClip();
  ClipRect(&kWidestClip);
}

StSaveQDClip::StSaveQDClip(const Rect& clip) {
  SaveClip();
  ClipRect(&clip);
}

StSaveQDClip::StSaveQDClip(OpaqueRgnHandle* clip) {
  SaveClip();
  if (clip) {
    SetClip(clip);
  } else {
    ClipRect(&kWidestClip);
  }
}

StSaveQDClip::~StSaveQDClip() {
  if (!mSavedClip) return;
  if (IsValidPort(mClippedPort)) {
    // The clip goes back to the port it came from, even when another port
    // has been made current meanwhile.
    StSaveQDPort current(mClippedPort);
    SetClip(mSavedClip);
  }
  // The guard owns the region, so it is released even when the port has gone.
  DisposeRgn(mSavedClip);
}

void StSaveQDClip::SaveClip() {
  mClippedPort = CurrentValidPort();
  if (!mClippedPort) return;
  mSavedClip = NewRgn();
  if (mSavedClip) GetClip(mSavedClip);
}
