/*
 * Translates DirectSound 3D calls into settings of the mixer's channels and of its listener. An
 * Imp class checks pointers, packs loose coordinates into vectors and turns the apply flag into a
 * bool; its worker then fetches the current mixer from the owner and passes the value on. The
 * workers return nothing, so a call with valid arguments reports DS_OK even when there is no mixer
 * to receive it. Deferred values wait in the mixer, where the listener's CommitDeferredSettings
 * applies those of the listener and of the channels together.
 */
#include "VxnDirectSound3D.h"

#include "VxnDirectSound.h"
#include "VxnDirectSoundBuffer.h"

namespace Vexilon {

namespace {

// Points and vectors are separate types in the mixer's interface: positions go through this
// function, while velocities and orientations go through Vector.
TQ3Point3D Point(const D3DVECTOR& v) { return TQ3Point3D{v.x, v.y, v.z}; }
TQ3Vector3D Vector(const D3DVECTOR& v) { return TQ3Vector3D{v.x, v.y, v.z}; }

}  // namespace

// The mixer is asked for anew at each call because VxnDirectSound::SetFormat may have replaced it;
// a pointer kept from an earlier call could dangle. With no mixer the value is dropped, and the
// same holds for the other setters here.
void VxnDirectSound3DBuffer::SetPosition(const D3DVECTOR& position, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetChannelPositionCartesian(mChannel, Point(position), commit);
}

void VxnDirectSound3DBuffer::SetVelocity(const D3DVECTOR& velocity, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetChannelVelocity(mChannel, Vector(velocity), commit);
}

void VxnDirectSound3DBuffer::SetConeAngles(DWORD inside, DWORD outside, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) {
    mixer->SetChannelAngles(mChannel, static_cast<float>(inside), static_cast<float>(outside), commit);
  }
}

void VxnDirectSound3DBuffer::SetConeOrientation(const D3DVECTOR& orientation, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetChannelOrientation(mChannel, Vector(orientation), commit);
}

// The cone's outside volume is the channel's distance roll-off, as the
// listener's roll-off factor: the later call wins.
void VxnDirectSound3DBuffer::SetConeOutsideVolume(LONG volume, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetChannelDistanceRollOff(mChannel, static_cast<float>(volume), commit);
}

void VxnDirectSound3DBuffer::SetMinDistance(D3DVALUE distance, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetChannelDistanceMin(mChannel, distance, commit);
}

void VxnDirectSound3DBuffer::SetMaxDistance(D3DVALUE distance, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetChannelDistanceMax(mChannel, distance, commit);
}

// Head-relative and disabled alike turn 3D positioning off.
void VxnDirectSound3DBuffer::SetMode(DWORD mode, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) {
    // The option word is replaced as a whole: mode 0 gives kChannelOption3D, modes 1 and 2 give 0.
    // Any further channel option would have to be added to both cases, or a mode change would
    // clear it.
    mixer->SetChannelOptions(mChannel, mode == DS3DMODE_NORMAL ? VxnDirectSoundBuffer::kChannelOption3D : 0, commit);
  }
}

// Goes through the single setters, so a change to one of them holds here too. With commit false
// the eight settings are all deferred and take effect together; with true they are applied one
// after another. The record's dwSize is not read.
void VxnDirectSound3DBuffer::SetAllParameters(const _DS3DBUFFER& parameters, bool commit) {
  SetPosition(parameters.vPosition, commit);
  SetVelocity(parameters.vVelocity, commit);
  SetConeAngles(parameters.dwInsideConeAngle, parameters.dwOutsideConeAngle, commit);
  SetConeOrientation(parameters.vConeOrientation, commit);
  SetConeOutsideVolume(parameters.lConeOutsideVolume, commit);
  SetMinDistance(parameters.flMinDistance, commit);
  SetMaxDistance(parameters.flMaxDistance, commit);
  SetMode(parameters.dwMode, commit);
}

void VxnDirectSound3DListener::SetPosition(const D3DVECTOR& position, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetListenerPosition(Point(position), commit);
}

void VxnDirectSound3DListener::SetVelocity(const D3DVECTOR& velocity, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetListenerVelocity(Vector(velocity), commit);
}

void VxnDirectSound3DListener::SetOrientation(const D3DVECTOR& front, const D3DVECTOR& top, bool commit) {
  if (CSoundMixer* mixer = mOwner.GetMixer()) mixer->SetListenerOrientation(Vector(front), Vector(top), commit);
}

void VxnDirectSound3DListener::SetRolloffFactor(D3DVALUE factor, bool commit) {
  CSoundMixer* mixer = mOwner.GetMixer();
  if (mixer == nullptr) return;
  // Writes the factor to all channels, whether or not a buffer uses them, and so replaces a
  // roll-off that SetConeOutsideVolume gave to a single channel. The cost grows with the number of
  // channels, 2,000 as the mixer is built here.
  for (unsigned long channel = 0; channel < mixer->GetNumChannels(); ++channel) {
    mixer->SetChannelDistanceRollOff(channel, factor, commit);
  }
}

