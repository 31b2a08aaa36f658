/*
 * Plays queued sounds through Sound Manager channels, one queue to a channel. AddWaveToChannel
 * appends a sound and starts it if the channel is idle. PlayQueuedSound sends one part or stream
 * block followed by a callBackCmd; when that reaches SoundCallback, CompletePart plays the next
 * part or the next sound, or marks the channel stopped. Finished sounds stay linked until
 * UpdateChannelQueue, RemoveFromQueue or FlushChannel unlinks and discards them. The channel's
 * lock guards its queue on both threads. InitialiseChannels has to succeed before a channel number
 * is used, and streams are refilled only when UpdateChannelQueue runs.
 */
#include "CSoundMixer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <new>

#include "ProgramRunner.h"

namespace {

constexpr int32_t kChannelInit = initStereo | initNoInterp;
// The data of a streamed sound must hold this many blocks: with a data size of 4096 the ring takes
// 65536 bytes.
constexpr uint32_t kRingBlocks = 16;

// The parameters are in another order than the fields of SndCommand: param2 comes first because
// most commands here that carry anything carry a pointer.
SndCommand Command(uint16_t word, intptr_t param2 = 0, int16_t param1 = 0) { return {word, param1, param2}; }

// 16-bit stereo gives 16 / 8 * 2 = 4. Fewer than 8 bits or no channels gives 0, which callers have
// to test before they divide by it.
uint32_t FrameBytes(const QueuedSound& sound) { return sound.bitsPerSample / 8 * sound.channels; }

// The folder that holds the running program.
std::filesystem::path ApplicationFolder() {
  return std::filesystem::path(processhost::CurrentProgramPath()).parent_path();
}

}  // namespace

// The list is built on first use, so a mixer constructed during static initialisation still finds
// it ready.
std::vector<CSoundMixer*>& CSoundMixer::Mixers() {
  static std::vector<CSoundMixer*> mixers;
  return mixers;
}

CSoundMixer::CSoundMixer(unsigned long channelCount, unsigned long sampleRate, bool swapYZ,
                         unsigned long scratchSize, bool lazyChannels)
    : mChannelCount(channelCount),
      mSampleRate(sampleRate),
      mSwapYZ(swapYZ),
      mLazyChannels(lazyChannels),
      mScratchSize(scratchSize),
      mCompletionProc(NewSndCallBackUPP(SoundCallback)) {
  mListener = {331.36f, 0.0f, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}};
  mPendingListener = mListener;
  // Identity already fits the default listener: front +Z and top +Y give right = top x front = +X,
  // and the position is the origin.
  CMathUtilities::Q3Matrix4x4_SetIdentity(&mWorldToListener);
  mDumpFolder = ApplicationFolder() / kSoundMixerDump;
  std::error_code error;
  // The folder is looked for once, here, so dumping is settled for the mixer's lifetime. The
  // error_code overload makes a missing folder plain false instead of an exception.
  mDumpEnabled = std::filesystem::is_directory(mDumpFolder, error);
  if (mScratchSize != 0) {
    mScratch.reset(new (std::nothrow) uint8_t[mScratchSize]);
    // A failed allocation is not an error: the size drops to 0, so a nonzero size means that the
    // buffer exists.
    if (!mScratch) mScratchSize = 0;
  }
  RegisterMixer(this);
}

CSoundMixer::~CSoundMixer() {
  // Leaving the list comes first, so that pause-all and resume-all no longer reach a mixer whose
  // channels are going away. The completion procedure goes last, because the sound channels refer
  // to it until they are disposed of.
  std::erase(Mixers(), this);
  TerminateChannels();
  DisposeSndCallBackUPP(mCompletionProc);
}

void CSoundMixer::RegisterMixer(CSoundMixer* mixer) { Mixers().push_back(mixer); }

// The channel pointer is null on entry, which asks the Sound Manager to allocate the channel
// itself. The completion procedure given here is what each callBackCmd on it will call.
OSErr CSoundMixer::NewSoundChannel(Channel& channel) {
  return SndNewChannel(&channel.soundChannel, sampledSynth, kChannelInit, mCompletionProc);
}

