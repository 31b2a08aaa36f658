// The DirectSound object: one software mixer of 2,000 channels, one channel
// per sound buffer, and the table of live buffers by channel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "CSoundMixer.h"
#include "CTimerTask.h"
#include "DirectSound.h"

namespace Vexilon {

class VxnDirectSound : public CTimerTask {
 public:
  static constexpr unsigned long kBufferSlots = 2000;
  static constexpr uint32_t kInitialSampleRate = 22050;
  // Where "LazyChannelAlloc" is read (missing means true).
  static constexpr const char* kConfigKey = "Software\\Vexilon\\DirectSound\\Config";
  static constexpr const char* kConfigLazyChannels = "LazyChannelAlloc";

  VxnDirectSound();
  // Terminates the mixer's channels; the caller has released its buffers.
  ~VxnDirectSound() override;

  void DoTask() override {}

  // `description` for a new buffer, `source` for a duplicate (its
  // description when none is given).
  HRESULT CreateSoundBuffer(const _DSBUFFERDESC* description, IDirectSoundBuffer* source, IDirectSoundBuffer** out);
  HRESULT GetCaps(_DSCAPS* caps) const;
  // Records the primary format; a new rate rebuilds the mixer.
  HRESULT SetFormat(const WAVEFORMATEX& format);

  CSoundMixer* GetMixer() const { return mMixer.get(); }
  // Clears the slot that holds the buffer.
  void ForgetBuffer(const IDirectSoundBuffer* buffer);
  unsigned long FreeSlotCount() const;

 private:
  OSStatus InitialiseMixer();
  // kBufferSlots when all are taken.
  unsigned long FirstFreeSlot() const;

  std::unique_ptr<CSoundMixer> mMixer;
  WAVEFORMATEX mPrimaryFormat{};
  std::array<IDirectSoundBuffer*, kBufferSlots> mBuffers{};
  // The layer's own primary buffer, made with the first mixer.
  IDirectSoundBuffer* mOwnPrimary = nullptr;
};

// A description the layer can build a buffer from: 0, or the code for the
// first fault (a secondary buffer needs a playable format and whole frames
// of 1 to 2^31 bytes). Checked before anything is allocated.
HRESULT CheckBufferDescription(const _DSBUFFERDESC& description);
// A format the mixer can play: 8-bit or 16-bit PCM, mono or stereo, its
// block alignment one frame, its byte rate nonzero, its sample rate
// playable.
HRESULT CheckWaveFormat(const WAVEFORMATEX& format);
// DirectSound's lowest rate, 100 Hz, up to the highest the sound channels
// take: they hold rates as 16.16 fixed-point numbers, and a rate of 65,536
// Hz or more would reach them as 0, a sound that ends as soon as it starts.
inline constexpr DWORD kMinimumRate = 100;
inline constexpr DWORD kMaximumRate = 65535;
bool IsPlayableRate(DWORD rate);

class ImpDirectSound : public IDirectSound {
 public:
  ImpDirectSound() : mWorker(std::make_unique<VxnDirectSound>()) {}

  HRESULT QueryInterface(const IID&, void**) override { return kResultNotImplemented; }
  HRESULT CreateSoundBuffer(const _DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                            Wyndle::IUnknown*) override {
    return mWorker->CreateSoundBuffer(description, nullptr, buffer);
  }
  HRESULT GetCaps(_DSCAPS* caps) override { return mWorker->GetCaps(caps); }
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** duplicate) override;
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
  HRESULT Compact() override { return DS_OK; }
  HRESULT GetSpeakerConfig(DWORD* config) override;
  HRESULT SetSpeakerConfig(DWORD) override { return kResultNotImplemented; }
  HRESULT Initialize(const GUID*) override { return DS_OK; }

  VxnDirectSound& Worker() { return *mWorker; }

 private:
  std::unique_ptr<VxnDirectSound> mWorker;
};

}  // namespace Vexilon
