// The force-feedback device calls: a device made from a HID device's
// service object, its capabilities, properties and effects. Each call
// answers an HRESULT-style code: FF_OK, or one of the FFERR_ codes.
//
// The devices come from SDL2's haptic interface, unless a test has put a
// backend of its own in their place (ffhost::SetBackend).
#pragma once

#include <cstdint>
#include <memory>

#include "HIDUtilities.h"

using FFResult = std::int32_t;
enum : FFResult {
  FF_OK = 0,
  FF_FALSE = 1,
  FFERR_NOINTERFACE = static_cast<FFResult>(0x80000004),
  FFERR_INVALIDPARAM = static_cast<FFResult>(0x80070057),
  FFERR_OUTOFMEMORY = static_cast<FFResult>(0x8007000E),
  FFERR_UNSUPPORTED = static_cast<FFResult>(0x80004001),
  FFERR_DEVICEFULL = static_cast<FFResult>(0x80040201),
  FFERR_INTERNAL = static_cast<FFResult>(0x80040203),
};

// An effect type: the framework's 16-byte type identifier.
struct FFEffectType {
  std::uint8_t bytes[16];
  bool operator==(const FFEffectType&) const = default;
};

// The twelve effect types, E559C4xx-C5CD-11D6-8A1C-00039353BD00 with xx
// from 0x60 (constant force) to 0x6B (custom force).
FFEffectType FFEffectTypeNumbered(std::uint8_t lastByteOfFirstGroup);

struct FFENVELOPE {
  std::uint32_t dwSize;
  std::uint32_t dwAttackLevel;
  std::uint32_t dwAttackTime;
  std::uint32_t dwFadeLevel;
  std::uint32_t dwFadeTime;
};
struct FFCONSTANTFORCE {
  std::int32_t lMagnitude;
};
struct FFRAMPFORCE {
  std::int32_t lStart;
  std::int32_t lEnd;
};
struct FFPERIODIC {
  std::uint32_t dwMagnitude;
  std::int32_t lOffset;
  std::uint32_t dwPhase;
  std::uint32_t dwPeriod;
};
struct FFCONDITION {
  std::int32_t lOffset;
  std::int32_t lPositiveCoefficient;
  std::int32_t lNegativeCoefficient;
  std::uint32_t dwPositiveSaturation;
  std::uint32_t dwNegativeSaturation;
  std::int32_t lDeadBand;
};

// An effect's parameters; times in microseconds, levels 0 to 10,000.
struct FFEFFECT {
  std::uint32_t dwSize;
  std::uint32_t dwFlags;
  std::uint32_t dwDuration;
  std::uint32_t dwSamplePeriod;
  std::uint32_t dwGain;
  std::uint32_t dwTriggerButton;
  std::uint32_t dwTriggerRepeatInterval;
  std::uint32_t cAxes;
  std::uint32_t* rgdwAxes;
  std::int32_t* rglDirection;
  FFENVELOPE* lpEnvelope;
  std::uint32_t cbTypeSpecificParams;
  void* lpvTypeSpecificParams;
  std::uint32_t dwStartDelay;
};

struct FFCAPABILITIES {
  std::uint32_t ffSpecVer[4];
  std::uint32_t supportedEffects;
  std::uint32_t emulatedEffects;
  std::uint32_t subType;
  std::uint32_t numFfAxes;
  std::uint8_t ffAxes[32];
  std::uint32_t storageCapacity;
  std::uint32_t playbackCapacity;
  std::uint32_t firmwareVer[4];
  std::uint32_t hardwareVer[4];
  std::uint32_t driverVer[4];
};

enum : std::uint32_t { FFPROP_FFGAIN = 1, FFPROP_AUTOCENTER = 3 };

namespace ffhost {

// One open force-feedback device and its effects (effects are numbered by
// the device, from 1).
class Device {
 public:
  virtual ~Device() = default;
  virtual FFResult GetCapabilities(FFCAPABILITIES* capabilities) = 0;
  virtual FFResult SetProperty(std::uint32_t property, const void* value) = 0;
  virtual FFResult CreateEffect(const FFEffectType& type, const FFEFFECT* effect, std::uint32_t* effectId) = 0;
  virtual FFResult ReleaseEffect(std::uint32_t effectId) = 0;
  virtual FFResult SetParameters(std::uint32_t effectId, const FFEFFECT* effect, std::uint32_t flags) = 0;
  virtual FFResult Start(std::uint32_t effectId, std::uint32_t iterations, std::uint32_t flags) = 0;
  virtual FFResult Stop(std::uint32_t effectId) = 0;
  virtual FFResult GetStatus(std::uint32_t effectId, std::uint32_t* status) = 0;
  virtual FFResult Download(std::uint32_t effectId) = 0;
};

// Where devices come from.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool IsForceFeedback(const recDevice& device) = 0;
  // Null when the device cannot be opened for force feedback.
  virtual std::unique_ptr<Device> Open(const recDevice& device, HIDServiceRef service) = 0;
};

// Puts a backend in place of SDL's haptic devices; null puts SDL back.
// The backend must outlive every device it opened.
void SetBackend(Backend* backend);

}  // namespace ffhost

using FFDeviceObjectReference = struct FFDeviceObject*;
using FFEffectObjectReference = struct FFEffectObject*;

// FF_OK when the device can play effects, else FFERR_NOINTERFACE.
FFResult FFIsForceFeedback(HIDServiceRef service);
FFResult FFCreateDevice(HIDServiceRef service, FFDeviceObjectReference* device);
FFResult FFReleaseDevice(FFDeviceObjectReference device);
FFResult FFDeviceGetForceFeedbackCapabilities(FFDeviceObjectReference device, FFCAPABILITIES* capabilities);
FFResult FFDeviceSetForceFeedbackProperty(FFDeviceObjectReference device, std::uint32_t property, const void* value);
// A null type (an effect the framework does not know) is FFERR_UNSUPPORTED.
FFResult FFDeviceCreateEffect(FFDeviceObjectReference device, const FFEffectType* type, const FFEFFECT* effect,
                              FFEffectObjectReference* effectReference);
FFResult FFDeviceReleaseEffect(FFDeviceObjectReference device, FFEffectObjectReference effect);
FFResult FFEffectSetParameters(FFEffectObjectReference effect, const FFEFFECT* parameters, std::uint32_t flags);
FFResult FFEffectStart(FFEffectObjectReference effect, std::uint32_t iterations, std::uint32_t flags);
FFResult FFEffectStop(FFEffectObjectReference effect);
FFResult FFEffectGetEffectStatus(FFEffectObjectReference effect, std::uint32_t* status);
FFResult FFEffectDownload(FFEffectObjectReference effect);
