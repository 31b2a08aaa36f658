// A buffer description and sample format from the input, then Lock, Unlock,
// position and play calls with offsets from the input, the output rendered
// a little after each play.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "SoundOutput.h"
#include "VxnDirectSound.h"

namespace {

using namespace Vexilon;

// Reads the next fields of the input; zeros once it runs out.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  template <typename Value>
  Value Next() {
    Value value{};
    const size_t taken = mSize - mAt < sizeof value ? mSize - mAt : sizeof value;
    std::memcpy(&value, mData + mAt, taken);
    mAt += taken;
    return value;
  }
  bool Done() const { return mAt >= mSize; }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mAt = 0;
};

ImpDirectSound& Sound() {
  static ImpDirectSound* sound = [] {
    SndHostUseRenderedOutput(44100);
    auto* made = new ImpDirectSound;
    made->AddRef();
    return made;
  }();
  return *sound;
}

void Exercise(IDirectSoundBuffer* buffer, Input& input) {
  for (int call = 0; call < 16 && !input.Done(); ++call) {
    const auto operation = input.Next<uint8_t>();
    const auto offset = input.Next<uint32_t>();
    const auto bytes = input.Next<uint32_t>();
    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD size1 = 0;
    DWORD size2 = 0;
    switch (operation % 5) {
      case 0:
        if (buffer->Lock(offset, bytes, &region1, &size1, &region2, &size2, operation >> 5) == DS_OK) {
          std::memset(region1, operation, size1);
          if (region2 != nullptr) std::memset(region2, operation, size2);
          buffer->Unlock(region1, size1, region2, size2);
        }
        break;
      case 1:
        buffer->SetCurrentPosition(offset);
        break;
      case 2:
        buffer->Play(0, 0, operation >> 7);
        int16_t frames[2 * 64];
        SndHostRender(frames, 64);
        break;
      case 3:
        buffer->Stop();
        break;
      default:
        buffer->GetCurrentPosition(&size1, &size2);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  WAVEFORMATEX format = input.Next<WAVEFORMATEX>();
  _DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = input.Next<uint32_t>() & ~DSBCAPS_PRIMARYBUFFER;
  // Sizes up to 64 KiB: larger ones are checked the same way, only slower.
  description.dwBufferBytes = input.Next<uint32_t>() % 0x10001;
  description.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  if (Sound().CreateSoundBuffer(&description, &buffer, nullptr) != DS_OK) return 0;
  Exercise(buffer, input);
  buffer->Release();
  return 0;
}