// Drops any earlier channels and builds the full set again. It is all or nothing: after an error
// there are no channels and GetNumChannels returns 0.
OSStatus CSoundMixer::InitialiseChannels() {
  TerminateChannels();
  mChannels.reset(new (std::nothrow) Channel[mChannelCount]);
  mPauseMarks.reset(new (std::nothrow) uint32_t[mChannelCount]());
  mSavedPauseMarks.reset(new (std::nothrow) uint32_t[mChannelCount]());
  if (!mChannels || !mPauseMarks || !mSavedPauseMarks) {
    TerminateChannels();
    return memFullErr;
  }
  mPauseOutstanding = false;
  for (unsigned long index = 0; index < mChannelCount; ++index) {
    Channel& channel = mChannels[index];
    // Frequency 0 stands for the sound's own rate, and the zero distances make UpdateChannel3D
    // treat the sound as being at the listener, so a fresh channel plays at its plain volume on
    // both sides.
    channel.current = {3, 1.0f, {0, 0, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 0}, 360.0f, 360.0f, {0, 0, -1},
                       0.0f, 0.0f, 1.0f, 1.0f};
    channel.pending = channel.current;
    // With lazy channels the sound channel stays null until AddWaveToChannel queues the first
    // sound on it.
    if (mLazyChannels) continue;
    if (const OSErr error = NewSoundChannel(channel)) {
      TerminateChannels();
      return error;
    }
  }
  return noErr;
}

void CSoundMixer::TerminateChannels() {
  if (!mChannels) return;
  // All channels are flushed before the first is disposed of: each is then stopped with an empty
  // queue, so a late completion finds nothing to continue. No notifications are made.
  for (unsigned long index = 0; index < mChannelCount; ++index) FlushChannel(index, false);
  // Disposal waits for a completion that is running; none of the locks is
  // held meanwhile, so that completion can finish.
  for (unsigned long index = 0; index < mChannelCount; ++index) {
    if (mChannels[index].soundChannel != nullptr) SndDisposeChannel(mChannels[index].soundChannel);
  }
  mChannels.reset();
  mLazilyCreated = 0;
}

unsigned long CSoundMixer::GetNumChannels() const { return mChannels ? mChannelCount : 0; }

// As with the other methods that take a channel number, the number is not checked: it must be
// below GetNumChannels().
void CSoundMixer::LockChannel(unsigned long channel) { mChannels[channel].lock.Lock(); }

void CSoundMixer::UnlockChannel(unsigned long channel) { mChannels[channel].lock.Unlock(); }

OSStatus CSoundMixer::AddWaveToChannel(unsigned long channel, void* data, unsigned long dataSize,
                                       unsigned long channels, unsigned long bitsPerSample, unsigned long sampleRate,
                                       void* userRef, const SoundLoop& loop, StreamingData* streaming,
                                       QueuedSound* record, SMNotification notification,
                                       SoundCompletionProc callback, unsigned long userValue) {
  // No data counts as success, but nothing is queued: a given record stays untouched and no
  // notification will follow.
  if (data == nullptr) return noErr;
  // Without a caller's record the mixer allocates one and Discard frees it later. On an error
  // return the streaming data has not been taken over and still belongs to the caller.
  const bool owned = record == nullptr;
  QueuedSound* sound = owned ? new (std::nothrow) QueuedSound : record;
  if (sound == nullptr) return memFullErr;
  Channel& target = mChannels[channel];
  StMutexLock lock(target.lock);
  if (mLazyChannels && target.soundChannel == nullptr) {
    if (const OSErr error = NewSoundChannel(target)) {
      if (owned) delete sound;
      return error;
    }
    ++mLazilyCreated;
    // Made while pause-all holds the mixer: held like the channels it paused.
    if (mPauseMarks[channel] != 0) {
      const SndCommand pause = Command(pauseCmd);
      SndDoImmediate(target.soundChannel, &pause);
    }
  }
  *sound = QueuedSound{};
  sound->soundID = mLastSoundID++;
  sound->state = kQueuedSoundQueued;
  sound->data = static_cast<uint8_t*>(data);
  sound->dataSize = static_cast<uint32_t>(dataSize);
  sound->channels = static_cast<uint32_t>(channels);
  sound->bitsPerSample = static_cast<uint32_t>(bitsPerSample);
  sound->sampleRate = static_cast<uint32_t>(sampleRate);
  sound->userRef = userRef;
  sound->loop = loop;
  sound->streaming = streaming;
  sound->notification = notification;
  sound->callback = callback;
  sound->userValue = userValue;
  sound->owned = owned;
  // The ring is filled before the sound can start, so PlayQueuedSound finds a block to play when
  // the fill procedure has data to give.
  if (streaming != nullptr) FillStream(*sound);

  if (target.tail != nullptr) {
    target.tail->qLink = sound;
  } else {
    target.head = sound;
  }
  target.tail = sound;

  // Only an idle channel is started here; on a busy one CompletePart reaches the sound in its
  // turn. Levels and rate that changed while the channel was idle were only marked stale, and they
  // are sent now, before the first part. They need force, because stopped is still set.
  if (target.stopped) {
    if (target.staleBits & 0x1) UpdateChannel3D(channel, true);
    if (target.staleBits & 0x2) UpdateChannelFrequency(channel, sound->sampleRate, target.current.frequency, true);
    target.idleSince = 0;
    target.stopped = 0;
    PlayQueuedSound(channel, sound);
  }
  return noErr;
}

