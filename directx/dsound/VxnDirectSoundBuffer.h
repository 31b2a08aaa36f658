// One sound buffer: a circular block of sample memory that the caller fills
// through Lock and Unlock, played on its own mixer channel. Playing queues
// the written span; the mixer's completion callback queues the next one, so
// looping and streaming buffers play without a gap.
//
// The completion callback runs on the sound thread under the channel's
// lock; what it shares with the main thread (the span, the flags, the write
// cursor) is atomic, and the position query takes the channel's lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "CSharedMem.h"
#include "CSoundMixer.h"
#include "CTimerTask.h"
#include "DirectSound.h"

namespace Vexilon {

class VxnDirectSound;
class VxnDirectSoundNotify;

class VxnDirectSoundBuffer : public CTimerTask {
 public:
  // Mixer channel option: 3D positioning (else the plain volume applies).
  static constexpr unsigned long kChannelOption3D = 1;
  // The span that a queued block covers: the mixer's user reference.
  struct PlayRequest {
    std::atomic<uint32_t> start{0};
    std::atomic<uint32_t> length{0};
  };

  // A new buffer from the description, or a duplicate sharing the source's
  // memory, format and (when no description is given) description.
  VxnDirectSoundBuffer(VxnDirectSound& owner, IDirectSoundBuffer* adaptor, unsigned long channel,
                       const _DSBUFFERDESC* description, const VxnDirectSoundBuffer* source);
  ~VxnDirectSoundBuffer() override;

  // Re-plans the notifications when a span has completed since the last run.
  void DoTask() override;

  // False when the sample memory of a new secondary buffer could not be had.
  bool HasMemory() const { return mPrimary || mData != nullptr; }
  bool IsPrimary() const { return mPrimary; }
  unsigned long Channel() const { return mChannel; }
  VxnDirectSound& Owner() const { return mOwner; }
  IDirectSoundBuffer* Interface() const { return mInterface; }
  const WAVEFORMATEX* GetFormat() const { return &mFormat; }

  HRESULT QueryInterface(const IID& interfaceId, void** object);
  HRESULT GetCaps(_DSBCAPS* caps) const;
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) const;
  HRESULT GetVolume(LONG* volume) const;
  HRESULT GetStatus(DWORD* status) const;
  HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* size1, void** region2, DWORD* size2, DWORD flags);
  HRESULT Unlock(void* region1, DWORD size1, void* region2, DWORD size2);
  HRESULT Play(DWORD flags);
  HRESULT Stop();
  HRESULT SetCurrentPosition(DWORD position);
  HRESULT SetFormat(const WAVEFORMATEX* format);
  HRESULT SetVolume(LONG volume);
  HRESULT SetFrequency(DWORD frequency);

  // Attaches the notifier (its adaptor gains the buffer's reference) and
  // releases the previous one; null only detaches.
  void SetNotifier(IDirectSoundNotify* adaptor, VxnDirectSoundNotify* notifier);
  // Called by a notifier that is destroyed while attached.
  void ForgetNotifier(const VxnDirectSoundNotify* notifier);

  // The mixer's completion callback: queues the next span.
  static void SMCompletion(long channel, void* request, unsigned long buffer);

 private:
  // The play position while playing (under the channel's lock), else the
  // play cursor.
  DWORD CurrentPlayPosition();
  // The offset rounded down to a frame: spans start and end on whole
  // frames, whatever cursors the caller set.
  uint32_t WholeFrames(uint32_t offset) const;
  // Queues the span on the channel; false when the mixer refused it.
  bool QueueSpan(uint32_t start, uint32_t length);
  void CompleteSpan();
  // Null only while the owner rebuilds its mixer.
  CSoundMixer* Mixer() const;

  VxnDirectSound& mOwner;
  IDirectSoundBuffer* mInterface;
  IDirectSoundNotify* mNotifierInterface = nullptr;
  VxnDirectSoundNotify* mNotifier = nullptr;
  unsigned long mChannel;
  _DSBUFFERDESC mDescription{};
  bool mPrimary;
  bool mCommitted = false;
  std::atomic<bool> mPlaying{false};
  std::atomic<bool> mLooping{false};
  std::atomic<bool> mPartDone{false};
  CSharedMem mMemory;
  uint8_t* mData = nullptr;
  uint32_t mSize = 0;
  PlayRequest mRequest;
  QueuedSound mRecord{};
  WAVEFORMATEX mFormat{};
  uint32_t mPlayCursor = 0;
  std::atomic<uint32_t> mWriteCursor{0};
};

