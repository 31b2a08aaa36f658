// The audio device behind the output: an SDL audio device that asks for the
// mix from SDL's own thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sndhost {

class AudioDevice {
 public:
  using RenderFunction = void (*)(void* context, int16_t* frames, size_t frameCount);

  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  ~AudioDevice() { Close(); }

  // Opens a stereo 16-bit device at `rate` (SDL converts for the hardware)
  // and starts it; falls back to the silent dummy driver when the chosen
  // driver cannot open. False when neither opens.
  bool Open(uint32_t rate, RenderFunction render, void* context);
  // Stops the device and waits for its thread; nothing when closed.
  void Close();
  bool IsOpen() const { return deviceId_ != 0; }

 private:
  bool OpenWithDriver(const char* driver, uint32_t rate);

  uint32_t deviceId_ = 0;
  RenderFunction render_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace sndhost