void CSoundMixer::FillStream(QueuedSound& sound) {
  StreamingData& stream = *sound.streaming;
  // The difference is the number of blocks written but not yet played. With 20 written and 5
  // played it is 15, so block 20 goes into slot 20 % 16 = 4; at 16 the loop ends, before it could
  // overwrite slot 5, which is next to play or playing.
  while (stream.moreData && stream.blocksWritten - stream.blocksPlayed < kRingBlocks) {
    uint8_t* block = sound.data + (stream.blocksWritten % kRingBlocks) * sound.dataSize;
    const bool more = stream.fill(block, sound.dataSize, stream.userData);
    ++stream.blocksWritten;
    if (!more) stream.moreData = false;
  }
}

void CSoundMixer::PlayQueuedSound(unsigned long channel, QueuedSound* sound) {
  const uint32_t frameBytes = FrameBytes(*sound);
  const uint32_t dataFrames = frameBytes == 0 ? 0 : sound->dataSize / frameBytes;
  const uint8_t* bytes;
  uint32_t frames;
  if (StreamingData* stream = sound->streaming) {
    if (stream->blocksWritten <= stream->blocksPlayed) {
      // No command is sent, so no completion will come either: UpdateChannelQueue has to restart
      // the sound once a block has been filled.
      sound->state = kQueuedSoundWaitingForData;
      return;
    }
    bytes = sound->data + (stream->blocksPlayed % kRingBlocks) * sound->dataSize;
    frames = dataFrames;
  } else {
    SoundLoop& loop = sound->loop;
    // With loopCount 3 the parts are start to loopEnd, then loopStart to loopEnd twice. The count
    // drops to 2, 1 and 0 as each part starts, and CompletePart ends the sound when it finds 0. A
    // count of -1 is never lowered.
    uint32_t start = (loop.firstPass || loop.loopCount == -1) ? loop.start : loop.loopStart;
    uint32_t end = (loop.loopCount == -1 || loop.loopCount == 0) ? loop.end : loop.loopEnd;
    // A loop that reaches past the data plays to the data's end.
    if (end == 0 || end > dataFrames) end = dataFrames;
    // A start beyond the end becomes an empty part instead of a huge unsigned frame count.
    start = std::min(start, end);
    frames = end - start;
    bytes = sound->data + static_cast<size_t>(start) * frameBytes;
  }

  // The header lives in the queued sound because bufferCmd carries only its address, and a part
  // sent during a pause is read later.
  ExtSoundHeader& header = sound->header;
  header = ExtSoundHeader{};
  header.samplePtr = bytes;
  header.numChannels = sound->channels;
  // The rate is 16.16 fixed point: 44100 becomes 0xAC440000. Rates up to 65535 fit.
  header.sampleRate = sound->sampleRate << 16;
  header.encode = extSH;
  header.numFrames = frames;
  header.sampleSize = static_cast<uint16_t>(sound->bitsPerSample);

  sound->startTime = CurrentTimeInMS();
  sound->loop.firstPass = 0;
  if (sound->loop.loopCount > 0) --sound->loop.loopCount;
  if (mDumpEnabled) DumpPart(*sound, bytes, static_cast<size_t>(frames) * frameBytes);

  // SoundCallback finds its sound by this state, so it is set before the callBackCmd goes out.
  sound->state = kQueuedSoundPlaying;
  // A part with nothing to play (no frames, or a block the Sound Manager
  // refuses) would play the same way on every loop: the sound ends, through
  // a completion that comes at once, instead of holding the channel.
  if (!StartPart(channel, header)) sound->loop.loopCount = 0;
  // This one goes through the queue, so it is reached only after the part is done. It carries the
  // mixer and the channel number, from which SoundCallback finds its way back.
  const SndCommand tell = Command(callBackCmd, reinterpret_cast<intptr_t>(this), static_cast<int16_t>(channel));
  SndDoCommand(mChannels[channel].soundChannel, &tell, false);
}