// What a buffer adaptor is: the game's buffer objects are checked against
// it before they are used as the source of a duplicate.
class BufferAdaptor {
 public:
  virtual ~BufferAdaptor() = default;
  virtual VxnDirectSoundBuffer& Worker() const = 0;
};

// The buffer methods, forwarded to the worker.
template <class Interface>
class BufferForwarder : public Interface, public BufferAdaptor {
 public:
  HRESULT QueryInterface(const IID& interfaceId, void** object) override {
    return this->Worker().QueryInterface(interfaceId, object);
  }
  HRESULT GetCaps(_DSBCAPS* caps) override { return Worker().GetCaps(caps); }
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override { return Worker().GetCurrentPosition(play, write); }
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override {
    return Worker().GetFormat(format, size, written);
  }
  HRESULT GetVolume(LONG* volume) override { return Worker().GetVolume(volume); }
  HRESULT GetPan(LONG*) override { return DS_OK; }
  HRESULT GetFrequency(DWORD*) override { return DS_OK; }
  HRESULT GetStatus(DWORD* status) override { return Worker().GetStatus(status); }
  HRESULT Initialize(IDirectSound*, const _DSBUFFERDESC*) override { return DS_OK; }
  HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* size1, void** region2, DWORD* size2,
               DWORD flags) override {
    return Worker().Lock(offset, bytes, region1, size1, region2, size2, flags);
  }
  HRESULT Play(DWORD, DWORD, DWORD flags) override { return Worker().Play(flags); }
  HRESULT SetCurrentPosition(DWORD position) override { return Worker().SetCurrentPosition(position); }
  HRESULT SetFormat(const WAVEFORMATEX* format) override { return Worker().SetFormat(format); }
  HRESULT SetVolume(LONG volume) override { return Worker().SetVolume(volume); }
  HRESULT SetPan(LONG) override { return DS_OK; }
  HRESULT SetFrequency(DWORD frequency) override { return Worker().SetFrequency(frequency); }
  HRESULT Stop() override { return Worker().Stop(); }
  HRESULT Unlock(void* region1, DWORD size1, void* region2, DWORD size2) override {
    return Worker().Unlock(region1, size1, region2, size2);
  }
  HRESULT Restore() override { return DS_OK; }
};

// The buffer itself: owns its worker.
class ImpDirectSoundBuffer : public BufferForwarder<IDirectSoundBuffer> {
 public:
  ImpDirectSoundBuffer(VxnDirectSound& owner, unsigned long channel, const _DSBUFFERDESC* description,
                       const VxnDirectSoundBuffer* source)
      : mWorker(owner, this, channel, description, source) {}
  VxnDirectSoundBuffer& Worker() const override { return mWorker; }

 private:
  mutable VxnDirectSoundBuffer mWorker;
};

// The IDirectSoundBuffer8 view of a buffer: keeps the buffer alive.
class ImpDirectSoundBuffer8 : public BufferForwarder<IDirectSoundBuffer8> {
 public:
  explicit ImpDirectSoundBuffer8(VxnDirectSoundBuffer& buffer) : mBuffer(buffer) { mBuffer.Interface()->AddRef(); }
  ~ImpDirectSoundBuffer8() override { mBuffer.Interface()->Release(); }
  VxnDirectSoundBuffer& Worker() const override { return mBuffer; }

  // The view reports success and copies nothing.
  HRESULT GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return DS_OK; }
  HRESULT SetFX(DWORD, void*, DWORD*) override { return kResultNotImplemented; }
  HRESULT AcquireResources(DWORD, DWORD, DWORD*) override { return kResultNotImplemented; }
  HRESULT GetObjectInPath(const GUID&, DWORD, const GUID&, void**) override { return kResultNotImplemented; }

 private:
  VxnDirectSoundBuffer& mBuffer;
};

}  // namespace Vexilon
