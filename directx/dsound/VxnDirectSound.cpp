/*
 * Creates sound buffers on one software mixer and keeps a table of the live ones. A request is
 * checked first, then given the first empty slot, whose number is also the buffer's mixer channel,
 * and is entered in the table once its memory is known to exist. The mixer runs at the primary
 * format's rate, so SetFormat replaces it when that rate changes, while the table and its buffers
 * stay. The mixer is therefore to be fetched through GetMixer for each use, and may be null after
 * a failed build.
 */
#include "VxnDirectSound.h"

#include <algorithm>

#include "VxnDirectSoundBuffer.h"
#include "WinRegistry.h"

namespace Vexilon {

namespace {

constexpr DWORD kCapsFlags = 0xF4F;  // primary and secondary mono, stereo, 8-bit, 16-bit; certified
constexpr DWORD kMaxSecondaryRate = 44100;
constexpr DWORD kHardwareMemoryBytes = 0x800000;
// Inclusive: exactly 2^31 bytes still passes the check below.
constexpr DWORD kMaximumBufferBytes = 0x80000000;

}  // namespace

// The mixer plays 8-bit and 16-bit PCM in mono or stereo; a span of any
// other format would end as soon as it was queued, and a looping buffer
// would then queue and end spans without pause.
HRESULT CheckWaveFormat(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels == 0 || format.nChannels > 2) {
    return kResultInvalidArgument;
  }
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return kResultInvalidArgument;
  // One frame in bytes: 16-bit stereo gives 2 * 16 / 8 = 4, 8-bit mono gives 1. Channels and bits
  // are already limited here, so 1, 2 and 4 are the possible results.
  if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return kResultInvalidArgument;
  if (format.nAvgBytesPerSec == 0) return kResultInvalidArgument;
  return IsPlayableRate(format.nSamplesPerSec) ? DS_OK : kResultInvalidArgument;
}

bool IsPlayableRate(DWORD rate) { return rate >= kMinimumRate && rate <= kMaximumRate; }

HRESULT CheckBufferDescription(const _DSBUFFERDESC& description) {
  if (description.dwFlags & DSBCAPS_PRIMARYBUFFER) return DS_OK;
  if (description.lpwfxFormat == nullptr) return kResultNullPointer;
  if (description.dwBufferBytes == 0 || description.dwBufferBytes > kMaximumBufferBytes) return kResultInvalidArgument;
  // Has to come before the remainder below: a format that passes has a block alignment of at least
  // 1, which rules out a division by zero.
  const HRESULT format = CheckWaveFormat(*description.lpwfxFormat);
  if (format != DS_OK) return format;
  // Whole frames only: a buffer shorter than one frame could not play at all.
  return description.dwBufferBytes % description.lpwfxFormat->nBlockAlign == 0 ? DS_OK : kResultInvalidArgument;
}

VxnDirectSound::VxnDirectSound() {
  // InitialiseMixer reads the rate from the primary format, so it is set first.
  mPrimaryFormat.nSamplesPerSec = kInitialSampleRate;
  InitialiseMixer();
}

VxnDirectSound::~VxnDirectSound() {
  // The layer's own primary buffer goes with the object that made it.
  if (mOwnPrimary != nullptr) mOwnPrimary->Release();
  if (mMixer) mMixer->TerminateChannels();
}

