// The parameter side of the mixer: channel parameters and the listener, set
// at once or parked until a commit, and the levels and playback rate they
// give.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "CSoundMixer.h"

namespace {

// Bits of a channel's pendingBits, telling which pending values CommitChannel has to apply. The
// position bit covers both the Cartesian and the spherical form, and the angles bit covers both
// cone angles.
enum ChannelChange : uint32_t {
  kOptionsChanged = 0x1,
  kVolumeChanged = 0x2,
  kVelocityChanged = 0x4,
  kFrequencyChanged = 0x8,
  kReservedChanged = 0x10,
  kPositionChanged = 0x20,
  kAnglesChanged = 0x40,
  kOrientationChanged = 0x80,
  kMinDistanceChanged = 0x100,
  kMaxDistanceChanged = 0x200,
  kRollOffChanged = 0x400,
  kDistanceRollOffChanged = 0x800,
};

// Bits of mListenerBits, used in the same way by CommitMixer. Front and top share the orientation
// bit.
enum ListenerChange : uint32_t {
  kSpeedOfSoundChanged = 0x1,
  kSecondScalarChanged = 0x2,
  kListenerOrientationChanged = 0x4,
  kListenerPositionChanged = 0x8,
  kListenerVelocityChanged = 0x10,
};

// The option bits that UpdateChannel3D reads. The linear law is tested first, so it wins when both
// distance bits are set.
enum ChannelOption : uint32_t {
  kOption3D = 0x1,
  kOptionFloorAtMaxDistance = 0x4,
  kOptionLinearLaw = 0x8,
};

// Bits of a channel's staleBits: a value changed while the channel could not take it.
// AddWaveToChannel tests them as plain 0x1 and 0x2, so the values must stay in step.
constexpr uint32_t kStaleLevels = 0x1;
constexpr uint32_t kStaleRate = 0x2;

template <typename Scalar>
bool Differ(Scalar a, Scalar b) {
  // The comparison is exact: the smallest change counts, and a NaN differs even from itself.
  return a != b;
}
bool Differ(const TQ3Vector3D& a, const TQ3Vector3D& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
bool Differ(const TQ3Point3D& a, const TQ3Point3D& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
bool Differ(const TQ3SphericalPoint& a, const TQ3SphericalPoint& b) {
  return a.rho != b.rho || a.theta != b.theta || a.phi != b.phi;
}

// The vector must not have zero length: the scale would be infinite and the components NaN.
TQ3Vector3D Normalised(const TQ3Vector3D& v) {
  const float scale = 1.0f / sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x * scale, v.y * scale, v.z * scale};
}

// The order matters, as exchanging the arguments flips the sign: Y x Z is +X, while Z x Y is -X.
TQ3Vector3D Cross(const TQ3Vector3D& a, const TQ3Vector3D& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A level, truncated toward zero, as a 16-bit command field.
uint32_t LevelField(float level) {
  // 204.8 becomes 204. The clamp comes before the cast because converting a negative or too large
  // float to an unsigned integer is undefined.
  const float truncated = std::trunc(level);
  return static_cast<uint32_t>(std::clamp(truncated, 0.0f, 65535.0f));
}

}  // namespace

// Stores a value in the pending copy (commit false) or, when it differs from
// the current one, makes it current and recomputes the levels; the bit is
// cleared in either committed case.
template <typename Value>
void CSoundMixer::SetLevelParameter(unsigned long channel, Value ChannelParameters::*field, const Value& value,
                                    uint32_t bit, bool commit) {
  Channel& target = mChannels[channel];
  if (!commit) {
    target.pending.*field = value;
    target.pendingBits |= bit;
    return;
  }
  // The new value is stored first, since UpdateChannel3D reads the current parameters. An
  // unchanged value sends no command to the sound channel.
  if (Differ(target.current.*field, value)) {
    target.current.*field = value;
    UpdateChannel3D(channel, false);
  }
  // A value applied at once also cancels an older parked one: after 0.5 parked and 0.8 committed,
  // CommitChannel leaves the volume at 0.8.
  target.pendingBits &= ~bit;
}

void CSoundMixer::SetChannelOptions(unsigned long channel, unsigned long options, bool commit) {
  SetLevelParameter(channel, &ChannelParameters::options, static_cast<uint32_t>(options), kOptionsChanged, commit);
}

void CSoundMixer::SetChannelVolume(unsigned long channel, float volume, bool commit) {
  SetLevelParameter(channel, &ChannelParameters::volume, volume, kVolumeChanged, commit);
}

void CSoundMixer::SetChannelVelocity(unsigned long channel, const TQ3Vector3D& velocity, bool commit) {
  SetLevelParameter(channel, &ChannelParameters::velocity, velocity, kVelocityChanged, commit);
}

void CSoundMixer::SetChannelOrientation(unsigned long channel, const TQ3Vector3D& orientation, bool commit) {
  SetLevelParameter(channel, &ChannelParameters::orientation, orientation, kOrientationChanged, commit);
}

void CSoundMixer::SetChannelDistanceMin(unsigned long channel, float distance, bool commit) {
  SetLevelParameter(channel, &ChannelParameters::minDistance, distance, kMinDistanceChanged, commit);
}

void CSoundMixer::SetChannelDistanceMax(unsigned long channel, float distance, bool commit) {
  SetLevelParameter(channel, &ChannelParameters::maxDistance, distance, kMaxDistanceChanged, commit);
}

void CSoundMixer::SetChannelDistanceRollOff(unsigned long channel, float rollOff, bool commit) {
  SetLevelParameter(channel, &ChannelParameters::distanceRollOff, rollOff, kDistanceRollOffChanged, commit);
}

void CSoundMixer::SetChannelFrequency(unsigned long channel, unsigned long hz, bool commit) {
  Channel& target = mChannels[channel];
  const auto frequency = static_cast<uint32_t>(hz);
  if (!commit) {
    target.pending.frequency = frequency;
    target.pendingBits |= kFrequencyChanged;
    return;
  }
  if (target.current.frequency != frequency) {
    target.current.frequency = frequency;
    // Base rate 0 makes UpdateChannelFrequency look up the rate of the sound now playing. A
    // frequency of 0 returns the channel to that sound's own rate.
    UpdateChannelFrequency(channel, 0, frequency, false);
  }
  target.pendingBits &= ~kFrequencyChanged;
}

// Both angles share one bit, so they are parked and applied as a pair.
void CSoundMixer::SetChannelAngles(unsigned long channel, float inside, float outside, bool commit) {
  Channel& target = mChannels[channel];
  if (!commit) {
    target.pending.coneInside = inside;
    target.pending.coneOutside = outside;
    target.pendingBits |= kAnglesChanged;
    return;
  }
  if (target.current.coneInside != inside || target.current.coneOutside != outside) {
    target.current.coneInside = inside;
    target.current.coneOutside = outside;
    UpdateChannel3D(channel, false);
  }
  target.pendingBits &= ~kAnglesChanged;
}

void CSoundMixer::SetChannelPositionCartesian(unsigned long channel, const TQ3Point3D& position, bool commit) {
  Channel& target = mChannels[channel];
  if (!commit) {
    // The parked position keeps the caller's axis order. The exchange of Y and Z happens only on
    // commit; doing it here as well would undo it.
    target.pending.position = position;
    target.pending.cartesian = 1;
    target.pendingBits |= kPositionChanged;
    return;
  }
  const TQ3Point3D world = SwappedIfAsked(position);
  // A channel that was in spherical form has to be updated even if the stored Cartesian position
  // happens to be equal.
  if (!target.current.cartesian || Differ(target.current.position, world)) {
    target.current.cartesian = 1;
    target.current.position = world;
    UpdateChannel3D(channel, false);
  }
  target.pendingBits &= ~kPositionChanged;
}

// The spherical counterpart, reached from CommitChannel. Its point is stored as given, without the
// exchange of Y and Z.
void CSoundMixer::ApplySpherical(unsigned long channel, const TQ3SphericalPoint& spherical) {
  Channel& target = mChannels[channel];
  if (target.current.cartesian || Differ(target.current.spherical, spherical)) {
    target.current.cartesian = 0;
    target.current.spherical = spherical;
    UpdateChannel3D(channel, false);
  }
  target.pendingBits &= ~kPositionChanged;
}

// Returns a copy. Its Cartesian position is the stored one, so with mSwapYZ set Y and Z are still
// exchanged, unlike in GetListenerPosition.
CSoundMixer::ChannelParameters CSoundMixer::GetChannelParameters(unsigned long channel) const {
  return mChannels[channel].current;
}

void CSoundMixer::CommitChannel(unsigned long channel) {
  Channel& target = mChannels[channel];
  if (target.pendingBits == 0) return;
  const ChannelParameters& pending = target.pending;
  // The bits are copied because each setter called below clears its own bit in pendingBits. When
  // all have run, nothing is left pending.
  const uint32_t bits = target.pendingBits;
  if (bits & kOptionsChanged) SetChannelOptions(channel, pending.options, true);
  if (bits & kVolumeChanged) SetChannelVolume(channel, pending.volume, true);
  if (bits & kVelocityChanged) SetChannelVelocity(channel, pending.velocity, true);
  if (bits & kFrequencyChanged) SetChannelFrequency(channel, pending.frequency, true);
  if (bits & kReservedChanged) {
    // This field and rollOff further down have no public setter, so they go through the template
    // directly.
    SetLevelParameter(channel, &ChannelParameters::reserved, pending.reserved, kReservedChanged, true);
  }
  if (bits & kPositionChanged) {
    if (pending.cartesian) {
      SetChannelPositionCartesian(channel, pending.position, true);
    } else {
      ApplySpherical(channel, pending.spherical);
    }
  }
  if (bits & kAnglesChanged) SetChannelAngles(channel, pending.coneInside, pending.coneOutside, true);
  if (bits & kOrientationChanged) SetChannelOrientation(channel, pending.orientation, true);
  if (bits & kMinDistanceChanged) SetChannelDistanceMin(channel, pending.minDistance, true);
  if (bits & kMaxDistanceChanged) SetChannelDistanceMax(channel, pending.maxDistance, true);
  if (bits & kRollOffChanged) {
    SetLevelParameter(channel, &ChannelParameters::rollOff, pending.rollOff, kRollOffChanged, true);
  }
  if (bits & kDistanceRollOffChanged) SetChannelDistanceRollOff(channel, pending.distanceRollOff, true);
}

void CSoundMixer::CommitChannels() {
  for (unsigned long channel = 0; channel < GetNumChannels(); ++channel) CommitChannel(channel);
}

unsigned long CSoundMixer::GetChannelOptions(unsigned long channel) const { return mChannels[channel].current.options; }

float CSoundMixer::GetChannelVolume(unsigned long channel) const { return mChannels[channel].current.volume; }

// The exchange is its own inverse: (1, 2, 3) becomes (1, 3, 2) and back again. The same function
// therefore serves for storing and for reading back.
TQ3Point3D CSoundMixer::SwappedIfAsked(const TQ3Point3D& point) const {
  return mSwapYZ ? TQ3Point3D{point.x, point.z, point.y} : point;
}

TQ3Vector3D CSoundMixer::SwappedIfAsked(const TQ3Vector3D& vector) const {
  return mSwapYZ ? TQ3Vector3D{vector.x, vector.z, vector.y} : vector;
}

// Without force, idle channels are only marked stale and get their levels when their next sound
// starts.
void CSoundMixer::RecomputeLevelsOfAllChannels() {
  for (unsigned long channel = 0; channel < GetNumChannels(); ++channel) UpdateChannel3D(channel, false);
}

void CSoundMixer::SetListenerOrientation(const TQ3Vector3D& front, const TQ3Vector3D& top, bool commit) {
  if (!commit) {
    mPendingListener.front = front;
    mPendingListener.top = top;
    mListenerBits |= kListenerOrientationChanged;
    return;
  }
  const TQ3Vector3D newFront = SwappedIfAsked(front);
  const TQ3Vector3D newTop = SwappedIfAsked(top);
  if (Differ(mListener.front, newFront) || Differ(mListener.top, newTop)) {
    mListener.front = newFront;
    mListener.top = newTop;
    // The matrix has to be rebuilt before the levels, because UpdateChannel3D transforms positions
    // with it.
    UpdateWorldToListener();
    RecomputeLevelsOfAllChannels();
  }
  mListenerBits &= ~kListenerOrientationChanged;
}

// Stores a listener value in the pending copy (commit false) or, when it
// differs from the current one, makes it current (Y and Z exchanged for a
// position, when asked) and recomputes every channel's levels.
template <typename Value>
void CSoundMixer::SetListenerValue(Value Listener::*field, const Value& value, uint32_t bit, bool commit) {
  if (!commit) {
    mPendingListener.*field = value;
    mListenerBits |= bit;
    return;
  }
  constexpr bool kIsPosition = std::is_same_v<Value, TQ3Point3D>;  // the one point of the listener
  const Value current = kIsPosition ? SwappedIfAsked(value) : value;
  if (Differ(mListener.*field, current)) {
    mListener.*field = current;
    // Only the position enters the matrix; a velocity leaves it as it is.
    if constexpr (kIsPosition) UpdateWorldToListener();
    RecomputeLevelsOfAllChannels();
  }
  mListenerBits &= ~bit;
}

void CSoundMixer::SetListenerPosition(const TQ3Point3D& position, bool commit) {
  SetListenerValue(&Listener::position, position, kListenerPositionChanged, commit);
}

void CSoundMixer::SetListenerVelocity(const TQ3Vector3D& velocity, bool commit) {
  SetListenerValue(&Listener::velocity, velocity, kListenerVelocityChanged, commit);
}

void CSoundMixer::CommitMixer() {
  const uint32_t bits = mListenerBits;
  // These two are copied without recomputing anything, since neither the matrix nor the levels use
  // them. Their bits are cleared here because no setter does it.
  if (bits & kSpeedOfSoundChanged) mListener.speedOfSound = mPendingListener.speedOfSound;
  if (bits & kSecondScalarChanged) mListener.secondScalar = mPendingListener.secondScalar;
  mListenerBits &= ~(kSpeedOfSoundChanged | kSecondScalarChanged);
  // The setters receive the parked values in the caller's axis order, do the exchange, and clear
  // their own bits.
  if (bits & kListenerOrientationChanged) SetListenerOrientation(mPendingListener.front, mPendingListener.top, true);
  if (bits & kListenerPositionChanged) SetListenerPosition(mPendingListener.position, true);
  if (bits & kListenerVelocityChanged) SetListenerVelocity(mPendingListener.velocity, true);
}

void CSoundMixer::GetListenerPosition(TQ3Point3D& position) const { position = SwappedIfAsked(mListener.position); }

// Builds the matrix that takes a world position to listener space, where +X is right, +Y up and +Z
// ahead. Front and top must be nonzero and not parallel, or the cross product has no direction.
void CSoundMixer::UpdateWorldToListener() {
  const TQ3Vector3D front = Normalised(mListener.front);
  const TQ3Vector3D top = Normalised(mListener.top);
  const TQ3Vector3D right = Normalised(Cross(top, front));
  // Up is derived again, so the axes are perpendicular even when top is not quite: front (0, 0, 1)
  // with top (0, 1, 1) gives right (1, 0, 0) and up (0, 1, 0).
  const TQ3Vector3D up = Normalised(Cross(front, right));
  TQ3Matrix4x4 rotation;
  CMathUtilities::Q3Matrix4x4_SetIdentity(&rotation);
  const TQ3Vector3D columns[3] = {right, up, front};
  // Points are row vectors, so each axis fills a column, and a transformed coordinate is the dot
  // product with that axis.
  for (int column = 0; column < 3; ++column) {
    rotation.value[0][column] = columns[column].x;
    rotation.value[1][column] = columns[column].y;
    rotation.value[2][column] = columns[column].z;
  }
  TQ3Matrix4x4 translation;
  const TQ3Point3D& at = mListener.position;
  CMathUtilities::Q3Matrix4x4_SetTranslate(&translation, -at.x, -at.y, -at.z);
  // The translation has to come first, so that the rotation turns about the listener. For the
  // default orientation at (10, 0, 0), a sound at (12, 0, 0) lands at (2, 0, 0), on the right.
  CMathUtilities::Q3Matrix4x4_Multiply(&translation, &rotation, &mWorldToListener);
}

// Works out left and right levels from volume, distance and direction, with 256 as full level.
// Without force, a channel that is idle or has no sound channel is only marked; AddWaveToChannel
// forces the update later.
void CSoundMixer::UpdateChannel3D(unsigned long channel, bool force) {
  Channel& target = mChannels[channel];
  StMutexLock lock(target.lock);
  if (!force && (target.soundChannel == nullptr || target.stopped)) {
    target.staleBits |= kStaleLevels;
    return;
  }
  const ChannelParameters& parameters = target.current;
  float volume = parameters.volume;
  if (!(parameters.options & kOption3D)) return SendLevels(target, volume * 256.0f, volume * 256.0f);

  TQ3Point3D p;
  if (parameters.cartesian) {
    CMathUtilities::Q3Point3D_Transform(&parameters.position, &mWorldToListener, &p);
  } else {
    TQ3Vector3D v;
    // A spherical position is taken as relative to the listener already, so it bypasses the
    // matrix.
    CMathUtilities::Q3SphericalPoint_ToVector3D(&parameters.spherical, &v);
    p = {v.x, v.y, v.z};
  }
  const float m = parameters.minDistance;
  const float M = parameters.maxDistance;
  const float R = parameters.rollOff;
  // A distance of 0 puts the sound at the listener. Then d is 0, no distance law applies and both
  // sides get the full volume.
  if (m == 0.0f || M == 0.0f) p = {0, 0, 0};
  const float d = sqrtf(p.y * p.y + p.x * p.x + p.z * p.z);

  bool beyondMaxFloor = false;
  if (d > m) {
    if (parameters.options & kOptionLinearLaw) {
      // Leaving here at or beyond the maximum keeps the base of the power positive. Since m < d <
      // M holds afterwards, the divisor cannot be 0.
      if (d >= M) return SendLevels(target, 0.0f, 0.0f);
      // With m = 1, M = 11, R = 1 and d = 6 the factor is (5 / 10)^1 = 0.5.
      volume = static_cast<float>(volume * std::pow((M - d) / (M - m), R));
    } else if ((parameters.options & kOptionFloorAtMaxDistance) && d >= M) {
      // This is 1 / 256, one step of the level scale. It replaces the channel's volume instead of
      // scaling it.
      volume = 0.00390625f;
      beyondMaxFloor = true;
    } else {
      // With m = 1, R = 1 and d = 3 the volume is divided by 1 * (3 - 1) + 1 = 3. A volume of 1
      // then gives levels of 85 on the near side and 68 on the far side.
      volume = volume / (R * (d / m - 1.0f) + 1.0f);
    }
  }
  if (!beyondMaxFloor) {
    if (volume == 0.0f) return SendLevels(target, 0.0f, 0.0f);
    // Within the minimum distance there is no panning: both sides are equal whatever the
    // direction.
    if (d <= m) return SendLevels(target, volume * 256.0f, volume * 256.0f);
  }
  // Behind the listener the sound drops to 90 percent. The side away from it gets 80 percent of
  // the near one, as 204.8 is 0.8 * 256. An x of exactly 0 counts as right.
  if (p.z < 0.0f) volume *= 0.9f;
  const float nearSide = volume * 256.0f;
  const float farSide = volume * 204.8f;
  if (p.x < 0.0f) {
    SendLevels(target, nearSide, farSide);
  } else {
    SendLevels(target, farSide, nearSide);
  }
}

void CSoundMixer::SendLevels(Channel& channel, float left, float right) {
  if (channel.soundChannel != nullptr) {
    // The right level is in the high half and the left in the low half: left 256 with right 204 is
    // 0x00CC0100.
    const SndCommand volume{volumeCmd, 0, static_cast<intptr_t>((LevelField(right) << 16) | LevelField(left))};
    SndDoImmediate(channel.soundChannel, &volume);
  }
  // Every path of UpdateChannel3D that does not park the change ends in this method, so the mark
  // is cleared here alone.
  channel.staleBits &= ~kStaleLevels;
}

void CSoundMixer::UpdateChannelFrequency(unsigned long channel, unsigned long baseRate, unsigned long targetRate,
                                         bool force) {
  Channel& target = mChannels[channel];
  StMutexLock lock(target.lock);
  if (!force && (target.soundChannel == nullptr || target.stopped)) {
    target.staleBits |= kStaleRate;
    return;
  }
  if (baseRate == 0) {
    // Housekeeping may free finished sounds and make removal notifications, so the playing sound
    // is looked up only afterwards. The lock is already held here and is taken again inside.
    UpdateChannelQueue(channel);
    const QueuedSound* playing = FirstInState(target, kQueuedSoundPlaying);
    if (playing == nullptr) {
      target.staleBits |= kStaleRate;
      return;
    }
    baseRate = playing->sampleRate;
  }
  // Target 0 means no change of pitch: the ratio is 1 and the multiplier 0x00010000.
  if (targetRate == 0) targetRate = baseRate;
  const float ratio = static_cast<float>(targetRate) / static_cast<float>(baseRate);
  float whole;
  const float fraction = std::modf(ratio, &whole);
  // A 16.16 fixed-point ratio: 66150 over 44100 is 1.5, which gives 0x00017FFF. Scaling by 65535
  // keeps the fraction within its 16 bits, so it cannot spill into the whole part.
  const uint32_t multiplier = (static_cast<uint32_t>(whole) << 16) | static_cast<uint32_t>(fraction * 65535.0f);
  if (target.soundChannel != nullptr) {
    const SndCommand rate{rateMultiplierCmd, 0, static_cast<intptr_t>(multiplier)};
    SndDoImmediate(target.soundChannel, &rate);
  }
  target.staleBits &= ~kStaleRate;
}
