// The DirectSound 8 interfaces the game calls, with their records, flags,
// codes and interface identifiers (the published values). Every interface
// is a Wyndle::IUnknown whose own methods follow in the published order.
//
// Records keep the published layouts of 32-bit fields in the machine's
// order; the two that hold a pointer (the buffer description's format and a
// notification's event) hold a full 64-bit pointer in its place.
#pragma once

#include <cstdint>

#include "DirectXResults.h"
#include "WinCOM.h"
#include "WinWaveFormat.h"

// Interface identifiers.
inline constexpr IID IID_IDirectSound{0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// IID_IDirectSound, this one and the next two differ in their first field alone, which runs from
// 0x279AFA83 to 0x279AFA86; one wrong digit there names a different interface.
inline constexpr IID IID_IDirectSound3DListener{
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSoundBuffer{0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound3DBuffer{
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSoundNotify{0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};
inline constexpr IID IID_IDirectSoundBuffer8{
    0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};

// Results.
constexpr HRESULT DS_OK = 0;
// The literal is too large for a signed 32-bit integer, so the cast is what gives an HRESULT with
// its top bit set, the mark of failure. Callers that test for a negative result depend on it.
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001E);

// Buffer flags.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
// Single bits, meant to be combined in dwFlags and tested with a mask: 0x10 | 0x80 asks for 3D and
// volume control together. Comparing the whole field with one flag would miss such a mix.
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

// The groups from here on reuse the same low values: 0x1 means looping to Play, the write cursor
// to Lock and playing in GetStatus. All are plain DWORDs, so the compiler does not notice a flag
// from the wrong group.
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
// Looping is 0x4 in a status but 0x1 in the flags of Play, so play flags have to be translated,
// not copied, when a status is put together.
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSSPEAKER_STEREO = 0x4;
// A marker in dwOffset for the moment the buffer stops, not a byte position. It cannot clash with
// a real one: CheckBufferDescription accepts at most 2^31 bytes, so the last offset is 0x7FFFFFFF.
// Test for it before any range check on the offset.
constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFF;

// Volumes are attenuations in hundredths of a decibel: 0 is the sound as recorded, -600 is 6 dB
// quieter, and -10000 (100 dB down) counts as silence. No positive value is in range.
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBVOLUME_MIN = -10000;

// 3D settings: applied at once, or kept until CommitDeferredSettings.
constexpr DWORD DS3D_IMMEDIATE = 0x0;
// IsImmediate compares with DS3D_IMMEDIATE alone, so any nonzero value defers a setting just as
// this one does.
constexpr DWORD DS3D_DEFERRED = 0x1;
constexpr DWORD DS3DMODE_NORMAL = 0x0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 0x1;
constexpr DWORD DS3DMODE_DISABLE = 0x2;

using D3DVALUE = float;
// Embedded by value in the two 3D records, so a field added here or a wider D3DVALUE would move
// the fields that follow it there.
struct D3DVECTOR {
  D3DVALUE x;
  D3DVALUE y;
  D3DVALUE z;
};
static_assert(sizeof(D3DVECTOR) == 12);

namespace Vexilon {

// GetCaps fills this record with one positional initialiser, so moving or inserting a field
// silently shifts the values after it. The 24 fields of 4 bytes make the 96 checked below.
struct _DSCAPS {
  // Set by the caller before the call: GetCaps refuses a record whose size is not 96 and leaves it
  // unchanged.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMinSecondarySampleRate;
  DWORD dwMaxSecondarySampleRate;
  DWORD dwPrimaryBuffers;
  DWORD dwMaxHwMixingAllBuffers;
  DWORD dwMaxHwMixingStaticBuffers;
  DWORD dwMaxHwMixingStreamingBuffers;
  DWORD dwFreeHwMixingAllBuffers;
  DWORD dwFreeHwMixingStaticBuffers;
  DWORD dwFreeHwMixingStreamingBuffers;
  DWORD dwMaxHw3DAllBuffers;
  DWORD dwMaxHw3DStaticBuffers;
  DWORD dwMaxHw3DStreamingBuffers;
  DWORD dwFreeHw3DAllBuffers;
  DWORD dwFreeHw3DStaticBuffers;
  DWORD dwFreeHw3DStreamingBuffers;
  DWORD dwTotalHwMemBytes;
  DWORD dwFreeHwMemBytes;
  DWORD dwMaxContigFreeHwMemBytes;
  DWORD dwUnlockTransferRateHwBuffers;
  DWORD dwPlayCpuOverheadSwBuffers;
  DWORD dwReserved1;
  // GetCaps carries the caller's value over, whereas dwReserved1 is set to 0.
  DWORD dwReserved2;
};
static_assert(sizeof(_DSCAPS) == 96);

struct _DSBCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};
static_assert(sizeof(_DSBCAPS) == 20);

// Four DWORDs fill 16 bytes, so the 8-byte pointer falls on its natural boundary without padding:
// 16 + 8 + 16 = 40. A DWORD added before the pointer would bring 4 bytes of padding with it.
struct _DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  // For a secondary buffer, a whole number of frames: at 4 bytes a frame 1000 is accepted and 1002
  // is not. CheckBufferDescription does not look at it for a primary buffer.
  DWORD dwBufferBytes;
  DWORD dwReserved;
  // May be null for a primary buffer; for a secondary one CheckBufferDescription answers null with
  // kResultNullPointer.
  WAVEFORMATEX* lpwfxFormat;
  GUID guid3DAlgorithm;
};
static_assert(sizeof(_DSBUFFERDESC) == 40);

// The handle needs 8-byte alignment, so 4 bytes of padding follow the offset: 4 + 4 + 8 = 16.
// SetNotificationPositions takes an array of these, which makes 16 the stride between entries too.
struct _DSBPOSITIONNOTIFY {
  DWORD dwOffset;
  HANDLE hEventNotify;
};
static_assert(sizeof(_DSBPOSITIONNOTIFY) == 16);

// Ten fields, 64 bytes: three vectors of 12 and seven values of 4. The listener's record is also
// 64 bytes long, so dwSize cannot tell the two apart.
struct _DS3DBUFFER {
  DWORD dwSize;
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  // Whole numbers here; the mixer takes floats, and VxnDirectSound3DBuffer::SetConeAngles converts
  // them.
  DWORD dwInsideConeAngle;
  DWORD dwOutsideConeAngle;
  D3DVECTOR vConeOrientation;
  LONG lConeOutsideVolume;
  D3DVALUE flMinDistance;
  D3DVALUE flMaxDistance;
  DWORD dwMode;
};
static_assert(sizeof(_DS3DBUFFER) == 64);

// Four vectors of 12 bytes and four values of 4 come to 64.
struct _DS3DLISTENER {
  DWORD dwSize;
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  D3DVECTOR vOrientFront;
  D3DVECTOR vOrientTop;
  D3DVALUE flDistanceFactor;
  D3DVALUE flRolloffFactor;
  D3DVALUE flDopplerFactor;
};
static_assert(sizeof(_DS3DLISTENER) == 64);

// Declared ahead because the two interfaces name each other: IDirectSound hands out buffers, and a
// buffer's Initialize takes an IDirectSound.
class IDirectSoundBuffer;

// The order of the virtual methods, here and in the interfaces below, fixes their places in the
// virtual table. Code compiled against another order would call the wrong method, so nothing may
// be inserted or sorted.
class IDirectSound : public Wyndle::IUnknown {
 public:
  virtual HRESULT CreateSoundBuffer(const _DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                    Wyndle::IUnknown* outer) = 0;
  virtual HRESULT GetCaps(_DSCAPS* caps) = 0;
  // The source has to be a buffer of this layer: the worker looks for its own BufferAdaptor behind
  // the pointer and answers kResultInvalidArgument for any other implementation.
  virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** duplicate) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual HRESULT Compact() = 0;
  virtual HRESULT GetSpeakerConfig(DWORD* config) = 0;
  virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
  virtual HRESULT Initialize(const GUID* device) = 0;
};

class IDirectSoundBuffer : public Wyndle::IUnknown {
 public:
  virtual HRESULT GetCaps(_DSBCAPS* caps) = 0;
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  virtual HRESULT Initialize(IDirectSound* owner, const _DSBUFFERDESC* description) = 0;
  // The buffer is a ring, so a span that passes its end comes back in two regions. Locking 300
  // bytes at offset 900 of a 1000-byte buffer gives 100 bytes at the end and 200 at the start;
  // without a wrap the second region is empty.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* size1, void** region2, DWORD* size2,
                       DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  // Takes back the pointers Lock gave out, with the number of bytes written in each region.
  virtual HRESULT Unlock(void* region1, DWORD size1, void* region2, DWORD size2) = 0;
  virtual HRESULT Restore() = 0;
};

// Derives from IDirectSoundBuffer, so its three methods come after the inherited ones and a
// pointer to it serves wherever a plain buffer is expected.
class IDirectSoundBuffer8 : public IDirectSoundBuffer {
 public:
  virtual HRESULT SetFX(DWORD count, void* descriptions, DWORD* results) = 0;
  virtual HRESULT AcquireResources(DWORD flags, DWORD count, DWORD* results) = 0;
  virtual HRESULT GetObjectInPath(const GUID& object, DWORD index, const GUID& interfaceId, void** result) = 0;
};

class IDirectSound3DBuffer : public Wyndle::IUnknown {
 public:
  virtual HRESULT GetAllParameters(_DS3DBUFFER* parameters) = 0;
  virtual HRESULT GetConeAngles(DWORD* inside, DWORD* outside) = 0;
  virtual HRESULT GetConeOrientation(D3DVECTOR* orientation) = 0;
  virtual HRESULT GetConeOutsideVolume(LONG* volume) = 0;
  virtual HRESULT GetMaxDistance(D3DVALUE* distance) = 0;
  virtual HRESULT GetMinDistance(D3DVALUE* distance) = 0;
  virtual HRESULT GetMode(DWORD* mode) = 0;
  virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
  virtual HRESULT SetAllParameters(const _DS3DBUFFER* parameters, DWORD apply) = 0;
  virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
  virtual HRESULT SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
  virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
  virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
  virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
};

class IDirectSound3DListener : public Wyndle::IUnknown {
 public:
  virtual HRESULT GetAllParameters(_DS3DLISTENER* parameters) = 0;
  virtual HRESULT GetDistanceFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetDopplerFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
  virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
  virtual HRESULT GetRolloffFactor(D3DVALUE* factor) = 0;
  virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
  virtual HRESULT SetAllParameters(const _DS3DLISTENER* parameters, DWORD apply) = 0;
  virtual HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) = 0;
  virtual HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) = 0;
  // Front first, then top, as six loose floats; GetOrientation uses two vectors for the same data.
  // A swapped pair compiles without complaint.
  virtual HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY,
                                 D3DVALUE topZ, DWORD apply) = 0;
  virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  virtual HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) = 0;
  virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
  // Found on the listener alone, yet it also applies what was deferred through the 3D buffers,
  // since the worker commits the mixer's channels along with the listener.
  virtual HRESULT CommitDeferredSettings() = 0;
};

