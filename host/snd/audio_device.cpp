/*
 * Runs an SDL playback device that pulls its sound. Open stores the render function and context
 * before it tries a driver, because SDL's thread uses them once the device is unpaused. Close
 * stops that thread, and deviceId_ is 0 while no device is open.
 */
#include "audio_device.h"

#include <SDL.h>

namespace sndhost {
namespace {

constexpr int kFrameBytes = 2 * static_cast<int>(sizeof(int16_t));
constexpr Uint16 kDeviceBufferFrames = 1024;


}  // namespace

bool AudioDevice::Open(uint32_t rate, RenderFunction render, void* context) {
  Close();
  render_ = render;
  context_ = context;
  // The driver named by SDL_AUDIODRIVER, or SDL's first that works.
  if (OpenWithDriver(nullptr, rate)) return true;
  return OpenWithDriver("dummy", rate);
}

bool AudioDevice::OpenWithDriver(const char* driver, uint32_t rate) {
  if (SDL_AudioInit(driver) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(rate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kDeviceBufferFrames;
  wanted.userdata = this;
  wanted.callback = [](void* userdata, Uint8* stream, int length) {
    const auto* device = static_cast<AudioDevice*>(userdata);
    // SDL counts bytes: 4096 of them at kFrameBytes = 4 are 1024 frames.
    device->render_(device->context_, reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length / kFrameBytes));
  };
  deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (deviceId_ == 0) {
    // Balances the successful SDL_AudioInit, so that the next driver starts from a closed
    // subsystem.
    SDL_AudioQuit();
    return false;
  }
  SDL_PauseAudioDevice(deviceId_, 0);
  return true;
}

void AudioDevice::Close() {
  if (deviceId_ == 0) return;
  SDL_CloseAudioDevice(deviceId_);
  SDL_AudioQuit();
  deviceId_ = 0;
}

}  // namespace sndhost
