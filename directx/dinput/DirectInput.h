// DirectInput 8: the records, constants, identifiers and the three COM
// interfaces the layer gives its callers. Records keep the published
// 32-bit layouts where they hold no pointer; a record with a pointer keeps
// its fields in order with the pointer widened.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DirectXResults.h"
#include "WinCOM.h"
#include "WinTypes.h"

namespace Vexilon {

// Results.
inline constexpr HRESULT DI_OK = 0;
// These three share the value 1, which is a success code, so SUCCEEDED holds for them. Only the
// call that returned it tells which is meant, and a caller that cares must compare with DI_OK.
inline constexpr HRESULT DI_NOEFFECT = 1;
inline constexpr HRESULT DI_BUFFEROVERFLOW = 1;
inline constexpr HRESULT DI_NOTATTACHED = 1;
// The top bit marks a failure. Codes of the form 0x8007xxxx carry a Win32 error number in their
// low half: 0x8007000C holds 12.
inline constexpr HRESULT DIERR_NOTFOUND = static_cast<HRESULT>(0x80070002);
inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000C);
inline constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015);
inline constexpr HRESULT DIERR_NOTBUFFERED = static_cast<HRESULT>(0x80040207);
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154);

// Published identifiers.
extern const GUID GUID_SysMouse;
// Identifiers are compared by value, not by address. A property key is the exception, as it may be
// the address of a GUID.
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_Joystick;
extern const GUID IID_IDirectInput8A;
extern const GUID IID_IDirectInputDevice8A;
extern const GUID IID_IDirectInputEffect;
extern const GUID GUID_XAxis, GUID_YAxis, GUID_ZAxis, GUID_RxAxis, GUID_RyAxis, GUID_RzAxis, GUID_Slider;
extern const GUID GUID_Button, GUID_Key, GUID_POV, GUID_Unknown;
extern const GUID GUID_ConstantForce, GUID_RampForce, GUID_Square, GUID_Sine, GUID_Triangle, GUID_SawtoothUp,
    GUID_SawtoothDown, GUID_Spring, GUID_Damper, GUID_Inertia, GUID_Friction, GUID_CustomForce;

// Device classes, enumeration flags and device types.
enum : DWORD {
  // One enum holds several families whose values overlap: DI8DEVCLASS_DEVICE, DIEDFL_ATTACHEDONLY
  // and DIEDBS_MAPPEDPRI1 are all 1. The compiler will not notice a constant from the wrong
  // family. The classes are plain alternatives and not bits, so 3 means keyboards and not 1 and 2
  // together.
  DI8DEVCLASS_ALL = 0,
  DI8DEVCLASS_DEVICE = 1,
  DI8DEVCLASS_POINTER = 2,
  DI8DEVCLASS_KEYBOARD = 3,
  DI8DEVCLASS_GAMECTRL = 4,
  // From here the DIEDFL values are bits that may be combined: attached devices with force
  // feedback are 1 | 0x100 = 0x101.
  DIEDFL_ATTACHEDONLY = 1,
  DIEDFL_FORCEFEEDBACK = 0x100,
  DIEDFL_INCLUDEHIDDEN = 0x40000,
  DIEDBSFL_THISUSER = 0x10,
  DIEDBS_MAPPEDPRI1 = 1,
  DIEDBS_MAPPEDPRI2 = 2,
  DIEDBS_RECENTDEVICE = 0x10,
  DIEDBS_NEWDEVICE = 0x20,
  DI8DEVTYPE_MOUSE_SYSTEM = 0x12,
  DI8DEVTYPE_KEYBOARD_SYSTEM = 0x13,
  // This bit lies above the low 16 that hold the type and subtype, so it can be set along with
  // them. Mask it off before comparing types.
  DI8DEVTYPE_HID = 0x10000,
};

