// Position notifications of a sound buffer: events signalled when playback
// arrives at given byte offsets. Each position is planned as a one-shot
// multimedia timer from the buffer's play cursor (10 ms early), signalled
// at once when it is less than 20 ms away, and planned again whenever a
// played span completes. The stop position (DSBPN_OFFSETSTOP) is signalled
// by Stop alone. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "DirectSound.h"
#include "WinKernel.h"

namespace Vexilon {

class VxnDirectSoundBuffer;

class VxnDirectSoundNotify {
 public:
  // Positions nearer than this are signalled at once.
  static constexpr uint32_t kImmediateMilliseconds = 20;
  // Timers fire this much before the position is reached.
  static constexpr uint32_t kEarlyMilliseconds = 10;

  VxnDirectSoundNotify() = default;
  // Unhooks from the buffer, kills pending timers, signals the stop
  // positions and closes the events.
  ~VxnDirectSoundNotify();
  VxnDirectSoundNotify(const VxnDirectSoundNotify&) = delete;
  VxnDirectSoundNotify& operator=(const VxnDirectSoundNotify&) = delete;

  // Copies the positions and duplicates their events; replaces earlier ones.
  HRESULT SetNotificationPositions(DWORD count, const _DSBPOSITIONNOTIFY* positions);

  void AttachTo(VxnDirectSoundBuffer* buffer) { mBuffer = buffer; }
  VxnDirectSoundBuffer* Buffer() const { return mBuffer; }

  // Plans every position from the buffer's play cursor.
  void Play();
  // Kills the pending timers and signals the stop positions.
  void Stop();
  // A span completed: kills the pending timers, signals the offset-0
  // positions and plans again.
  void BufferWrapped();
  void DoNotificationAtOffset0();

  static void CALLBACK TimerNotificationCallback(UINT timerId, UINT message, DWORD_PTR notifier, DWORD_PTR, DWORD_PTR);

 private:
  enum class State : uint8_t {
    kIdle,       // no timer
    kPlanned,    // a timer will signal it
    kSignalled,  // done: signalled, or needs no timer
  };
  struct Position {
    DWORD offset;
    HANDLE event;  // the notifier's own duplicate
    UINT timer;    // while planned
    State state;
  };

  void KillPendingTimers();
  void Signal(Position& position);
  void SignalStopPositions();
  void CloseEvents();
  // Milliseconds of playback from the cursor to the offset (forward, round
  // the 32-bit range), saturated.
  uint32_t MillisecondsAhead(DWORD offset, DWORD cursor) const;

  std::vector<Position> mPositions;
  VxnDirectSoundBuffer* mBuffer = nullptr;
};

class ImpDirectSoundNotify : public IDirectSoundNotify {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return kResultNotImplemented; }
  HRESULT SetNotificationPositions(DWORD count, const _DSBPOSITIONNOTIFY* positions) override {
    return mWorker.SetNotificationPositions(count, positions);
  }
  VxnDirectSoundNotify& Worker() { return mWorker; }

 private:
  VxnDirectSoundNotify mWorker;
};

}  // namespace Vexilon
