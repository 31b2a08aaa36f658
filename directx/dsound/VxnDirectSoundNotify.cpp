/*
 * Turns a playing buffer's cursor into event signals through one-shot timers. Play measures how
 * far ahead each position lies and either signals it, leaves it to Stop or sets a timer, whose
 * callback finds the position by its id. BufferWrapped discards the timers and plans afresh from
 * the new cursor. Timer ids live in mPositions and the timers hold this object's address, so they
 * are killed before the list is replaced or the object goes.
 */
#include "VxnDirectSoundNotify.h"

#include <cmath>
#include <limits>
#include <new>

#include "VxnDirectSoundBuffer.h"

namespace Vexilon {

namespace {

bool IsTimerId(MMRESULT id) { return id != TIMERR_NOCANDO && id != TIMERR_NOMEMORY && id != TIMERR_PULSE; }

}  // namespace

VxnDirectSoundNotify::~VxnDirectSoundNotify() {
  if (mBuffer != nullptr) mBuffer->ForgetNotifier(this);
  // Timers go first, as they point to this object; the stop positions are signalled while their
  // events are still open.
  KillPendingTimers();
  SignalStopPositions();
  CloseEvents();
}

HRESULT VxnDirectSoundNotify::SetNotificationPositions(DWORD count, const _DSBPOSITIONNOTIFY* positions) {
  if (count != 0 && positions == nullptr) return kResultNullPointer;
  // The old positions are dropped even if the new list then fails to allocate. New ones stay idle
  // until the next Play or BufferWrapped.
  KillPendingTimers();
  CloseEvents();
  mPositions.clear();
  try {
    mPositions.reserve(count);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (DWORD i = 0; i < count; ++i) {
    HANDLE event = nullptr;
    if (!DuplicateHandle(nullptr, positions[i].hEventNotify, nullptr, &event, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      // The position is kept without an event: it is planned like the others but signals nothing.
      event = nullptr;
    }
    mPositions.push_back(Position{positions[i].dwOffset, event, 0, State::kIdle});
  }
  return DS_OK;
}

void VxnDirectSoundNotify::Signal(Position& position) {
  position.timer = 0;
  position.state = State::kSignalled;
  if (position.event != nullptr) SetEvent(position.event);
}

uint32_t VxnDirectSoundNotify::MillisecondsAhead(DWORD offset, DWORD cursor) const {
  // Unsigned subtraction makes an offset behind the cursor very distant. Offset 0 with the cursor
  // at 100 gives 4294967196 bytes, over 13 hours at 88200 bytes a second, so its timer is normally
  // replaced by a later pass.
  const uint32_t distance = offset - cursor;
  const float bytesPerSecond = static_cast<float>(mBuffer->GetFormat()->nAvgBytesPerSec);
  const float milliseconds = static_cast<float>(distance) / bytesPerSecond * 1000.0f;
  constexpr float kMost = static_cast<float>(std::numeric_limits<uint32_t>::max());
  // Written as a negation so that NaN, from 0 bytes at a rate of 0, saturates as well; the cast
  // below then stays in range.
  if (!(milliseconds < kMost)) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(milliseconds);
}

void VxnDirectSoundNotify::Play() {
  if (mBuffer == nullptr || mPositions.empty()) return;
  DWORD cursor = 0;
  mBuffer->GetCurrentPosition(&cursor, nullptr);
  for (Position& position : mPositions) {
    const uint32_t ahead = MillisecondsAhead(position.offset, cursor);
    if (ahead < kImmediateMilliseconds) {
      Signal(position);
    } else if (position.offset == DSBPN_OFFSETSTOP) {
      position.timer = 0;
      position.state = State::kSignalled;  // Stop signals it
    } else {
      // At least 20 ms remain here, so the subtraction cannot go below 10. A position 44100 bytes
      // ahead at 88200 bytes a second is 500 ms away and gets a 490 ms timer.
      const MMRESULT id = timeSetEvent(ahead - kEarlyMilliseconds, 0, &TimerNotificationCallback,
                                       reinterpret_cast<DWORD_PTR>(this), TIME_ONESHOT);
      if (!IsTimerId(id)) return;  // the rest waits for the next pass
      position.timer = id;
      position.state = State::kPlanned;
    }
  }
}

void VxnDirectSoundNotify::TimerNotificationCallback(UINT timerId, UINT, DWORD_PTR notifier, DWORD_PTR, DWORD_PTR) {
  auto* self = reinterpret_cast<VxnDirectSoundNotify*>(notifier);
  for (Position& position : self->mPositions) {
    // An id that matches no planned position belongs to a discarded plan and is ignored.
    if (position.state != State::kPlanned || position.timer != timerId) continue;
    self->Signal(position);
    timeKillEvent(timerId);
    return;
  }
}

void VxnDirectSoundNotify::KillPendingTimers() {
  for (Position& position : mPositions) {
    if (position.state != State::kPlanned) continue;
    timeKillEvent(position.timer);
    position.timer = 0;
    // Marked as done without setting the event, so a cancelled position stays silent until it is
    // planned again.
    position.state = State::kSignalled;
  }
}

void VxnDirectSoundNotify::SignalStopPositions() {
  for (Position& position : mPositions) {
    if (position.offset == DSBPN_OFFSETSTOP) Signal(position);
  }
}

void VxnDirectSoundNotify::DoNotificationAtOffset0() {
  for (Position& position : mPositions) {
    if (position.offset == 0) Signal(position);
  }
}

void VxnDirectSoundNotify::Stop() {
  KillPendingTimers();
  SignalStopPositions();
}

void VxnDirectSoundNotify::BufferWrapped() {
  KillPendingTimers();
  DoNotificationAtOffset0();
  Play();
}

void VxnDirectSoundNotify::CloseEvents() {
  for (Position& position : mPositions) {
    if (position.event != nullptr) CloseHandle(position.event);
    // Cleared so that a second call cannot close the same handle twice.
    position.event = nullptr;
  }
}

}  // namespace Vexilon