class IDirectSoundNotify : public Wyndle::IUnknown {
 public:
  virtual HRESULT SetNotificationPositions(DWORD count, const _DSBPOSITIONNOTIFY* positions) = 0;
};

}  // namespace Vexilon

// The names the game's code uses.
using DSCAPS = Vexilon::_DSCAPS;
using DSBCAPS = Vexilon::_DSBCAPS;
using DSBUFFERDESC = Vexilon::_DSBUFFERDESC;
using DSBPOSITIONNOTIFY = Vexilon::_DSBPOSITIONNOTIFY;
using DS3DBUFFER = Vexilon::_DS3DBUFFER;
using DS3DLISTENER = Vexilon::_DS3DLISTENER;
using LPDIRECTSOUND = Vexilon::IDirectSound*;
using LPDIRECTSOUNDBUFFER = Vexilon::IDirectSoundBuffer*;
using LPDIRECTSOUNDBUFFER8 = Vexilon::IDirectSoundBuffer8*;
using LPDIRECTSOUND3DBUFFER = Vexilon::IDirectSound3DBuffer*;
using LPDIRECTSOUND3DLISTENER = Vexilon::IDirectSound3DListener*;
using LPDIRECTSOUNDNOTIFY = Vexilon::IDirectSoundNotify*;
