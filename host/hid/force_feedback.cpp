// The force-feedback calls over a backend: SDL2's haptic devices unless a
// test put its own in place.
#include "ForceFeedback.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "hid_host.h"

// Only the fourth byte varies between the types, and SDLDevice reads the kind back from that byte,
// bytes[3].
FFEffectType FFEffectTypeNumbered(std::uint8_t lastByteOfFirstGroup) {
  return FFEffectType{{0xE5, 0x59, 0xC4, lastByteOfFirstGroup, 0xC5, 0xCD, 0x11, 0xD6, 0x8A, 0x1C, 0x00, 0x03, 0x93,
                       0x53, 0xBD, 0x00}};
}

namespace {

// The values are consecutive and their order matters: Translate tests ranges of them and subtracts
// the first of a range to index its SDL tables.
enum : std::uint8_t {
  kConstant = 0x60,
  kRamp,
  kSquare,
  kSine,
  kTriangle,
  kSawtoothUp,
  kSawtoothDown,
  kSpring,
  kDamper,
  kInertia,
  kFriction,
  kCustom,
};

// Levels of 0 to 10,000 as SDL's 16-bit ones.
Sint16 Level(std::int32_t level) {
  // Clamping first keeps the product within 32 bits: 10,000 * 32767 is 327,670,000. A level of
  // 5000 gives 16383, and -10,000 gives -32767.
  return static_cast<Sint16>(std::clamp(level, -10000, 10000) * 32767 / 10000);
}
// The unsigned counterpart, for saturations and dead bands: 10,000 or more gives 65535, 5000 gives
// 32767.
Uint16 Positive(std::uint32_t level) { return static_cast<Uint16>(std::min<std::uint32_t>(level, 10000) * 65535 / 10000); }
// The largest value means without end and must not be divided. Other times round down: 2500 gives
// 2, and anything below 1000 gives 0.
Uint32 Milliseconds(std::uint32_t microseconds) {
  return microseconds == 0xFFFFFFFF ? SDL_HAPTIC_INFINITY : microseconds / 1000;
}

// The type-specific parameters as a T, or null when they are absent or too short to hold one, so
// that nothing is read past the caller's block. The pointer still belongs to the caller's effect.
template <typename T>
const T* Specific(const FFEFFECT& effect) {
  return effect.lpvTypeSpecificParams != nullptr && effect.cbTypeSpecificParams >= sizeof(T)
             ? static_cast<const T*>(effect.lpvTypeSpecificParams)
             : nullptr;
}

SDL_HapticDirection Direction(const FFEFFECT& effect) {
  SDL_HapticDirection direction{};
  direction.type = SDL_HAPTIC_CARTESIAN;
  // SDL's direction holds three components, so further axes are dropped; without a direction array
  // all three stay 0.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(effect.cAxes, 3) && effect.rglDirection != nullptr; ++i)
    direction.dir[i] = effect.rglDirection[i];
  return direction;
}

// The effect as SDL's record; false for a type SDL cannot play.
bool Translate(std::uint8_t kind, const FFEFFECT& effect, SDL_HapticEffect& out) {
  // Clears the whole union first, so that fields not set below are 0 whichever member is used.
  out = SDL_HapticEffect{};
  const Uint32 length = Milliseconds(effect.dwDuration);
  // SDL keeps the delay in 16 bits: 70,000,000 microseconds would be 70,000 milliseconds and is
  // capped at 65,535.
  const Uint16 delay = static_cast<Uint16>(std::min<std::uint32_t>(effect.dwStartDelay / 1000, 0xFFFF));
  if (kind == kConstant) {
    // Missing parameters do not fail the call; they give a force of level 0. In the record, the
    // two zeros after the delay stand for no trigger button and no interval, and the last four for
    // no envelope.
    const auto* force = Specific<FFCONSTANTFORCE>(effect);
    out.constant = SDL_HapticConstant{SDL_HAPTIC_CONSTANT, Direction(effect), length, delay, 0, 0,
                                      Level(force != nullptr ? force->lMagnitude : 0), 0, 0, 0, 0};
    return true;
  }
  if (kind == kRamp) {
    const auto* ramp = Specific<FFRAMPFORCE>(effect);
    out.ramp = SDL_HapticRamp{SDL_HAPTIC_RAMP, Direction(effect), length, delay, 0, 0,
                              Level(ramp != nullptr ? ramp->lStart : 0), Level(ramp != nullptr ? ramp->lEnd : 0),
                              0, 0, 0, 0};
    return true;
  }
  if (kind >= kSquare && kind <= kSawtoothDown) {
    static const Uint16 kPeriodic[] = {SDL_HAPTIC_LEFTRIGHT, SDL_HAPTIC_SINE, SDL_HAPTIC_TRIANGLE,
                                       SDL_HAPTIC_SAWTOOTHUP, SDL_HAPTIC_SAWTOOTHDOWN};
    // The values are copied so that missing parameters can be replaced by zeros.
    const auto* wave = Specific<FFPERIODIC>(effect);
    FFPERIODIC values = wave != nullptr ? *wave : FFPERIODIC{};
    // The table index is the distance from kSquare: kSine, 0x63, less 0x62 gives 1. The period
    // goes from microseconds to milliseconds, and the phase, in hundredths of a degree, is reduced
    // to one turn: 45,000 becomes 9000.
    out.periodic = SDL_HapticPeriodic{kPeriodic[kind - kSquare], Direction(effect), length, delay, 0, 0,
                                      static_cast<Uint16>(values.dwPeriod / 1000), Level(static_cast<std::int32_t>(values.dwMagnitude)),
                                      Level(values.lOffset), static_cast<Uint16>(values.dwPhase % 36000), 0, 0, 0, 0};
    return true;
  }
  if (kind >= kSpring && kind <= kFriction) {
    static const Uint16 kCondition[] = {SDL_HAPTIC_SPRING, SDL_HAPTIC_DAMPER, SDL_HAPTIC_INERTIA, SDL_HAPTIC_FRICTION};
    SDL_HapticCondition condition{};
    condition.type = kCondition[kind - kSpring];
    condition.length = length;
    condition.delay = delay;
    // One condition is read and fills entry 0 of SDL's per-axis arrays, the positive side going to
    // right and the negative side to left. Without parameters the condition stays all zero.
    if (const auto* axis = Specific<FFCONDITION>(effect)) {
      condition.right_sat[0] = Positive(axis->dwPositiveSaturation);
      condition.left_sat[0] = Positive(axis->dwNegativeSaturation);
      condition.right_coeff[0] = Level(axis->lPositiveCoefficient);
      condition.left_coeff[0] = Level(axis->lNegativeCoefficient);
      // A negative dead band counts as 0; converted to unsigned as it is, it would turn into the
      // largest one.
      condition.deadband[0] = Positive(static_cast<std::uint32_t>(std::max(axis->lDeadBand, 0)));
      condition.center[0] = Level(axis->lOffset);
    }
    out.condition = condition;
    return true;
  }
  // Reached by kCustom and by any byte outside the known kinds.
  return false;
}

// A device over an open SDL haptic handle, which it owns and closes. Effect ids are SDL's plus 1,
// so SDL's effect 0 is 1 here and each call subtracts 1 again.
class SDLDevice final : public ffhost::Device {
 public:
  explicit SDLDevice(SDL_Haptic* haptic) : mHaptic(haptic) {}
  ~SDLDevice() override { SDL_HapticClose(mHaptic); }