bool CSoundMixer::StartPart(unsigned long channel, const ExtSoundHeader& header) {
  if (header.numFrames == 0) return false;
  SndChannelPtr soundChannel = mChannels[channel].soundChannel;
  const SndCommand play = Command(bufferCmd, reinterpret_cast<intptr_t>(&header));
  // While pause-all holds the channel, the part waits behind the pause and
  // starts with the resume; otherwise it starts now, past the queue.
  const OSErr error = mPauseMarks[channel] != 0 ? SndDoCommand(soundChannel, &play, false)
                                                : SndDoImmediate(soundChannel, &play);
  return error == noErr;
}

void CSoundMixer::DumpPart(const QueuedSound& sound, const uint8_t* bytes, size_t size) const {
  if (ignoreSilence && std::all_of(bytes, bytes + size, [](uint8_t byte) { return byte == 0; })) return;
  char name[64];
  // The file holds bare samples, so its name carries the format: 1500_2_16_44100 started at 1500
  // ms, stereo, 16 bits, 44100 Hz. Four 32-bit numbers need at most 44 characters with the
  // terminator.
  std::snprintf(name, sizeof name, "%lu_%lu_%lu_%lu", static_cast<unsigned long>(sound.startTime),
                static_cast<unsigned long>(sound.channels), static_cast<unsigned long>(sound.bitsPerSample),
                static_cast<unsigned long>(sound.sampleRate));
  std::ofstream file(mDumpFolder / name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void CSoundMixer::SoundCallback(SndChannel*, SndCommand* command) {
  auto* mixer = reinterpret_cast<CSoundMixer*>(command->param2);
  // param1 is signed, so it passes through uint16_t: channel 40000 would otherwise come back
  // negative.
  const auto channel = static_cast<unsigned long>(static_cast<uint16_t>(command->param1));
  Channel& target = mixer->mChannels[channel];
  StMutexLock lock(target.lock);
  // A flush after this completion was called has withdrawn it: the sounds
  // it was about are gone, and a sound playing now is a newer one.
  if (command->cmd != callBackCmd) return;
  QueuedSound* sound = FirstInState(target, kQueuedSoundPlaying);
  if (sound != nullptr) mixer->CompletePart(channel, sound);
}

// Runs under the channel's lock, which SoundCallback holds.
void CSoundMixer::CompletePart(unsigned long channel, QueuedSound* sound) {
  Channel& target = mChannels[channel];
  if (StreamingData* stream = sound->streaming) {
    ++stream->blocksPlayed;
    // A stream goes on while more data is promised or written blocks are unplayed. If the ring has
    // run dry, PlayQueuedSound parks it as waiting.
    if ((stream->moreData || stream->blocksPlayed != stream->blocksWritten) && !target.stopped) {
      PlayQueuedSound(channel, sound);
      return;
    }
  } else if (sound->loop.loopCount != 0 && !target.stopped) {
    PlayQueuedSound(channel, sound);
    return;
  }

  sound->state = kQueuedSoundFinished;
  sound->endTime = CurrentTimeInMS();
  // The next sound starts before the notification, so a slow callback leaves no gap. If there is
  // none, the channel is already marked stopped when the callback runs, and a sound it queues
  // starts at once.
  if (QueuedSound* next = FirstInState(target, kQueuedSoundQueued)) {
    PlayQueuedSound(channel, next);
  } else {
    target.stopped = 1;
    target.idleSince = CurrentTimeInMS();
  }
  // The notification may take the sound off the queue, and free it, and may
  // queue more: nothing here touches the sound after it.
  if (sound->notification == kSMNotificationOnCompletion && sound->callback != nullptr) {
    sound->callback(static_cast<long>(channel), sound->userRef, sound->userValue);
  }
}

// The states form a mask, so several can be looked for together. The caller must hold the
// channel's lock.
QueuedSound* CSoundMixer::FirstInState(const Channel& channel, uint32_t states) {
  for (QueuedSound* sound = channel.head; sound != nullptr; sound = sound->qLink) {
    if (sound->state & states) return sound;
  }
  return nullptr;
}

// Finds the predecessor by walking the queue, since the links run one way. A sound that is not on
// the queue changes nothing.
void CSoundMixer::Unlink(Channel& channel, QueuedSound* sound) {
  QueuedSound* previous = nullptr;
  for (QueuedSound* at = channel.head; at != nullptr; previous = at, at = at->qLink) {
    if (at != sound) continue;
    (previous != nullptr ? previous->qLink : channel.head) = at->qLink;
    if (channel.tail == at) channel.tail = previous;
    at->qLink = nullptr;
    return;
  }
}

// The sound must be unlinked first. The streaming data is deleted in either case, the record only
// if the mixer made it.
void CSoundMixer::Discard(QueuedSound* sound) {
  delete sound->streaming;
  sound->streaming = nullptr;
  if (sound->owned) delete sound;
}

void CSoundMixer::RemoveFromQueue(unsigned long channel, QueuedSound* record) {
  Channel& target = mChannels[channel];
  StMutexLock lock(target.lock);
  // Only a sound still on the queue is the mixer's to free: one already
  // taken off (and, when owned, freed) is left alone.
  for (QueuedSound* sound = target.head; sound != nullptr; sound = sound->qLink) {
    if (sound != record) continue;
    Unlink(target, sound);
    Discard(sound);
    return;
  }
}

void CSoundMixer::UpdateChannelQueue(unsigned long channel) {
  Channel& target = mChannels[channel];
  StMutexLock lock(target.lock);
  for (QueuedSound* sound = target.head; sound != nullptr; sound = sound->qLink) {
    if (sound->streaming == nullptr) continue;
    FillStream(*sound);
    if (sound->state == kQueuedSoundWaitingForData) PlayQueuedSound(channel, sound);
  }
  // Each round searches from the head again, because Unlink clears the removed sound's link and a
  // notification may have queued more.
  while (QueuedSound* sound = FirstInState(target, kQueuedSoundFinished)) {
    if (sound->notification == kSMNotificationOnRemoval && sound->callback != nullptr) {
      sound->callback(static_cast<long>(channel), sound->userRef, sound->userValue);
    }
    Unlink(target, sound);
    Discard(sound);
  }
}

OSErr CSoundMixer::FlushChannel(unsigned long channel, bool notify) {
  Channel& target = mChannels[channel];
  StMutexLock lock(target.lock);
  target.stopped = 1;
  target.idleSince = CurrentTimeInMS();
  OSErr result = noErr;
  if (target.soundChannel != nullptr) {
    const SndCommand flush = Command(flushCmd);
    const SndCommand quiet = Command(quietCmd);
    // The two results are combined with OR: the value tells success from failure, but need not be
    // a single error code.
    result = static_cast<OSErr>(SndDoImmediate(target.soundChannel, &flush) |
                                SndDoImmediate(target.soundChannel, &quiet));
  }
  // The output reads no sample of these sounds any more, and no completion
  // can find them: they are freed under the lock.
  while (QueuedSound* sound = target.head) {
    sound->state = kQueuedSoundFinished;
    if (notify && sound->notification != kSMNotificationNone && sound->callback != nullptr) {
      sound->callback(static_cast<long>(channel), sound->userRef, sound->userValue);
    }
    Unlink(target, sound);
    Discard(sound);
  }
  return result;
}

void* CSoundMixer::GetCurrentWaveOnChannel(unsigned long channel) {
  // Housekeeping comes first, so this query can also refill streams, make removal notifications
  // and free finished sounds.
  UpdateChannelQueue(channel);
  Channel& target = mChannels[channel];
  StMutexLock lock(target.lock);
  const QueuedSound* sound = FirstInState(target, kQueuedSoundPlaying);
  return sound != nullptr ? sound->userRef : nullptr;
}

unsigned long CSoundMixer::GetChannelPlayPosition(unsigned long channel, bool inMilliseconds) {
  Channel& target = mChannels[channel];
  StMutexLock lock(target.lock);
  const QueuedSound* sound = FirstInState(target, kQueuedSoundPlaying);
  if (sound == nullptr) return 0;
  const uint32_t frameBytes = FrameBytes(*sound);
  const uint32_t rate = sound->sampleRate;
  if (frameBytes == 0 || rate == 0) return 0;  // a sound that cannot play, ending
  // 88200 bytes of 16-bit mono at 44100 Hz last 1000 ms. After 250 ms the position is frame 11025,
  // or byte 22050.
  const auto duration = static_cast<uint32_t>(static_cast<float>(sound->dataSize) /
                                              static_cast<float>(frameBytes * rate) * 1000.0f);
  // Unsigned subtraction gives the right interval even when the millisecond clock has wrapped.
  const uint32_t elapsed = CurrentTimeInMS() - sound->startTime;
  auto frames = static_cast<uint32_t>(rate * static_cast<double>(elapsed) * 0.001);
  const SoundLoop& loop = sound->loop;
  const uint32_t span = loop.loopCount == -1 ? loop.loopEnd - loop.loopStart : loop.end - loop.start;
  const uint32_t loopSection = loop.loopEnd - loop.loopStart;
  uint32_t milliseconds;
  if (span != 0 && frames > span && loopSection != 0) {
    // Frames past the span fold into the loop: with span 1000, loop start 100 and loop end 1100,
    // frame 2300 becomes 100 + 1300 % 1000 = 400.
    frames = loop.loopStart + (frames - span) % loopSection;
    milliseconds = static_cast<uint32_t>(static_cast<double>(frames) / rate * 1000.0);
  } else if (duration < elapsed) {
    milliseconds = duration;
    frames = static_cast<uint32_t>(rate * static_cast<double>(duration) * 0.001);
  } else {
    milliseconds = elapsed;
  }
  return inMilliseconds ? milliseconds : static_cast<unsigned long>(frames) * frameBytes;
}

OSStatus CSoundMixer::PauseAllMixers() {
  OSErr lastError = noErr;
  for (CSoundMixer* mixer : Mixers()) {
    OSErr error = noErr;
    if (!mixer->mChannels) {
      lastError = error;
      continue;
    }
    // The saved marks are those from before the pause. Copying them again at a second pause-all
    // would save marks of 1, and ResumeAllMixers would then skip every channel.
    if (!mixer->mPauseOutstanding) {
      std::copy_n(mixer->mPauseMarks.get(), mixer->mChannelCount, mixer->mSavedPauseMarks.get());
      mixer->mPauseOutstanding = true;
    }
    for (unsigned long index = 0; index < mixer->mChannelCount && error == noErr; ++index) {
      if (mixer->mPauseMarks[index] != 0) continue;
      Channel& channel = mixer->mChannels[index];
      StMutexLock lock(channel.lock);
      if (channel.soundChannel != nullptr) {
        const SndCommand quiet = Command(quietCmd);
        const SndCommand pause = Command(pauseCmd);
        error = SndDoImmediate(channel.soundChannel, &quiet);
        if (error == noErr) error = SndDoImmediate(channel.soundChannel, &pause);
      }
      // A channel without a sound channel is marked too, so that AddWaveToChannel pauses it when
      // it makes one.
      if (error == noErr) mixer->mPauseMarks[index] = 1;
    }
    lastError = error;
  }
  return lastError;
}

void CSoundMixer::ResumeAllMixers() {
  OSErr error = noErr;
  for (CSoundMixer* mixer : Mixers()) {
    // An error ends the whole resume. Channels not yet resumed keep their marks and the pause
    // stays outstanding, so a later call can carry on from there.
    if (error != noErr) return;
    if (!mixer->mChannels) continue;
    for (unsigned long index = 0; index < mixer->mChannelCount && error == noErr; ++index) {
      if (mixer->mSavedPauseMarks[index] != 0 || mixer->mPauseMarks[index] != 1) continue;
      Channel& channel = mixer->mChannels[index];
      StMutexLock lock(channel.lock);
      if (channel.soundChannel != nullptr) {
        const SndCommand resume = Command(resumeCmd);
        error = SndDoImmediate(channel.soundChannel, &resume);
      }
      if (error == noErr) mixer->mPauseMarks[index] = 0;
    }
    if (error == noErr) mixer->mPauseOutstanding = false;
  }
}