// Cooperative levels, data reads, property lookups.
enum : DWORD {
  // A level joins one of the first two with one of the next two, such as DISCL_NONEXCLUSIVE |
  // DISCL_BACKGROUND = 2 | 8 = 10.
  DISCL_EXCLUSIVE = 1,
  DISCL_NONEXCLUSIVE = 2,
  DISCL_FOREGROUND = 4,
  DISCL_BACKGROUND = 8,
  DIGDD_PEEK = 1,
  // These say how to read the object number beside them: not at all for the whole device, as an
  // offset in the data format, or as an object id. They are alternatives, not bits.
  DIPH_DEVICE = 0,
  DIPH_BYOFFSET = 1,
  DIPH_BYID = 2,
  DIPROPAXISMODE_ABS = 0,
  DIPROPAXISMODE_REL = 1,
  DIDC_ATTACHED = 1,
  DIDC_POLLEDDEVICE = 2,
  DIDC_POLLEDDATAFORMAT = 8,
  DIDC_FORCEFEEDBACK = 0x100,
  // Zero means no filter, so it cannot be tested for as a bit.
  DIDFT_ALL = 0,
  // Axis and button each cover two bits, 1 | 2 and 4 | 8, for their two kinds. Test a type with &
  // and a nonzero result; comparing for equality would miss an object that has just one of the
  // bits.
  DIDFT_AXIS = 3,
  DIDFT_BUTTON = 12,
  DIDFT_POV = 16,
  DIDFT_FFACTUATOR = 0x01000000,
  DIDFT_FFEFFECTTRIGGER = 0x02000000,
  DIDFT_VENDORDEFINED = 0x04000000,
  DIA_APPMAPPED = 2,
  DIA_APPNOMAP = 4,
  DIA_APPFIXED = 0x10,
  DIAH_USERCONFIG = 1,
  // These tell whether the axes and trigger button of an effect are named by object id or by
  // offset in the data format.
  DIEFF_OBJECTIDS = 1,
  DIEFF_OBJECTOFFSETS = 2,
  DIEP_DURATION = 1,
  DIEP_SAMPLEPERIOD = 2,
  DIVIRTUAL_DRIVING_RACE = 0x01000000,
};

// Property numbers: the published ones and the layer's private ones, used
// by virtual devices and the calibration tool.
enum : DWORD {
  DIPROP_BUFFERSIZE = 1,
  DIPROP_AXISMODE = 2,
  DIPROP_RANGE = 4,
  DIPROP_AUTOCENTER = 9,
  kPropertyCentreGain = 10000,
  kPropertyElementInfo = 10001,
  kPropertyAutoCalibrate = 10002,
  kPropertyHIDDevice = 10003,
  kPropertyRename = 10011,
  kPropertyNewMapping = 10012,
  kPropertyMapping = 10013,
  kPropertyDeleteMapping = 10014,
  kPropertyPhysicalNames = 10015,
  kPropertyDeleteDevice = 10016,
};
// A property argument: a GUID's address, or a number passed in its place
// (the published ones are at most 1024, the layer's own from 10000; no
// object lies in the first 64 KB of memory, so anything below is a number).
using PropertyKey = std::uintptr_t;
// 0xFFFF is the last value below 64 KB. A key of 10001 is therefore a number, and a larger key
// must be turned back into a GUID pointer. Check this before following the key as an address.
inline constexpr PropertyKey kMaxPropertyNumber = 0xFFFF;

struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
  // This is 32 bits wide here, which keeps the record at 20 bytes in a 64-bit build. It cannot
  // carry a 64-bit pointer.
  DWORD uAppData;
};
static_assert(sizeof(DIDEVICEOBJECTDATA) == 20);

struct DIPROPHEADER {
  // dwSize is the size of the whole record that starts with this header, and dwHeaderSize that of
  // the header alone: 20 and 16 for a DIPROPDWORD.
  DWORD dwSize;
  DWORD dwHeaderSize;
  // What this number means depends on dwHow, which takes one of the DIPH values.
  DWORD dwObj;
  DWORD dwHow;
};
static_assert(sizeof(DIPROPHEADER) == 16);
struct DIPROPDWORD {
  // The header has to stay the first member. The property calls take a DIPROPHEADER pointer, and
  // the full record is reached by casting it.
  DIPROPHEADER diph;
  DWORD dwData;
};
static_assert(sizeof(DIPROPDWORD) == 20);
struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};
static_assert(sizeof(DIPROPRANGE) == 24);

// With an 8-byte pointer a record takes 24 bytes, not the published 16. Step through the entries
// as a typed array and never by dwObjSize.
struct DIOBJECTDATAFORMAT {
  const GUID* pguid;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
};
// The first two sizes keep their published values even where the real ones differ: with 8-byte
// pointers this struct takes 32 bytes. They must not be checked against sizeof.
struct DIDATAFORMAT {
  DWORD dwSize;  // 24, as published
  DWORD dwObjSize;  // 16, as published
  DWORD dwFlags;
  DWORD dwDataSize;
  // The number of entries that rgodf points to; the format holds only the pointer.
  DWORD dwNumObjs;
  const DIOBJECTDATAFORMAT* rgodf;
};
extern const DIDATAFORMAT c_dfDIJoystick;
extern const DIDATAFORMAT c_dfDIJoystick2;
bool IsJoystickFormat(const DIDATAFORMAT* format);

struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};
static_assert(sizeof(DIDEVCAPS) == 44);

// The name arrays have this fixed length, terminator included, and the sizes asserted for the
// records below depend on it.
inline constexpr std::size_t kNameLength = 260;

