// Scope guards that save one piece of QuickDraw drawing state when made and
// put it back when they end (or at an early Restore), so drawing code never
// leaves the current port, offscreen, colours or clip changed behind its
// caller's back.
//
// A saved port that has been disposed of by the time of the restore is not
// made current again; the state is then left as it is. A saved clip goes
// back to the port it was taken from.
#pragma once

#include "QuickDraw.h"

class StSaveQDPort {
 public:
  StSaveQDPort();
  explicit StSaveQDPort(OpaqueGrafPtr* port);  // then makes the port current (when not null)
  explicit StSaveQDPort(OpaqueWindowPtr* window);  // the same with the window's port
  virtual ~StSaveQDPort();
  StSaveQDPort(const StSaveQDPort&) = delete;
  StSaveQDPort& operator=(const StSaveQDPort&) = delete;

  // Overwrite what is saved (nothing is stacked).
  void Save();
  void Save(OpaqueGrafPtr* port);
  void Save(OpaqueWindowPtr* window);
  void Restore();

 private:
  OpaqueGrafPtr* mSavedPort = nullptr;
};

class StSaveQDGWorld {
 public:
  explicit StSaveQDGWorld(OpaqueGrafPtr* world);  // then makes the world current, no device (when not null)
  virtual ~StSaveQDGWorld();
  StSaveQDGWorld(const StSaveQDGWorld&) = delete;
  StSaveQDGWorld& operator=(const StSaveQDGWorld&) = delete;

  void Save(OpaqueGrafPtr* world);
  void Restore();

 private:
  OpaqueGrafPtr* mSavedWorld = nullptr;
  GDHandle mSavedDevice = nullptr;
};

class StSaveQDColours {
 public:
  // A null colour saves and changes nothing of that colour.
  StSaveQDColours(const RGBColor* foreground, const RGBColor* background);
  virtual ~StSaveQDColours();
  StSaveQDColours(const StSaveQDColours&) = delete;
  StSaveQDColours& operator=(const StSaveQDColours&) = delete;

  void Save(const RGBColor* foreground, const RGBColor* background);
  // Black on white, saving nothing: for copies that must not be coloured.
  void Normalize();
  void Restore();

 private:
  uint32_t mForegroundSaved = 0;
  uint32_t mBackgroundSaved = 0;
  RGBColor mForeground{};
  RGBColor mBackground{};
};

class StSaveQDClip {
 public:
  StSaveQDClip();  // clips to the widest rectangle
  explicit StSaveQDClip(const Rect& clip);
  explicit StSaveQDClip(OpaqueRgnHandle* clip);  // null: the widest rectangle
  virtual ~StSaveQDClip();
  StSaveQDClip(const StSaveQDClip&) = delete;
  StSaveQDClip& operator=(const StSaveQDClip&) = delete;

  static constexpr Rect kWidestClip{-32767, -32767, 32767, 32767};

 private:
  void SaveClip();
  OpaqueRgnHandle* mSavedClip = nullptr;
  OpaqueGrafPtr* mClippedPort = nullptr;  // the port whose clip was saved
};