void VxnDirectSound3DListener::SetAllParameters(const _DS3DLISTENER& parameters, bool commit) {
  SetOrientation(parameters.vOrientFront, parameters.vOrientTop, commit);
  SetPosition(parameters.vPosition, commit);
  SetRolloffFactor(parameters.flRolloffFactor, commit);
  SetVelocity(parameters.vVelocity, commit);
}

// The listener's settings are committed first and the channels' after them, so the channels are
// brought up to date against the new listener. Buffers have no such call of their own.
void VxnDirectSound3DListener::CommitDeferredSettings() {
  if (CSoundMixer* mixer = mOwner.GetMixer()) {
    mixer->CommitMixer();
    mixer->CommitChannels();
  }
}

D3DVECTOR VxnDirectSound3DListener::GetPosition() const {
  // Starts at zero, so without a mixer the answer is the origin and not an undefined value.
  TQ3Point3D position{};
  if (const CSoundMixer* mixer = mOwner.GetMixer()) mixer->GetListenerPosition(position);
  return D3DVECTOR{position.x, position.y, position.z};
}

HRESULT ImpDirectSound3DBuffer::QueryInterface(const IID&, void** object) {
  // Cleared before the refusal, so a caller that tests the pointer instead of the result does not
  // follow a stale one.
  if (object != nullptr) *object = nullptr;
  return kResultNotImplemented;
}

// Runs a worker's setter, then returns DS_OK from the enclosing method, so no statement after it
// is reached. The do/while form makes it a single statement. A call such as
// SetPosition(D3DVECTOR{x, y, z}, ...) counts as one macro argument because its commas lie inside
// the call's own parentheses; braces alone would not protect them. It works in both Imp classes
// because both name their worker mWorker.
#define VXN_SET(call)     \
  do {                    \
    mWorker.call;         \
    return DS_OK;         \
  } while (false)

HRESULT ImpDirectSound3DBuffer::SetAllParameters(const _DS3DBUFFER* parameters, DWORD apply) {
  // Tested here because the worker takes a reference: dereferencing null on the next line would be
  // undefined.
  if (parameters == nullptr) return kResultNullPointer;
  VXN_SET(SetAllParameters(*parameters, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
  VXN_SET(SetConeAngles(inside, outside, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DBuffer::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  VXN_SET(SetConeOrientation(D3DVECTOR{x, y, z}, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
  VXN_SET(SetConeOutsideVolume(volume, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DBuffer::SetMaxDistance(D3DVALUE distance, DWORD apply) {
  VXN_SET(SetMaxDistance(distance, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DBuffer::SetMinDistance(D3DVALUE distance, DWORD apply) {
  VXN_SET(SetMinDistance(distance, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DBuffer::SetMode(DWORD mode, DWORD apply) { VXN_SET(SetMode(mode, IsImmediate(apply))); }
HRESULT ImpDirectSound3DBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  VXN_SET(SetPosition(D3DVECTOR{x, y, z}, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  VXN_SET(SetVelocity(D3DVECTOR{x, y, z}, IsImmediate(apply)));
}

HRESULT ImpDirectSound3DListener::GetPosition(D3DVECTOR* position) {
  // The one place where the listener's output pointer is tested; the worker returns the position
  // by value and has no pointer to check.
  if (position == nullptr) return kResultNullPointer;
  *position = mWorker.GetPosition();
  return DS_OK;
}
HRESULT ImpDirectSound3DListener::SetAllParameters(const _DS3DLISTENER* parameters, DWORD apply) {
  if (parameters == nullptr) return kResultNullPointer;
  VXN_SET(SetAllParameters(*parameters, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DListener::SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX,
                                                 D3DVALUE topY, D3DVALUE topZ, DWORD apply) {
  // The first three floats become the front vector and the last three the top one; the mixer
  // receives them in that order in one call, so the two cannot be applied separately.
  VXN_SET(SetOrientation(D3DVECTOR{frontX, frontY, frontZ}, D3DVECTOR{topX, topY, topZ}, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DListener::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  VXN_SET(SetPosition(D3DVECTOR{x, y, z}, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DListener::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
  VXN_SET(SetRolloffFactor(factor, IsImmediate(apply)));
}
HRESULT ImpDirectSound3DListener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  VXN_SET(SetVelocity(D3DVECTOR{x, y, z}, IsImmediate(apply)));
}
// Takes no apply flag: it is the step that ends a series of deferred calls. A typical series sets
// positions with DS3D_DEFERRED and then calls this once, so that listener and sources move
// together.
HRESULT ImpDirectSound3DListener::CommitDeferredSettings() { VXN_SET(CommitDeferredSettings()); }

#undef VXN_SET

}  // namespace Vexilon
