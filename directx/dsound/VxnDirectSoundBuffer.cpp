/*
 * Plays a circular block of samples on a mixer channel, one queued span at a time. Unlock moves
 * the write cursor, Play queues from the play cursor, and each completion works out the next span
 * from where the last one ended, until nothing is left or Stop clears mPlaying. The same mRequest
 * and mRecord serve every span, so a span must leave the channel's queue before the next is added.
 * Completions reach the notifier indirectly: the sound thread sets mPartDone, and a timer task
 * picks it up in DoTask. A primary buffer holds no samples, so it refuses Lock and its Play does
 * nothing.
 */
#include "VxnDirectSoundBuffer.h"

#include <algorithm>
#include <cstring>

#include "CSoundUtilities.h"
#include "CarbonEvents.h"
#include "VxnDirectSound.h"
#include "VxnDirectSound3D.h"
#include "VxnDirectSoundNotify.h"

namespace Vexilon {

namespace {

constexpr double kNotifierCheckSeconds = 0.1;
constexpr DWORD kPlayOverhead = 0;
constexpr DWORD kUnlockTransferRate = 0xFFFFFFFF;
constexpr SoundLoop kPlayOnce{1, 0, 0, 0, 0, 0};

// Stores a new object with the caller's reference.
HRESULT HandOut(Wyndle::IUnknown* object, void** out) {
  if (object == nullptr) return kResultOutOfMemory;
  object->AddRef();
  *out = object;
  return DS_OK;
}

}  // namespace

VxnDirectSoundBuffer::VxnDirectSoundBuffer(VxnDirectSound& owner, IDirectSoundBuffer* adaptor, unsigned long channel,
                                           const _DSBUFFERDESC* description, const VxnDirectSoundBuffer* source)
    : mOwner(owner),
      mInterface(adaptor),
      mChannel(channel),
      mDescription(description != nullptr ? *description : source->mDescription),
      mPrimary((mDescription.dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
  // A duplicate takes over the source's format and memory but has its own channel and starts with
  // both cursors at 0. Description and source must not both be null, and a new secondary buffer
  // needs lpwfxFormat to point to a format.
  if (source != nullptr) {
    mFormat = source->mFormat;
    mMemory = source->mMemory;
  } else if (!mPrimary) {
    mMemory.Allocate(mDescription.dwBufferBytes);
    // mDescription keeps just the caller's pointer to the format, so the contents are copied here
    // and later code reads mFormat instead.
    std::memcpy(&mFormat, mDescription.lpwfxFormat, sizeof mFormat);
  }
  mData = static_cast<uint8_t*>(mMemory.GetBufferData());
  // Without memory the size is 0, which makes Lock, Unlock and SetCurrentPosition refuse every
  // offset.
  mSize = mData != nullptr ? static_cast<uint32_t>(mMemory.GetBufferSize()) : 0;
  if (CSoundMixer* mixer = Mixer()) {
    mixer->SetChannelOptions(mChannel, (mDescription.dwFlags & DSBCAPS_CTRL3D) ? kChannelOption3D : 0, false);
    mixer->SetChannelFrequency(mChannel, 0, false);
  }
}

VxnDirectSoundBuffer::~VxnDirectSoundBuffer() {
  // Stopping comes first: if the buffer is playing, the notifier is still attached to signal its
  // stop positions, and the channel is flushed while the object that completions call still
  // exists.
  Stop();
  SetNotifier(nullptr, nullptr);
  mOwner.ForgetBuffer(mInterface);
  RemoveTimer();
}

CSoundMixer* VxnDirectSoundBuffer::Mixer() const { return mOwner.GetMixer(); }

void VxnDirectSoundBuffer::DoTask() {
  // The exchange reads and clears the flag in one step, so a completion that arrives just
  // afterwards is kept for the next run instead of being lost.
  if (mPartDone.exchange(false) && mNotifier != nullptr) mNotifier->BufferWrapped();
}

HRESULT VxnDirectSoundBuffer::QueryInterface(const IID& interfaceId, void** object) {
  if (object == nullptr) return kResultNullPointer;
  *object = nullptr;
  if (mPrimary) {
    if (interfaceId == IID_IDirectSound3DListener) return HandOut(new (std::nothrow) ImpDirectSound3DListener(mOwner), object);
    return kResultNotImplemented;
  }
  if (interfaceId == IID_IDirectSound3DBuffer) {
    return HandOut(new (std::nothrow) ImpDirectSound3DBuffer(mOwner, mChannel), object);
  }
  if (interfaceId == IID_IDirectSoundBuffer8) return HandOut(new (std::nothrow) ImpDirectSoundBuffer8(*this), object);
  if (interfaceId == IID_IDirectSoundNotify) {
    auto* notify = new (std::nothrow) ImpDirectSoundNotify;
    const HRESULT result = HandOut(notify, object);
    // The notifier now has two references, the caller's and the buffer's, so it stays attached
    // after the caller releases it. Each query makes a new notifier, which replaces the one
    // before.
    if (result == DS_OK) SetNotifier(notify, &notify->Worker());
    return result;
  }
  return kResultNotImplemented;
}

void VxnDirectSoundBuffer::SetNotifier(IDirectSoundNotify* adaptor, VxnDirectSoundNotify* notifier) {
  // The new reference is taken before the old one is released, so attaching the same notifier
  // again cannot destroy it in between.
  if (adaptor != nullptr) adaptor->AddRef();
  IDirectSoundNotify* previous = mNotifierInterface;
  // Once detached, the old notifier does not call ForgetNotifier if the release below destroys it.
  if (mNotifier != nullptr) mNotifier->AttachTo(nullptr);
  mNotifierInterface = adaptor;
  mNotifier = notifier;
  if (mNotifier != nullptr) mNotifier->AttachTo(this);
  if (previous != nullptr) previous->Release();
}

void VxnDirectSoundBuffer::ForgetNotifier(const VxnDirectSoundNotify* notifier) {
  // A notifier that has already been replaced must not clear its successor. No Release follows
  // here, because the caller is already being destroyed.
  if (notifier != mNotifier) return;
  mNotifier = nullptr;
  mNotifierInterface = nullptr;
}

HRESULT VxnDirectSoundBuffer::GetCaps(_DSBCAPS* caps) const {
  if (caps == nullptr) return kResultNullPointer;
  if (caps->dwSize != sizeof(_DSBCAPS)) return kResultInvalidArgument;
  caps->dwFlags = mDescription.dwFlags;
  caps->dwBufferBytes = mDescription.dwBufferBytes;
  caps->dwUnlockTransferRate = kUnlockTransferRate;
  caps->dwPlayCpuOverhead = kPlayOverhead;
  return DS_OK;
}

DWORD VxnDirectSoundBuffer::CurrentPlayPosition() {
  CSoundMixer* mixer = Mixer();
  if (!mPlaying || mixer == nullptr) return mPlayCursor;
  // CompleteSpan replaces mRequest under this same lock, so holding it keeps the start and the
  // channel's position on one span. In an 8000-byte buffer with a span from 6000, 1500 bytes
  // played give 7500, and 2000 give 8000 % 8000 = 0.
  mixer->LockChannel(mChannel);
  DWORD position = 0;
  if (mixer->GetCurrentWaveOnChannel(mChannel) != nullptr) {
    position = (mRequest.start + static_cast<uint32_t>(mixer->GetChannelPlayPosition(mChannel, false))) % mSize;
  }
  mixer->UnlockChannel(mChannel);
  return position;
}

HRESULT VxnDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  if (play != nullptr) *play = CurrentPlayPosition();
  if (write != nullptr) *write = mWriteCursor;
  return DS_OK;
}

HRESULT VxnDirectSoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) const {
  // A size smaller than the structure gets a truncated copy; a null format copies nothing and
  // reports 0 bytes written.
  const DWORD copied = format != nullptr ? std::min<DWORD>(size, sizeof mFormat) : 0;
  if (copied != 0) std::memcpy(format, &mFormat, copied);
  if (written != nullptr) *written = copied;
  return DS_OK;
}