  FFResult GetCapabilities(FFCAPABILITIES* capabilities) override {
    *capabilities = FFCAPABILITIES{};
    capabilities->ffSpecVer[0] = 1;
    // SDL answers a negative number on failure, which becomes 0 here. The upper bound is the
    // length of ffAxes.
    capabilities->numFfAxes = static_cast<std::uint32_t>(std::clamp(SDL_HapticNumAxes(mHaptic), 0, 32));
    capabilities->storageCapacity = static_cast<std::uint32_t>(std::max(SDL_HapticNumEffects(mHaptic), 0));
    capabilities->playbackCapacity = static_cast<std::uint32_t>(std::max(SDL_HapticNumEffectsPlaying(mHaptic), 0));
    return FF_OK;
  }
  FFResult SetProperty(std::uint32_t property, const void* value) override {
    if (value == nullptr) return FFERR_INVALIDPARAM;
    // Read before the property is looked at, so value must point to a 32-bit number whichever
    // property is given.
    const auto number = *static_cast<const std::uint32_t*>(value);
    // SDL takes a strength of 0 to 100, while the property is just on or off here.
    if (property == FFPROP_AUTOCENTER) return SDL_HapticSetAutocenter(mHaptic, number != 0 ? 100 : 0) == 0 ? FF_OK : FFERR_UNSUPPORTED;
    // Gain goes from 0 to 10,000 down to SDL's 0 to 100, rounded down: 7550 gives 75.
    if (property == FFPROP_FFGAIN) return SDL_HapticSetGain(mHaptic, static_cast<int>(std::min<std::uint32_t>(number, 10000) / 100)) == 0 ? FF_OK : FFERR_UNSUPPORTED;
    return FFERR_UNSUPPORTED;
  }
  FFResult CreateEffect(const FFEffectType& type, const FFEFFECT* effect, std::uint32_t* effectId) override {
    SDL_HapticEffect record;
    // Translation comes first, so a type that cannot be played never reaches the device.
    if (effect == nullptr || !Translate(type.bytes[3], *effect, record)) return FFERR_UNSUPPORTED;
    const int id = SDL_HapticNewEffect(mHaptic, &record);
    // Any refusal by SDL is reported as a full device, and effectId is left unwritten.
    if (id < 0) return FFERR_DEVICEFULL;
    *effectId = static_cast<std::uint32_t>(id) + 1;
    // Remembered because SetParameters is given an id without a type.
    mKinds[*effectId] = type.bytes[3];
    return FF_OK;
  }
  FFResult ReleaseEffect(std::uint32_t effectId) override {
    // SDL also stops the effect if it is still running. The kind is forgotten with it, so a later
    // SetParameters with this id fails.
    SDL_HapticDestroyEffect(mHaptic, static_cast<int>(effectId) - 1);
    mKinds.erase(effectId);
    return FF_OK;
  }
  FFResult SetParameters(std::uint32_t effectId, const FFEFFECT* effect, std::uint32_t) override {
    SDL_HapticEffect record;
    const auto kind = mKinds.find(effectId);
    // The record is built anew from the whole effect, whatever the flags say, so the caller must
    // fill in every parameter and not just the changed ones. The stored kind keeps the effect's
    // type the same, as SDL requires of an update.
    if (kind == mKinds.end() || effect == nullptr || !Translate(kind->second, *effect, record)) return FFERR_INVALIDPARAM;
    return SDL_HapticUpdateEffect(mHaptic, static_cast<int>(effectId) - 1, &record) == 0 ? FF_OK : FFERR_INTERNAL;
  }
  FFResult Start(std::uint32_t effectId, std::uint32_t iterations, std::uint32_t) override {
    const Uint32 times = iterations == 0xFFFFFFFF ? SDL_HAPTIC_INFINITY : iterations;
    return SDL_HapticRunEffect(mHaptic, static_cast<int>(effectId) - 1, times) == 0 ? FF_OK : FFERR_INTERNAL;
  }
  FFResult Stop(std::uint32_t effectId) override {
    return SDL_HapticStopEffect(mHaptic, static_cast<int>(effectId) - 1) == 0 ? FF_OK : FFERR_INTERNAL;
  }
  FFResult GetStatus(std::uint32_t effectId, std::uint32_t* status) override {
    // SDL answers 1 for playing, 0 for stopped and a negative number on failure. The status is
    // written in each case, as 0 on failure.
    const int playing = SDL_HapticGetEffectStatus(mHaptic, static_cast<int>(effectId) - 1);
    *status = playing > 0 ? 1 : 0;
    return playing < 0 ? FFERR_UNSUPPORTED : FF_OK;
  }
  FFResult Download(std::uint32_t) override { return FF_OK; }  // SDL keeps created effects on the device

