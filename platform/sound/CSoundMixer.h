// The software sound mixer: numbered channels, each playing the sounds queued
// on it one after the other through a Sound Manager channel of its own, with
// 3D parameters from which the channel's left and right levels and playback
// rate are computed. One mixer stands behind each DirectSound object, one
// channel behind each sound buffer.
//
// Everything runs on the main thread except the completion of a block, which
// runs on the sound output's thread under the channel's lock, together with
// what a completion notification of kind 2 does from there. Every queue
// operation takes the channel's lock; the lock lets its holder take it again,
// so a notification may queue, remove or flush on its own channel.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "CMathUtilities.h"
#include "CMutex.h"
#include "CTimeUtilities.h"
#include "MacTypes.h"
#include "Sound.h"

// When the completion callback of a queued sound is called.
enum SMNotification : uint32_t {
  kSMNotificationNone = 0,
  kSMNotificationOnRemoval = 1,     // when housekeeping takes the finished sound off the queue (main thread)
  kSMNotificationOnCompletion = 2,  // when the sound finishes (sound output thread, under the channel's lock)
};

enum QueuedSoundState : uint32_t {
  kQueuedSoundQueued = 1,
  kQueuedSoundPlaying = 2,
  kQueuedSoundFinished = 4,
  kQueuedSoundWaitingForData = 8,
};

// Where a sound starts, ends and loops, in frames; an end of 0 is the end of
// the data. Loop count -1 repeats start to end until flushed, 0 plays start
// to end once, N > 0 plays start to loop end and then N - 1 parts from loop
// start to loop end.
struct SoundLoop {
  uint32_t firstPass;  // set to 1 by the caller; cleared after the first part
  int32_t loopCount;
  uint32_t start;
  uint32_t end;
  uint32_t loopStart;
  uint32_t loopEnd;
};

// A streamed sound: its data is a ring of 16 blocks of data-size bytes that
// the fill procedure refills; the procedure returns false with the last block.
struct StreamingData {
  bool (*fill)(void* block, unsigned long blockSize, void* userData);
  void* userData;
  uint32_t blocksWritten;
  uint32_t blocksPlayed;
  uint32_t moreData;
};

using SoundCompletionProc = void (*)(long channel, void* userRef, unsigned long userValue);

// One sound on a channel queue; supplied by the caller or made by the mixer.
struct QueuedSound {
  QueuedSound* qLink;
  int16_t qType;
  int16_t qData;
  uint32_t soundID;
  ExtSoundHeader header;
  SoundLoop loop;
  uint32_t state;
  SMNotification notification;
  SoundCompletionProc callback;
  unsigned long userValue;
  uint8_t* data;
  uint32_t dataSize;
  uint32_t channels;
  uint32_t bitsPerSample;
  uint32_t sampleRate;
  void* userRef;
  uint32_t startTime;
  uint32_t endTime;
  StreamingData* streaming;  // made with new; the mixer deletes it with the sound
  uint32_t owned;
};

class CSoundMixer {
 public:
  CSoundMixer(unsigned long channelCount, unsigned long sampleRate, bool swapYZ, unsigned long scratchSize,
              bool lazyChannels);
  virtual ~CSoundMixer();
  CSoundMixer(const CSoundMixer&) = delete;
  CSoundMixer& operator=(const CSoundMixer&) = delete;

  OSStatus InitialiseChannels();
  void TerminateChannels();
  unsigned long GetNumChannels() const;
  void LockChannel(unsigned long channel);
  void UnlockChannel(unsigned long channel);

  // Playback.
  OSStatus AddWaveToChannel(unsigned long channel, void* data, unsigned long dataSize, unsigned long channels,
                            unsigned long bitsPerSample, unsigned long sampleRate, void* userRef,
                            const SoundLoop& loop, StreamingData* streaming, QueuedSound* record,
                            SMNotification notification, SoundCompletionProc callback, unsigned long userValue);
  OSErr FlushChannel(unsigned long channel, bool notify);
  void RemoveFromQueue(unsigned long channel, QueuedSound* record);
  void* GetCurrentWaveOnChannel(unsigned long channel);
  unsigned long GetChannelPlayPosition(unsigned long channel, bool inMilliseconds);
  void UpdateChannelQueue(unsigned long channel);

  // The settings of a channel in force (deferred ones not yet applied).
  struct ChannelParameters {
    uint32_t options;
    float volume;
    TQ3Vector3D velocity;
    uint32_t frequency;
    uint32_t reserved;
    uint32_t cartesian;
    TQ3Point3D position;
    TQ3SphericalPoint spherical;
    float coneInside;
    float coneOutside;
    TQ3Vector3D orientation;
    float minDistance;
    float maxDistance;
    float rollOff;
    float distanceRollOff;
  };
  static_assert(sizeof(ChannelParameters) == 23 * 4);
  ChannelParameters GetChannelParameters(unsigned long channel) const;

