// The scene layer's costs on Mesa (run under xvfb-run): an empty frame
// through the layer beside the same frame in the device's own calls, a GDI
// surface's antialiased upload, a texture cache hit and a render target
// read back as a bitmap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "dib.h"
#include "reference_scene.h"
#include "scene_window.h"

namespace {

using namespace Vexilon;

// The application window with the layer's device, 800 x 600 inside.
class BenchScene {
 public:
  BenchScene() : window_(800, 600) { ready_ = Display3D::Init() == 1; }
  ~BenchScene() { Display3D::Quit(); }
  BenchScene(const BenchScene&) = delete;
  BenchScene& operator=(const BenchScene&) = delete;
  bool Ready() const { return ready_; }
  HWND Window() const { return window_.Window(); }

 private:
  scene::SceneWindow window_;
  bool ready_ = false;
};

constexpr Display3D::Color kGrey{0.2f, 0.3f, 0.4f, 1};

void BM_Display3DEmptyFrame(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  for (auto _ : state) {
    Display3D::BeginScene(scene.Window(), nullptr);
    Display3D::Clear(7, kGrey, 1.0f, 0);
    Display3D::EndScene();
    Display3D::Present(scene.Window(), nullptr);
  }
}
BENCHMARK(BM_Display3DEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_DeviceEmptyFrame(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  IDirect3DDevice8* device = Display3D::CurrentDevice();
  const RECT all{0, 0, 800, 600};
  for (auto _ : state) {
    device->TestCooperativeLevel();
    device->BeginScene();
    device->Clear(0, nullptr, 7, Display3D::ToD3DColor(kGrey), 1.0f, 0);
    device->EndScene();
    device->Present(&all, &all, scene.Window(), nullptr);
  }
}
BENCHMARK(BM_DeviceEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_GDISurfaceUpload(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  std::unique_ptr<Display3D::GDISurface> surface(Display3D::CreateGDISurface(512, 512, 1));
  HDC dc = surface->GetDC();
  for (auto _ : state) surface->ReleaseDC(dc, 0xC8C8C8, 0x808080);
}
BENCHMARK(BM_GDISurfaceUpload)->Unit(benchmark::kMillisecond);

void BM_TextureCacheHit(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "display3d-bench";
  std::filesystem::create_directories(folder / "QVSets" / "Textures");
  const auto dds = scene::MakeDDS(4, 4, std::vector<std::uint32_t>(16, 0xFF808080));
  std::ofstream(folder / "QVSets" / "Textures" / "wood.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(dds.data()), static_cast<std::streamsize>(dds.size()));
  scene::SceneWindow::UseDataFolder(folder.string());
  Display3D::Texture_IMP held("wood.bmp");
  if (held.GetTexture() == nullptr) return state.SkipWithError("no texture");
  for (auto _ : state) {
    Display3D::Texture_IMP hit("WOOD.BMP");
    benchmark::DoNotOptimize(hit.GetTexture());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TextureCacheHit)->Unit(benchmark::kNanosecond);

void BM_RenderTargetGetBitmap(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  std::unique_ptr<Display3D::RenderTarget> target(Display3D::CreateRenderTarget(256, 256));
  target->BeginScene(RECT{0, 0, 256, 256});
  Display3D::CurrentDevice()->Clear(0, nullptr, 3, 0xFF336699, 1.0f, 0);
  target->EndScene();
  for (auto _ : state) dibDelete(target->GetBitmap());
}
BENCHMARK(BM_RenderTargetGetBitmap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