 private:
  SDL_Haptic* mHaptic;
  // The kind of each live effect, by the id given to the caller.
  std::map<std::uint32_t, std::uint8_t> mKinds;
};

class SDLBackend final : public ffhost::Backend {
 public:
  bool IsForceFeedback(const recDevice& device) override {
    // SDL asks about an open joystick, so a service object is made for the question and freed once
    // the answer is in.
    HIDServiceRef service = AllocateHIDObjectFromRecDevice(&device);
    // The comparison with SDL_TRUE also turns SDL's negative error answer into a no.
    const bool haptic = service != nullptr && SDL_JoystickIsHaptic(hidhost::JoystickOf(service)) == SDL_TRUE;
    FreeHIDObject(service);
    return haptic;
  }
  std::unique_ptr<ffhost::Device> Open(const recDevice&, HIDServiceRef service) override {
    // Haptics are started on the first open and stay running when the device is closed.
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(hidhost::JoystickOf(service));
    if (haptic == nullptr) return nullptr;
    // From here on the device owns the handle and closes it.
    return std::make_unique<SDLDevice>(haptic);
  }
};

// Borrowed, not owned; null selects SDL.
ffhost::Backend* gBackend = nullptr;

// Asked anew on each query or open, so SetBackend takes effect from the next one. Devices already
// open keep the backend object they came from.
ffhost::Backend& CurrentBackend() {
  static SDLBackend sdl;
  return gBackend != nullptr ? *gBackend : sdl;
}

}  // namespace

// What the caller's device reference points to; deleting it closes the device.
struct FFDeviceObject {
  std::unique_ptr<ffhost::Device> device;
};
// Borrows its device, so effects have to be released before FFReleaseDevice: each effect call goes
// through this pointer.
struct FFEffectObject {
  FFDeviceObject* device;
  std::uint32_t id;
};