#pragma pack(push, 4)
// The parts add up to 4 + 16 + 16 + 4 + 260 + 260 + 16 + 2 + 2 = 580 with no padding. A field
// added or widened here trips the assertion.
struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  char tszInstanceName[kNameLength];
  char tszProductName[kNameLength];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
static_assert(sizeof(DIDEVICEINSTANCEA) == 580);

struct DIDEVICEOBJECTINSTANCEA {
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
  char tszName[kNameLength];
  // The fields before this one take 292 bytes and those from here on take 24, which gives the
  // asserted 316.
  DWORD dwFFMaxForce;
  DWORD dwFFForceResolution;
  WORD wCollectionNumber;
  WORD wDesignatorIndex;
  WORD wUsagePage;
  WORD wUsage;
  DWORD dwDimension;
  WORD wExponent;
  WORD wReportId;
};
static_assert(sizeof(DIDEVICEOBJECTINSTANCEA) == 316);
#pragma pack(pop)

struct DIMOUSESTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16);

// The six axes and two sliders take 32 bytes and the four POVs 16, so the buttons start at 48 and
// end at 80.
struct DIJOYSTATE {
  LONG lX, lY, lZ, lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);
static_assert(offsetof(DIJOYSTATE, rgbButtons) == 48);

// This begins just like DIJOYSTATE, so axes, sliders, POVs and the first 32 buttons have the same
// offsets in both. The buttons end at 48 + 128 = 176, and three groups of 32 bytes follow, making
// 272.
struct DIJOYSTATE2 {
  LONG lX, lY, lZ, lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[128];
  LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
  LONG rglVSlider[2];
  LONG lAX, lAY, lAZ, lARx, lARy, lARz;
  LONG rglASlider[2];
  LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
  LONG rglFSlider[2];
};
static_assert(sizeof(DIJOYSTATE2) == 272);

// The element information record of property 10001.
struct DIPROPELEMENTINFO {
  // The fixed part is 16 + 5 * 4 = 36 bytes, the two names add 520, and the GUID and object id 20
  // more: 576 in all.
  DIPROPHEADER diph;
  LONG rawValue;
  LONG scaledValue;
  DWORD elementId;  // the element, by the layer's table of element ids
  DWORD isVirtual;
  DWORD isMapped;
  char deviceName[kNameLength];
  char elementName[kNameLength];
  GUID deviceInstance;
  DWORD objectId;
};
static_assert(sizeof(DIPROPELEMENTINFO) == 576);

struct DIENVELOPE {
  DWORD dwSize;
  DWORD dwAttackLevel;
  DWORD dwAttackTime;
  DWORD dwFadeLevel;
  DWORD dwFadeTime;
};
// No size is asserted here because the pointers change it between 32-bit and 64-bit builds.
struct DIEFFECT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDuration;
  DWORD dwSamplePeriod;
  DWORD dwGain;
  DWORD dwTriggerButton;
  DWORD dwTriggerRepeatInterval;
  // One count serves two arrays: rgdwAxes and rglDirection must both have this many entries.
  DWORD cAxes;
  DWORD* rgdwAxes;
  LONG* rglDirection;
  DIENVELOPE* lpEnvelope;
  // The size in bytes of the block behind the next pointer. The block's type depends on the kind
  // of effect, so this size is the only check on it.
  DWORD cbTypeSpecificParams;
  void* lpvTypeSpecificParams;
  DWORD dwStartDelay;
};
struct DIEFFECTINFOA {
  DWORD dwSize;
  GUID guid;
  DWORD dwEffType;
  DWORD dwStaticParams;
  DWORD dwDynamicParams;
  // The name starts at 4 + 16 + 3 * 4 = 32, as the assertion demands.
  char tszName[kNameLength];
};
static_assert(offsetof(DIEFFECTINFOA, tszName) == 32);

// The name pointer widens this record in a 64-bit build, so the actions must be stepped through as
// a typed array and not by the 32-bit record size.
struct DIACTIONA {
  DWORD uAppData;
  DWORD dwSemantic;
  DWORD dwFlags;
  const char* lptszActionName;
  GUID guidInstance;
  DWORD dwObjID;
  DWORD dwHow;
};
struct DIACTIONFORMATA {
  DWORD dwSize;  // 328 and more
  DWORD dwActionSize;
  DWORD dwDataSize;
  DWORD dwNumActions;
  DIACTIONA* rgoAction;
  GUID guidActionMap;
  DWORD dwGenre;
  DWORD dwBufferSize;
  LONG lAxisMin;
  LONG lAxisMax;
  HANDLE hInstString;
  DWORD ftTimeStamp[2];
  DWORD dwCRC;
  char tszActionMap[kNameLength];
};
// This is the size with 4-byte pointers and handles: 16 for the four counts, 4, 16, 16, 4, 8, 4,
// and 260 for the name. With wider pointers the struct is larger, so sizeof cannot stand in for
// this constant.
inline constexpr DWORD kActionFormatSize = 328;