OSStatus VxnDirectSound::InitialiseMixer() {
  bool lazy = true;
  Wyndle::GetRegistryFlag(HKEY_CURRENT_USER, kConfigKey, kConfigLazyChannels, lazy);
  // On failure mMixer stays null, since both callers arrive with it empty, and the primary buffer
  // is not attempted.
  try {
    mMixer = std::make_unique<CSoundMixer>(kBufferSlots, mPrimaryFormat.nSamplesPerSec, false, 0, lazy);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  const OSStatus status = mMixer->InitialiseChannels();
  // True for the first mixer; a rebuild after a rate change finds the primary buffer already there
  // and keeps it. The buffer goes through CreateSoundBuffer like any other and so uses up one of
  // the 2,000 slots.
  if (mOwnPrimary == nullptr) {
    _DSBUFFERDESC primary{};
    primary.dwSize = sizeof primary;
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
    CreateSoundBuffer(&primary, nullptr, &mOwnPrimary);
  }
  return status;
}

unsigned long VxnDirectSound::FirstFreeSlot() const {
  return static_cast<unsigned long>(std::find(mBuffers.begin(), mBuffers.end(), nullptr) - mBuffers.begin());
}

unsigned long VxnDirectSound::FreeSlotCount() const {
  return static_cast<unsigned long>(std::count(mBuffers.begin(), mBuffers.end(), nullptr));
}

// Compares addresses without following them, so it can be used on a buffer that is being
// destroyed. A pointer that is not in the table changes nothing.
void VxnDirectSound::ForgetBuffer(const IDirectSoundBuffer* buffer) {
  const auto slot = std::find(mBuffers.begin(), mBuffers.end(), buffer);
  if (slot != mBuffers.end()) *slot = nullptr;
}

HRESULT VxnDirectSound::CreateSoundBuffer(const _DSBUFFERDESC* description, IDirectSoundBuffer* source,
                                          IDirectSoundBuffer** out) {
  if (out == nullptr || (description == nullptr && source == nullptr)) return kResultNullPointer;
  const VxnDirectSoundBuffer* sourceWorker = nullptr;
  if (source != nullptr) {
    const auto* adaptor = dynamic_cast<const BufferAdaptor*>(source);
    if (adaptor == nullptr) return kResultInvalidArgument;
    sourceWorker = &adaptor->Worker();
  }
  if (description != nullptr && sourceWorker == nullptr) {
    const HRESULT checked = CheckBufferDescription(*description);
    if (checked != DS_OK) return checked;
  }
  const unsigned long slot = FirstFreeSlot();
  if (slot == kBufferSlots) return kResultOutOfMemory;
  auto* buffer = new (std::nothrow) ImpDirectSoundBuffer(*this, slot, description, sourceWorker);
  if (buffer == nullptr) return kResultOutOfMemory;
  // The buffer is not in the table yet, so deleting it leaves no stale entry and the slot stays
  // free.
  if (!buffer->Worker().HasMemory()) {
    delete buffer;
    return kResultOutOfMemory;
  }
  // The table holds a bare pointer and counts no reference for it; ForgetBuffer has to clear the
  // slot before the buffer's memory goes.
  mBuffers[slot] = buffer;
  buffer->AddRef();
  *out = buffer;
  return DS_OK;
}

HRESULT VxnDirectSound::GetCaps(_DSCAPS* caps) const {
  if (caps == nullptr) return kResultNullPointer;
  if (caps->dwSize != sizeof(_DSCAPS)) return kResultInvalidArgument;
  const DWORD reserved2 = caps->dwReserved2;
  const DWORD free = FreeSlotCount();
  *caps = _DSCAPS{sizeof(_DSCAPS), kCapsFlags, 0, kMaxSecondaryRate, 1,
                  kBufferSlots, kBufferSlots, kBufferSlots, free, free, free,
                  kBufferSlots, kBufferSlots, kBufferSlots, free, free, free,
                  kHardwareMemoryBytes, kHardwareMemoryBytes, kHardwareMemoryBytes, kHardwareMemoryBytes, 0, 0,
                  reserved2};
  return DS_OK;
}

HRESULT VxnDirectSound::SetFormat(const WAVEFORMATEX& format) {
  // Compared before the assignment below overwrites the old rate. Going from 22050 to 44100 Hz
  // rebuilds the mixer; going from 8 to 16 bits at one rate just records the format.
  const bool newRate = format.nSamplesPerSec != mPrimaryFormat.nSamplesPerSec;
  mPrimaryFormat = format;
  if (!newRate) return DS_OK;
  if (mMixer) mMixer->TerminateChannels();
  // Dropped before the new one is built, so two full sets of channels never exist together, and a
  // failed build leaves null instead of a mixer at the old rate.
  mMixer.reset();
  return InitialiseMixer() == 0 ? DS_OK : kResultFailure;
}

HRESULT ImpDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** duplicate) {
  if (source == nullptr) return kResultNullPointer;
  return mWorker->CreateSoundBuffer(nullptr, source, duplicate);
}

HRESULT ImpDirectSound::GetSpeakerConfig(DWORD* config) {
  if (config == nullptr) return kResultNullPointer;
  *config = DSSPEAKER_STEREO;
  return DS_OK;
}

}  // namespace Vexilon