void ffhost::SetBackend(Backend* backend) { gBackend = backend; }

FFResult FFIsForceFeedback(HIDServiceRef service) {
  // A service without a device record is answered here and does not reach the backend.
  const recDevice* device = hidhost::DeviceOf(service);
  return device != nullptr && CurrentBackend().IsForceFeedback(*device) ? FF_OK : FFERR_NOINTERFACE;
}

FFResult FFCreateDevice(HIDServiceRef service, FFDeviceObjectReference* device) {
  if (device == nullptr) return FFERR_INVALIDPARAM;
  *device = nullptr;
  const recDevice* record = hidhost::DeviceOf(service);
  if (record == nullptr) return FFERR_INVALIDPARAM;
  // An empty result means that the backend could not open the device; the caller's reference is
  // then still null.
  std::unique_ptr<ffhost::Device> opened = CurrentBackend().Open(*record, service);
  if (opened == nullptr) return FFERR_NOINTERFACE;
  *device = new FFDeviceObject{std::move(opened)};
  return FF_OK;
}

FFResult FFReleaseDevice(FFDeviceObjectReference device) {
  // Deleting null does nothing, so a null device also gives FF_OK.
  delete device;
  return FF_OK;
}

FFResult FFDeviceGetForceFeedbackCapabilities(FFDeviceObjectReference device, FFCAPABILITIES* capabilities) {
  if (device == nullptr || capabilities == nullptr) return FFERR_INVALIDPARAM;
  return device->device->GetCapabilities(capabilities);
}

FFResult FFDeviceSetForceFeedbackProperty(FFDeviceObjectReference device, std::uint32_t property, const void* value) {
  if (device == nullptr) return FFERR_INVALIDPARAM;
  // A null value is left to the device to judge; SDLDevice answers FFERR_INVALIDPARAM.
  return device->device->SetProperty(property, value);
}

FFResult FFDeviceCreateEffect(FFDeviceObjectReference device, const FFEffectType* type, const FFEFFECT* effect,
                              FFEffectObjectReference* effectReference) {
  if (effectReference == nullptr) return FFERR_INVALIDPARAM;
  *effectReference = nullptr;
  if (device == nullptr || effect == nullptr) return FFERR_INVALIDPARAM;
  // Tested after the other arguments, so a null effect with a null type is FFERR_INVALIDPARAM.
  if (type == nullptr) return FFERR_UNSUPPORTED;
  std::uint32_t id = 0;
  // The effect object is made only once the device has accepted the effect, so a failure leaves
  // nothing to free and a null reference.
  if (const FFResult result = device->device->CreateEffect(*type, effect, &id); result != FF_OK) return result;
  *effectReference = new FFEffectObject{device, id};
  return FF_OK;
}

FFResult FFDeviceReleaseEffect(FFDeviceObjectReference device, FFEffectObjectReference effect) {
  // An effect of another device is refused and stays usable; its id could belong to a different
  // effect on this one.
  if (device == nullptr || effect == nullptr || effect->device != device) return FFERR_INVALIDPARAM;
  const FFResult result = device->device->ReleaseEffect(effect->id);
  // Freed whatever the device answered, so the reference must not be used again even after an
  // error.
  delete effect;
  return result;
}

FFResult FFEffectSetParameters(FFEffectObjectReference effect, const FFEFFECT* parameters, std::uint32_t flags) {
  // Null parameters are passed on to the device, unlike in FFDeviceCreateEffect, which refuses
  // them itself.
  return effect != nullptr ? effect->device->device->SetParameters(effect->id, parameters, flags) : FFERR_INVALIDPARAM;
}
FFResult FFEffectStart(FFEffectObjectReference effect, std::uint32_t iterations, std::uint32_t flags) {
  return effect != nullptr ? effect->device->device->Start(effect->id, iterations, flags) : FFERR_INVALIDPARAM;
}
FFResult FFEffectStop(FFEffectObjectReference effect) {
  return effect != nullptr ? effect->device->device->Stop(effect->id) : FFERR_INVALIDPARAM;
}
FFResult FFEffectGetEffectStatus(FFEffectObjectReference effect, std::uint32_t* status) {
  // Status is checked here because SDLDevice writes through it without a test.
  if (effect == nullptr || status == nullptr) return FFERR_INVALIDPARAM;
  return effect->device->device->GetStatus(effect->id, status);
}
FFResult FFEffectDownload(FFEffectObjectReference effect) {
  return effect != nullptr ? effect->device->device->Download(effect->id) : FFERR_INVALIDPARAM;
}