HRESULT VxnDirectSoundBuffer::GetVolume(LONG* volume) const {
  if (volume == nullptr) return kResultNullPointer;
  const CSoundMixer* mixer = Mixer();
  *volume = mPrimary || mixer == nullptr
                ? DSBVOLUME_MAX
                : static_cast<LONG>(CSoundUtilities::ConvertVolumeSMToDS(mixer->GetChannelVolume(mChannel)));
  return DS_OK;
}

HRESULT VxnDirectSoundBuffer::GetStatus(DWORD* status) const {
  if (status == nullptr) return kResultNullPointer;
  *status = 0;
  if (mPrimary) return kResultNotImplemented;
  if (mPlaying) *status = DSBSTATUS_PLAYING | (mLooping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

// Offsets and lengths beyond the memory are refused: they would make the
// mixer read past it.
HRESULT VxnDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** region1, DWORD* size1, void** region2,
                                   DWORD* size2, DWORD flags) {
  if (mPrimary) return kResultNotImplemented;
  if (region1 == nullptr || size1 == nullptr) return kResultNullPointer;
  const uint32_t start = (flags & DSBLOCK_FROMWRITECURSOR) ? mWriteCursor.load() : offset;
  if (start >= mSize) return kResultInvalidArgument;
  const uint32_t tail = mSize - start;
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = tail;
  if (bytes > mSize) return kResultInvalidArgument;
  *region1 = mData + start;
  // A range that passes the end is split in two. With 8000 bytes, start 6000 and length 3000, the
  // first region has 2000 bytes and the second has 1000 at the start of the memory. A caller that
  // passes no region2 gets just the first part.
  const bool wraps = bytes > tail;
  *size1 = wraps ? tail : bytes;
  if (region2 != nullptr) *region2 = wraps ? mData : nullptr;
  if (size2 != nullptr) *size2 = wraps ? bytes - tail : 0;
  return DS_OK;
}

HRESULT VxnDirectSoundBuffer::Unlock(void* region1, DWORD size1, void*, DWORD size2) {
  if (mPrimary) return kResultNotImplemented;
  const auto* first = static_cast<const uint8_t*>(region1);
  if (first < mData || first >= mData + mSize) return kResultInvalidArgument;
  // The cursor is recovered from the pointer that Lock gave out. For regions of 2000 bytes at 6000
  // and 1000 at the start of an 8000-byte buffer, 6000 + 2000 reaches the end and becomes 0, then
  // the second size moves the cursor to 1000.
  const auto offset = static_cast<uint32_t>(first - mData);
  if (size1 > mSize - offset || size2 > offset) return kResultInvalidArgument;
  uint32_t write = offset + size1;
  if (write == mSize) write = 0;
  if (size2 != 0) write += size2;
  if (write >= mSize) return kResultInvalidArgument;
  // Release: the samples written before the cursor moved are seen by the
  // sound thread that reads the cursor (acquire) to queue them; no full
  // fence on every refill.
  mWriteCursor.store(write, std::memory_order_release);
  return DS_OK;
}

uint32_t VxnDirectSoundBuffer::WholeFrames(uint32_t offset) const {
  // With 4-byte frames, 1003 becomes 1000. nBlockAlign must not be 0.
  return offset - offset % mFormat.nBlockAlign;
}

bool VxnDirectSoundBuffer::QueueSpan(uint32_t start, uint32_t length) {
  CSoundMixer* mixer = Mixer();
  if (mixer == nullptr) return false;
  // The span is recorded before the block is queued, because the completion may run at once and
  // reads it to find where to go on.
  mRequest.start = start;
  mRequest.length = length;
  // Each block plays once, even in a looping buffer: CompleteSpan does the looping by queueing
  // again. The object's address travels as the last argument, and SMCompletion turns it back into
  // a pointer.
  return mixer->AddWaveToChannel(mChannel, mData + start, length, mFormat.nChannels, mFormat.wBitsPerSample,
                                 mFormat.nSamplesPerSec, &mRequest, kPlayOnce, nullptr, &mRecord,
                                 kSMNotificationOnCompletion, &SMCompletion,
                                 reinterpret_cast<unsigned long>(this)) == 0;
}

HRESULT VxnDirectSoundBuffer::Play(DWORD flags) {
  if (mPrimary) return DS_OK;
  // On a buffer that is already playing this is the whole effect: the new loop setting counts from
  // the next completion.
  mLooping = (flags & DSBPLAY_LOOPING) != 0;
  if (mPlaying) return DS_OK;
  CSoundMixer* mixer = Mixer();
  if (mixer == nullptr) return DS_OK;
  if (!mCommitted) {
    mixer->CommitChannel(mChannel);
    mCommitted = true;
  }
  const uint32_t start = WholeFrames(mPlayCursor);
  const uint32_t write = WholeFrames(mWriteCursor);
  // With 8000 bytes and the play cursor at 1000, a write cursor at 5000 gives 4000 bytes, while
  // one at 500 gives the 7000 up to the end. Equal cursors also play to the end, so a fresh
  // duplicate, with both at 0, plays its whole memory.
  const uint32_t length = start < write ? write - start : mSize - start;
  mPartDone = false;
  // Set before queueing, since a completion that found it false would not queue a following span.
  // A refused span takes it back, and the caller still gets DS_OK.
  mPlaying = true;
  if (!QueueSpan(start, length)) {
    mPlaying = false;
    return DS_OK;
  }
  if (mNotifier != nullptr) {
    if (!IsInstalled()) InstallTimer(kNotifierCheckSeconds, kNotifierCheckSeconds, GetCurrentEventLoop());
    // Offset 0 is signalled here because the cursor may have moved on by the time the notifier
    // plans, and offset 0 would then count as far ahead.
    if (start == 0) mNotifier->DoNotificationAtOffset0();
    mNotifier->Play();
  }
  return DS_OK;
}

void VxnDirectSoundBuffer::SMCompletion(long, void*, unsigned long buffer) {
  reinterpret_cast<VxnDirectSoundBuffer*>(buffer)->CompleteSpan();
}

// On the sound thread, under the channel's lock.
void VxnDirectSoundBuffer::CompleteSpan() {
  CSoundMixer* mixer = Mixer();
  if (mixer == nullptr) return;
  // mRecord is used again for the next span, so it has to leave the queue first. This also happens
  // when the buffer has been stopped.
  mixer->RemoveFromQueue(mChannel, &mRecord);
  if (!mPlaying) return;
  uint32_t end = mRequest.start + mRequest.length;
  if (end == mSize) {
    end = 0;
    mPartDone = true;
  }
  const uint32_t write = WholeFrames(mWriteCursor.load(std::memory_order_acquire));
  // Looping ignores the write cursor and runs to the end of the memory. Otherwise, with 8000 bytes
  // and a span ending at 3000, a write cursor at 5000 gives 2000 more; one at 1000 gives 5000 to
  // the end, and the next completion then plays 0 to 1000. When the end meets the write cursor the
  // length is 0 and playback ends.
  const uint32_t next = mLooping ? mSize - end : (end <= write ? write - end : mSize - end);
  mPartDone = false;
  if (next == 0 || !QueueSpan(end, next)) {
    mPlaying = false;
    return;
  }
  mPartDone = true;
}

HRESULT VxnDirectSoundBuffer::Stop() {
  RemoveTimer();
  if (mPrimary || !mPlaying) return DS_OK;
  // Read while mPlaying is still set and the block still queued; afterwards the query would return
  // the old mPlayCursor.
  const DWORD position = CurrentPlayPosition();
  if (mNotifier != nullptr) mNotifier->Stop();
  mLooping = false;
  mPartDone = false;
  // Cleared before the flush, so a completion that runs during it queues nothing new.
  mPlaying = false;
  if (CSoundMixer* mixer = Mixer()) mixer->FlushChannel(mChannel, true);
  mPlayCursor = position;
  return DS_OK;
}

HRESULT VxnDirectSoundBuffer::SetCurrentPosition(DWORD position) {
  if (mPrimary) return kResultNotImplemented;
  if (position >= mSize) return kResultInvalidArgument;
  if (!mPlaying) {
    mPlayCursor = position;
    return DS_OK;
  }
  // Saved because Stop clears mLooping. Moving a playing buffer is a full stop and restart, so an
  // attached notifier signals its stop positions too.
  const bool looping = mLooping;
  Stop();
  mPlayCursor = position;
  return Play(looping ? DSBPLAY_LOOPING : 0);
}

HRESULT VxnDirectSoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  if (!mPrimary) return DSERR_CONTROLUNAVAIL;
  if (format == nullptr) return kResultNullPointer;
  const HRESULT checked = CheckWaveFormat(*format);
  if (checked != DS_OK) return checked;
  // The format is stored before the owner is asked, so GetFormat reports it even if the owner
  // returns an error.
  std::memcpy(&mFormat, format, sizeof mFormat);
  return mOwner.SetFormat(mFormat);
}

HRESULT VxnDirectSoundBuffer::SetVolume(LONG volume) {
  CSoundMixer* mixer = Mixer();
  if (!mPrimary && mixer != nullptr) mixer->SetChannelVolume(mChannel, CSoundUtilities::ConvertVolumeDSToSM(volume), true);
  return DS_OK;
}

HRESULT VxnDirectSoundBuffer::SetFrequency(DWORD frequency) {
  // Zero passes without the rate check; the constructor gives the channel the same value.
  if (frequency != 0 && !IsPlayableRate(frequency)) return kResultInvalidArgument;
  CSoundMixer* mixer = Mixer();
  if (!mPrimary && mixer != nullptr) mixer->SetChannelFrequency(mChannel, frequency, true);
  return DS_OK;
}

}  // namespace Vexilon