  // Channel parameters: with commit false a value waits for CommitChannel.
  void SetChannelOptions(unsigned long channel, unsigned long options, bool commit);
  void SetChannelVolume(unsigned long channel, float volume, bool commit);
  void SetChannelVelocity(unsigned long channel, const TQ3Vector3D& velocity, bool commit);
  void SetChannelFrequency(unsigned long channel, unsigned long hz, bool commit);
  void SetChannelPositionCartesian(unsigned long channel, const TQ3Point3D& position, bool commit);
  void SetChannelAngles(unsigned long channel, float inside, float outside, bool commit);
  void SetChannelOrientation(unsigned long channel, const TQ3Vector3D& orientation, bool commit);
  void SetChannelDistanceMin(unsigned long channel, float distance, bool commit);
  void SetChannelDistanceMax(unsigned long channel, float distance, bool commit);
  void SetChannelDistanceRollOff(unsigned long channel, float rollOff, bool commit);
  void CommitChannel(unsigned long channel);
  void CommitChannels();
  unsigned long GetChannelOptions(unsigned long channel) const;
  float GetChannelVolume(unsigned long channel) const;

  // The listener: with commit false a value waits for CommitMixer.
  void SetListenerOrientation(const TQ3Vector3D& front, const TQ3Vector3D& top, bool commit);
  void SetListenerPosition(const TQ3Point3D& position, bool commit);
  void SetListenerVelocity(const TQ3Vector3D& velocity, bool commit);
  void CommitMixer();
  void GetListenerPosition(TQ3Point3D& position) const;

  void UpdateChannel3D(unsigned long channel, bool force);
  void UpdateChannelFrequency(unsigned long channel, unsigned long baseRate, unsigned long targetRate, bool force);
  void UpdateWorldToListener();

  // Class-wide.
  // The error that ended the last mixer's pause, else 0.
  static OSStatus PauseAllMixers();
  static void ResumeAllMixers();
  static void RegisterMixer(CSoundMixer* mixer);

  // Buffer dump: while set, parts that are all silence are not written.
  static inline bool ignoreSilence = true;
  static constexpr const char* kSoundMixerDump = "CSoundMixer.logs";

 protected:
  // The millisecond clock of start, end and idle times and play positions.
  virtual uint32_t CurrentTimeInMS() const { return CTimeUtilities::GetTimeInMS(); }

 private:

  struct Listener {
    float speedOfSound;
    float secondScalar;
    TQ3Vector3D front;
    TQ3Vector3D top;
    TQ3Point3D position;
    TQ3Vector3D velocity;
  };

  struct Channel {
    // Re-entrant: a notification may queue on its own channel, and a caller
    // may lock around GetCurrentWaveOnChannel, which locks again.
    CMutex lock{kMutexTypePOSIX, true};
    ChannelParameters current{};
    ChannelParameters pending{};
    uint32_t pendingBits = 0;
    QueuedSound* head = nullptr;
    QueuedSound* tail = nullptr;
    SndChannelPtr soundChannel = nullptr;
    uint32_t stopped = 1;
    uint32_t staleBits = 0;
    uint32_t idleSince = 0;
  };
  static std::vector<CSoundMixer*>& Mixers();
  static void SoundCallback(SndChannel* soundChannel, SndCommand* command);
  static void FillStream(QueuedSound& sound);
  static QueuedSound* FirstInState(const Channel& channel, uint32_t states);
  static void Unlink(Channel& channel, QueuedSound* sound);
  static void Discard(QueuedSound* sound);

  OSErr NewSoundChannel(Channel& channel);
  void PlayQueuedSound(unsigned long channel, QueuedSound* sound);
  // Sends the block of a part; false when it has no frames or was refused.
  bool StartPart(unsigned long channel, const ExtSoundHeader& header);
  void CompletePart(unsigned long channel, QueuedSound* sound);
  void DumpPart(const QueuedSound& sound, const uint8_t* bytes, size_t size) const;
  void ApplySpherical(unsigned long channel, const TQ3SphericalPoint& spherical);
  void RecomputeLevelsOfAllChannels();
  void SendLevels(Channel& channel, float left, float right);
  // A setter whose applied change recomputes the levels.
  template <typename Value>
  void SetLevelParameter(unsigned long channel, Value ChannelParameters::*field, const Value& value, uint32_t bit,
                         bool commit);
  template <typename Value>
  void SetListenerValue(Value Listener::*field, const Value& value, uint32_t bit, bool commit);
  TQ3Point3D SwappedIfAsked(const TQ3Point3D& point) const;
  TQ3Vector3D SwappedIfAsked(const TQ3Vector3D& vector) const;

  unsigned long mChannelCount;
  unsigned long mSampleRate;
  bool mSwapYZ;
  bool mLazyChannels;
  bool mDumpEnabled = false;
  std::filesystem::path mDumpFolder;
  unsigned long mScratchSize;
  std::unique_ptr<uint8_t[]> mScratch;
  std::unique_ptr<Channel[]> mChannels;
  unsigned long mLazilyCreated = 0;
  SndCallBackUPP mCompletionProc;
  std::unique_ptr<uint32_t[]> mPauseMarks;
  std::unique_ptr<uint32_t[]> mSavedPauseMarks;
  // Set by a pause-all until a resume-all has resumed every channel: a
  // second pause-all keeps the marks that the first one saved.
  bool mPauseOutstanding = false;

  Listener mListener{};
  Listener mPendingListener{};
  uint32_t mListenerBits = 0;
  TQ3Matrix4x4 mWorldToListener{};

  static inline std::atomic<uint32_t> mLastSoundID{0};
};