class IDirectInputDevice8A;
class IDirectInputEffect;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* reference);
using LPDIENUMDEVICESBYSEMANTICSCBA = BOOL (*)(const DIDEVICEINSTANCEA* instance, IDirectInputDevice8A* device,
                                               DWORD flags, DWORD remaining, void* reference);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object, void* reference);
using LPDICONFIGUREDEVICESCALLBACK = BOOL (*)(Wyndle::IUnknown* target, void* reference);

// The order of the virtual methods fixes their places in the vtable, here and in the two
// interfaces below. Moving a method, or adding one in the middle, breaks callers built against the
// earlier order.
class IDirectInputEffect : public Wyndle::IUnknown {
 public:
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& guid) = 0;
  virtual HRESULT GetEffectGuid(GUID* guid) = 0;
  virtual HRESULT GetParameters(DIEFFECT* effect, DWORD flags) = 0;
  virtual HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) = 0;
  virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetEffectStatus(DWORD* status) = 0;
  virtual HRESULT Download() = 0;
  virtual HRESULT Unload() = 0;
  virtual HRESULT Escape(void* escape) = 0;
};

class IDirectInputDevice8A : public Wyndle::IUnknown {
 public:
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference, DWORD flags) = 0;
  // The key is a number or a GUID's address, told apart by kMaxPropertyNumber. The record is the
  // header at the front of a larger one, whose size the caller states in dwSize.
  virtual HRESULT GetProperty(PropertyKey property, DIPROPHEADER* record) = 0;
  virtual HRESULT SetProperty(PropertyKey property, const DIPROPHEADER* record) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // The size has to match dwDataSize of the format that was set, since the device fills the
  // caller's memory by that format's offsets.
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
  // count works both ways: it brings in the room in records and takes back the number delivered.
  // DI_BUFFEROVERFLOW is a success code, so lost records show only when the result is compared
  // with it.
  virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) = 0;
  // The format must be set before the device is acquired, because it lays out the state and gives
  // the offsets used in buffered data.
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetEventNotification(HANDLE event) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCEA* object, DWORD which, DWORD how) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) = 0;
  virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& guid) = 0;
  virtual HRESULT CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out,
                               Wyndle::IUnknown* outer) = 0;
  // The callback is an untyped pointer here and in the other effect enumerations, so the compiler
  // cannot check its signature as it does for EnumObjects.
  virtual HRESULT EnumEffects(void* callback, void* reference, DWORD type) = 0;
  virtual HRESULT GetEffectInfo(DIEFFECTINFOA* info, const GUID& guid) = 0;
  virtual HRESULT GetForceFeedbackState(DWORD* state) = 0;
  virtual HRESULT SendForceFeedbackCommand(DWORD command) = 0;
  virtual HRESULT EnumCreatedEffectObjects(void* callback, void* reference, DWORD flags) = 0;
  virtual HRESULT Escape(void* escape) = 0;
  virtual HRESULT Poll() = 0;
  virtual HRESULT SendDeviceData(DWORD recordSize, const DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) = 0;
  virtual HRESULT EnumEffectsInFile(const char* file, void* callback, void* reference, DWORD flags) = 0;
  virtual HRESULT WriteEffectToFile(const char* file, DWORD count, void* effects, DWORD flags) = 0;
  // This fills in the format's actions with the objects they map to, and SetActionMap then applies
  // the result. The order is therefore build first, then set.
  virtual HRESULT BuildActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags) = 0;
  virtual HRESULT SetActionMap(DIACTIONFORMATA* format, const char* user, DWORD flags) = 0;
  virtual HRESULT GetImageInfo(void* header) = 0;
};

class IDirectInput8A : public Wyndle::IUnknown {
 public:
  // As is usual in COM, the device comes back with a reference that the caller must release.
  virtual HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8A** out, Wyndle::IUnknown* outer) = 0;
  virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKA callback, void* reference, DWORD flags) = 0;
  virtual HRESULT GetDeviceStatus(const GUID& guid) = 0;
  virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
  virtual HRESULT FindDevice(const GUID& guid, const char* name, GUID* instance) = 0;
  virtual HRESULT EnumDevicesBySemantics(const char* user, DIACTIONFORMATA* format,
                                         LPDIENUMDEVICESBYSEMANTICSCBA callback, void* reference, DWORD flags) = 0;
  virtual HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback, void* parameters, DWORD flags,
                                   void* reference) = 0;
};

}  // namespace Vexilon

// The entry: only IID_IDirectInput8A is made.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID interfaceId, void** out,
                           Wyndle::IUnknown* outer);
