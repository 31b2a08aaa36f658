// The 3D interfaces of DirectSound: a buffer's 3D parameters and the
// listener, mapped onto the mixer's channel and listener settings. The
// workers keep nothing of their own: every setting lives in the mixer.
// A setter applies its value at once for DS3D_IMMEDIATE, else the mixer
// keeps it until CommitDeferredSettings (or, for a buffer's channel, its
// first Play).
#pragma once

#include "DirectSound.h"

namespace Vexilon {

// A forward declaration is enough, as the workers below hold a reference to the owner; the source
// file includes the full class to reach its mixer.
class VxnDirectSound;

// Forwards one buffer's 3D settings to the mixer channel it was built with. In the setters, commit
// true applies the value at once and false leaves it pending in the mixer.
class VxnDirectSound3DBuffer {
 public:
  VxnDirectSound3DBuffer(VxnDirectSound& owner, unsigned long channel) : mOwner(owner), mChannel(channel) {}

  void SetPosition(const D3DVECTOR& position, bool commit);
  void SetVelocity(const D3DVECTOR& velocity, bool commit);
  void SetConeAngles(DWORD inside, DWORD outside, bool commit);
  void SetConeOrientation(const D3DVECTOR& orientation, bool commit);
  void SetConeOutsideVolume(LONG volume, bool commit);
  void SetMinDistance(D3DVALUE distance, bool commit);
  void SetMaxDistance(D3DVALUE distance, bool commit);
  void SetMode(DWORD mode, bool commit);
  void SetAllParameters(const _DS3DBUFFER& parameters, bool commit);

 private:
  // Not owned: the VxnDirectSound has to outlive this worker. Being a reference, it also rules out
  // assigning one worker to another.
  VxnDirectSound& mOwner;
  // The channel number, which is the buffer's slot in the owner's table. It stays valid when the
  // mixer is rebuilt, because the new mixer is made with the same number of channels.
  unsigned long mChannel;
};

// Holds no state beyond the owner, so several of these on one VxnDirectSound all act on the same
// listener, and the last call wins.
class VxnDirectSound3DListener {
 public:
  explicit VxnDirectSound3DListener(VxnDirectSound& owner) : mOwner(owner) {}

  void SetPosition(const D3DVECTOR& position, bool commit);
  void SetVelocity(const D3DVECTOR& velocity, bool commit);
  void SetOrientation(const D3DVECTOR& front, const D3DVECTOR& top, bool commit);
  // The distance roll-off of every channel of the mixer.
  void SetRolloffFactor(D3DVALUE factor, bool commit);
  void SetAllParameters(const _DS3DLISTENER& parameters, bool commit);
  // Reaches beyond the listener: the channels' deferred settings are applied as well, including
  // those made through VxnDirectSound3DBuffer.
  void CommitDeferredSettings();
  D3DVECTOR GetPosition() const;

 private:
  VxnDirectSound& mOwner;
};

// Zero alone means at once; 1 and any other value mean deferred. The result is passed on as the
// workers' commit argument.
inline bool IsImmediate(DWORD apply) { return apply == DS3D_IMMEDIATE; }

// The COM face of the buffer worker. The getters return kResultNotImplemented and leave their
// outputs as they were, so a caller has to test the result before it reads them.
class ImpDirectSound3DBuffer : public IDirectSound3DBuffer {
 public:
  ImpDirectSound3DBuffer(VxnDirectSound& owner, unsigned long channel) : mWorker(owner, channel) {}

  // Sets the output pointer to null when one is given; the listener's version below leaves it
  // alone.
  HRESULT QueryInterface(const IID&, void** object) override;
  HRESULT GetAllParameters(_DS3DBUFFER*) override { return kResultNotImplemented; }
  HRESULT GetConeAngles(DWORD*, DWORD*) override { return kResultNotImplemented; }
  HRESULT GetConeOrientation(D3DVECTOR*) override { return kResultNotImplemented; }
  HRESULT GetConeOutsideVolume(LONG*) override { return kResultNotImplemented; }
  HRESULT GetMaxDistance(D3DVALUE*) override { return kResultNotImplemented; }
  HRESULT GetMinDistance(D3DVALUE*) override { return kResultNotImplemented; }
  HRESULT GetMode(DWORD*) override { return kResultNotImplemented; }
  HRESULT GetPosition(D3DVECTOR*) override { return kResultNotImplemented; }
  HRESULT GetVelocity(D3DVECTOR*) override { return kResultNotImplemented; }
  HRESULT SetAllParameters(const _DS3DBUFFER* parameters, DWORD apply) override;
  HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
  HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
  HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
  HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
  HRESULT SetMode(DWORD mode, DWORD apply) override;
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

 private:
  // Held by value, so the worker is created and destroyed with this object and needs no reference
  // count of its own.
  VxnDirectSound3DBuffer mWorker;
};

// The COM face of the listener worker. It takes no channel, since its settings concern the whole
// mixer.
class ImpDirectSound3DListener : public IDirectSound3DListener {
 public:
  explicit ImpDirectSound3DListener(VxnDirectSound& owner) : mWorker(owner) {}

  HRESULT QueryInterface(const IID&, void**) override { return kResultNotImplemented; }
  HRESULT GetAllParameters(_DS3DLISTENER*) override { return kResultNotImplemented; }
  HRESULT GetDistanceFactor(D3DVALUE*) override { return kResultNotImplemented; }
  HRESULT GetDopplerFactor(D3DVALUE*) override { return kResultNotImplemented; }
  HRESULT GetOrientation(D3DVECTOR*, D3DVECTOR*) override { return kResultNotImplemented; }
  // Answered from the mixer, unlike the other getters of this class, and refuses a null pointer
  // with kResultNullPointer.
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT GetRolloffFactor(D3DVALUE*) override { return kResultNotImplemented; }
  HRESULT GetVelocity(D3DVECTOR*) override { return kResultNotImplemented; }
  HRESULT SetAllParameters(const _DS3DLISTENER* parameters, DWORD apply) override;
  HRESULT SetDistanceFactor(D3DVALUE, DWORD) override { return DS_OK; }
  HRESULT SetDopplerFactor(D3DVALUE, DWORD) override { return DS_OK; }
  HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY,
                         D3DVALUE topZ, DWORD apply) override;
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT CommitDeferredSettings() override;

 private:
  VxnDirectSound3DListener mWorker;
};

}  // namespace Vexilon
