// A looping buffer on the real audio output (SDL's disk driver writes the
// mix to a file), completed on the real sound thread, with its offset-0
// notification waited for on the real event loop.
#include <fstream>

#include "WinKernel.h"
#include "dsound_test_support.h"

namespace dsoundtest {
namespace {

std::vector<int16_t> ReadSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> samples(std::filesystem::file_size(file) / sizeof(int16_t));
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
  return samples;
}

TEST(DirectSoundDeviceTest, LoopingSineWrapsCleanlyOnTheAudioDevice) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("quorvin-dsound-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ASSERT_EQ(SndHostUseDeviceOutput(), noErr);
  ASSERT_EQ(SndHostOutputRate(), kRate);

  auto* sound = new ImpDirectSound;
  sound->AddRef();
  // A tenth of a second: a hundred periods of 1 kHz, so the loop is in phase.
  const std::vector<int16_t> sine = Sine(kRate / 10);
  WAVEFORMATEX format = MonoFormat();
  const _DSBUFFERDESC description{sizeof description, 0, static_cast<DWORD>(sine.size() * 2), 0, &format, GUID_NULL};
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(sound->CreateSoundBuffer(&description, &buffer, nullptr), DS_OK);
  void* memory = nullptr;
  DWORD size = 0;
  ASSERT_EQ(buffer->Lock(0, 0, &memory, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  std::memcpy(memory, sine.data(), size);
  ASSERT_EQ(buffer->Unlock(memory, size, nullptr, 0), DS_OK);
  IDirectSoundNotify* notify = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), DS_OK);
  const HANDLE wrapped = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const _DSBPOSITIONNOTIFY atStart{0, wrapped};
  ASSERT_EQ(notify->SetNotificationPositions(1, &atStart), DS_OK);

  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  int signals = 0;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (signals < 6 && std::chrono::steady_clock::now() < deadline) {
    RunCurrentEventLoop(0.05);
    if (WaitForSingleObject(wrapped, 0) == WAIT_OBJECT_0) ++signals;
  }
  ASSERT_EQ(signals, 6) << "Play and five completed spans";
  ASSERT_EQ(buffer->Stop(), DS_OK);
  notify->Release();
  buffer->Release();
  sound->Release();  // the last channel closes the device and its file
  CloseHandle(wrapped);

  const std::vector<int16_t> recorded = ReadSamples(file);
  std::filesystem::remove(file);
  const auto firstSound = std::find_if(recorded.begin(), recorded.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(firstSound, recorded.end());
  const size_t startFrame = static_cast<size_t>(firstSound - recorded.begin()) / 2 - 1;  // the sine starts at 0
  const size_t frames = 4 * sine.size();
  ASSERT_GE(recorded.size(), 2 * (startFrame + frames));
  size_t mismatches = 0;
  for (size_t i = 0; i < frames; ++i) {
    const int16_t expected = sine[i % sine.size()];
    mismatches += recorded[2 * (startFrame + i)] != expected;
    mismatches += recorded[2 * (startFrame + i) + 1] != expected;
  }
  EXPECT_EQ(mismatches, 0u) << "a gap or a repeated sample at a wrap";
}

}  // namespace
}  // namespace dsoundtest
