// The scene layer's costs on Mesa (run under xvfb-run): an empty frame
// through the layer beside the same frame in the device's own calls, a GDI
// surface's antialiased upload, a texture cache hit, a render target read
// back as a bitmap; a 1,500-face mesh drawn through the layer beside the
// same subset draws, 32 placements drawn by a composite beside 32
// transform-and-draw pairs, a shadow volume built, a composite picked and
// 64 decals set and drawn, and the same decals set without the draw.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Display3DInternal.h"
#include "DirectXResults.h"
#include "dib.h"
#include "reference_scene.h"
#include "scene_meshes.h"
#include "scene_window.h"

namespace {

using namespace Vexilon;

// The application window with the layer's device, 800 x 600 inside.
class BenchScene {
 public:
  // window_ is a member, so the window already exists when Init runs. A failed Init is only
  // recorded, and each benchmark has to ask before it uses the device.
  BenchScene() : window_(800, 600) { ready_ = Display3D::Init() == 1; }
  // Runs before window_ is destroyed, so the layer shuts down while its window still exists.
  // Anything a benchmark creates from the layer is declared after its scene and is therefore
  // destroyed before this call.
  ~BenchScene() { Display3D::Quit(); }
  // A copy would call Quit a second time when it was destroyed.
  BenchScene(const BenchScene&) = delete;
  BenchScene& operator=(const BenchScene&) = delete;
  bool Ready() const { return ready_; }
  HWND Window() const { return window_.Window(); }

 private:
  scene::SceneWindow window_;
  bool ready_ = false;
};

// Shared by both empty-frame benchmarks, so that their clears stay alike.
constexpr Display3D::Color kGrey{0.2f, 0.3f, 0.4f, 1};

// The library may call a benchmark function several times while it looks for a suitable iteration
// count. Scene creation lies outside the state loop and is not timed.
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

// Read beside BM_Display3DEmptyFrame: the clear flags, colour and window are the same, so the
// difference in time is what the layer adds.
void BM_DeviceEmptyFrame(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  IDirect3DDevice8* device = Display3D::CurrentDevice();
  // Must match the window size given in BenchScene.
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
  // The DC is taken once and nothing is drawn on it, so the loop times ReleaseDC alone, called
  // again and again with the same handle and colours.
  HDC dc = surface->GetDC();
  for (auto _ : state) surface->ReleaseDC(dc, 0xC8C8C8, 0x808080);
}
BENCHMARK(BM_GDISurfaceUpload)->Unit(benchmark::kMillisecond);

void BM_TextureCacheHit(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "display3d-bench";
  std::filesystem::create_directories(folder / "QVSets" / "Textures");
  // The 16 equal pixels fill the 4 x 4 texture exactly; the two sizes must change together.
  const auto dds = scene::MakeDDS(4, 4, std::vector<std::uint32_t>(16, 0xFF808080));
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the texture is asked for below.
  std::ofstream(folder / "QVSets" / "Textures" / "wood.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(dds.data()), static_cast<std::streamsize>(dds.size()));
  scene::SceneWindow::UseDataFolder(folder.string());
  // Stays alive through the whole loop, so the texture remains in use while the short-lived
  // objects inside come and go. Without it each pass could load the file anew.
  Display3D::Texture_IMP held("wood.bmp");
  if (held.GetTexture() == nullptr) return state.SkipWithError("no texture");
  for (auto _ : state) {
    Display3D::Texture_IMP hit("WOOD.BMP");
    // Keeps the compiler from dropping a result that nothing else reads.
    benchmark::DoNotOptimize(hit.GetTexture());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TextureCacheHit)->Unit(benchmark::kNanosecond);

void BM_RenderTargetGetBitmap(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  std::unique_ptr<Display3D::RenderTarget> target(Display3D::CreateRenderTarget(256, 256));
  // The target is filled once, and its scene is ended before the first read back. The rectangle
  // covers the whole 256 x 256 target.
  target->BeginScene(RECT{0, 0, 256, 256});
  Display3D::CurrentDevice()->Clear(0, nullptr, 3, 0xFF336699, 1.0f, 0);
  target->EndScene();
  // Each bitmap is deleted in the loop so that memory does not grow with the iteration count; the
  // time therefore includes the deletion.
  for (auto _ : state) dibDelete(target->GetBitmap());
}
BENCHMARK(BM_RenderTargetGetBitmap)->Unit(benchmark::kMillisecond);

// The layer's device with a folder holding a 1,500-face vase.
class MeshScene : public BenchScene {
 public:
  MeshScene() : folder_(std::filesystem::temp_directory_path() / "display3d-mesh-bench") {
    scene::XMaterial glaze;
    // The mesh is written and the data folder set before CreateMesh, which is given only the bare
    // file name.
    scene::WriteMesh(folder_.string(), "vase.x", scene::ToXText(scene::Vase(30, 24, 1, glaze)));
    scene::SceneWindow::UseDataFolder(folder_.string());
    // The cast gives access to Model, MaterialOf and BuildShadow on the implementation class.
    // Without a device vase_ stays null.
    if (Ready()) vase_.reset(static_cast<Display3D::Mesh_IMP*>(Display3D::CreateMesh(const_cast<char*>("vase.x"))));
  }
  ~MeshScene() {
    // The mesh goes first, before its folder is removed and before the base destructor calls Quit.
    vase_.reset();
    std::error_code ignored;
    // The overload with an error code reports a failed removal there, where the other would throw
    // out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
  }
  // Null stands for a missing device, a mesh that was not created and a mesh without a model
  // alike, so the mesh benchmarks need this one check and do not ask Ready.
  Display3D::Mesh_IMP* Vase() const { return vase_ != nullptr && vase_->Model() != nullptr ? vase_.get() : nullptr; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<Display3D::Mesh_IMP> vase_;
};

// Lays the meshes out in rows of eight, one unit apart. Indices 0 to 31 fill four rows centred on
// the origin: 0 lies at (-3.5, -1.5), 10 at (-1.5, -0.5) and 31 at (3.5, 1.5).
Display3D::Matrix Placement(int index) {
  Display3D::Matrix matrix;
  return matrix.Translation(static_cast<float>(index % 8) - 3.5f, static_cast<float>(index / 8) - 1.5f, 0);
}

void BM_MeshRender(benchmark::State& state) {
  MeshScene scene;
  if (scene.Vase() == nullptr) return state.SkipWithError("no mesh");
  for (auto _ : state) {
    // The frame is neither cleared nor presented, so that cost does not blur the mesh's own.
    Display3D::BeginScene(scene.Window(), nullptr);
    scene.Vase()->Render(0);
    Display3D::EndScene();
  }
}
BENCHMARK(BM_MeshRender)->Unit(benchmark::kMicrosecond);

// The draws BM_MeshRender makes, straight to the device.
void BM_MeshDrawSubset(benchmark::State& state) {
  MeshScene scene;
  if (scene.Vase() == nullptr) return state.SkipWithError("no mesh");
  IDirect3DDevice8* device = Display3D::CurrentDevice();
  Display3D::Mesh_IMP* vase = scene.Vase();
  for (auto _ : state) {
    Display3D::BeginScene(scene.Window(), nullptr);
    // Material i belongs to subset i. The scene calls around the loop are the layer's, as in
    // BM_MeshRender, so only the mesh drawing differs.
    for (unsigned i = 0; i < vase->MaterialCount(); ++i) {
      device->SetMaterial(&vase->MaterialOf(i));
      device->SetTexture(0, nullptr);
      vase->Model()->DrawSubset(i);
    }
    Display3D::EndScene();
  }
}
BENCHMARK(BM_MeshDrawSubset)->Unit(benchmark::kMicrosecond);

void BM_CompositeRender32(benchmark::State& state) {
  MeshScene scene;
  if (scene.Vase() == nullptr) return state.SkipWithError("no mesh");
  std::unique_ptr<Display3D::Composite> composite(Display3D::CreateComposite(32));
  // All 32 entries point to the one vase, which the scene owns. That works because the composite's
  // destructor leaves meshes alone; Composite_IMP::Delete would delete the vase once for every
  // entry.
  for (int i = 0; i < 32; ++i) composite->AddMesh(i, scene.Vase(), 0, Placement(i));
  Display3D::Matrix identity;
  identity.Identity();
  for (auto _ : state) {
    Display3D::BeginScene(scene.Window(), nullptr);
    // The matrix is the same in every frame, so the entries are sorted in the first one at most
    // and the later frames measure drawing without sorting.
    composite->Render(identity, false);
    Display3D::EndScene();
  }
}
BENCHMARK(BM_CompositeRender32)->Unit(benchmark::kMicrosecond);

// The transforms and draws of BM_CompositeRender32 without the composite.
void BM_DirectDraw32(benchmark::State& state) {
  MeshScene scene;
  if (scene.Vase() == nullptr) return state.SkipWithError("no mesh");
  Display3D::Matrix placements[32];
  // Computed before the loop, as the composite also stores its placements. The composite still
  // multiplies each by its common matrix, and that work is missing here.
  for (int i = 0; i < 32; ++i) placements[i] = Placement(i);
  for (auto _ : state) {
    Display3D::BeginScene(scene.Window(), nullptr);
    for (const Display3D::Matrix& placement : placements) {
      Display3D::SetWorld(placement, false);
      scene.Vase()->Render(0);
    }
    Display3D::EndScene();
  }
}
BENCHMARK(BM_DirectDraw32)->Unit(benchmark::kMicrosecond);

// Each build for another light, so that the volume is built every time.
void BM_ShadowVolumeBuild(benchmark::State& state) {
  MeshScene scene;
  if (scene.Vase() == nullptr) return state.SkipWithError("no mesh");
  float x = 0;
  for (auto _ : state) {
    // Alternates between 0.5 and 0, beginning with 0.5, so no two builds in a row see the same
    // light. The exact comparison holds because x only takes these two values.
    x = x == 0 ? 0.5f : 0;
    scene.Vase()->BuildShadow(2, Display3D::Vector3{x, 1, -3}, Display3D::Color{0, 0, 0, 0.5f});
  }
}
BENCHMARK(BM_ShadowVolumeBuild)->Unit(benchmark::kMicrosecond);

// A ray that meets none of the 32 placements: every mesh is tried.
void BM_CompositePick32(benchmark::State& state) {
  MeshScene scene;
  if (scene.Vase() == nullptr) return state.SkipWithError("no mesh");
  std::unique_ptr<Display3D::Composite> composite(Display3D::CreateComposite(32));
  for (int i = 0; i < 32; ++i) composite->AddMesh(i, scene.Vase(), 0, Placement(i));
  // The entries were added with transparency 0, so a limit of 1 leaves none of them out.
  for (auto _ : state)
    benchmark::DoNotOptimize(composite->Pick(Display3D::Vector3{0.5f, 0.5f, -5}, Display3D::Vector3{0, 0, 1}, 1));
}
BENCHMARK(BM_CompositePick32)->Unit(benchmark::kMicrosecond);

void BM_DecalSet64(benchmark::State& state) {
  BenchScene scene;
  if (!scene.Ready()) return state.SkipWithError("no 3D device");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "display3d-decal-bench";
  scene::WriteTexture(folder.string(), "spot.dds", scene::MakeDDS(4, 4, std::vector<std::uint32_t>(16, 0x80FFFFFF)));
  scene::SceneWindow::UseDataFolder(folder.string());
  std::unique_ptr<Display3D::DecalSet> decals(Display3D::CreateDecalSet(const_cast<char*>("spot.dds"), 64));
  if (decals == nullptr) return state.SkipWithError("no decal set");
  const bool draw = state.range(0) != 0;
  // One scene spans the whole loop, so beginning and ending it is not timed.
  Display3D::BeginScene(scene.Window(), nullptr);
  for (auto _ : state) {
    // The set was created for 64 decals, so it is emptied before the next 64 are added.
    decals->Clear();
    for (int i = 0; i < 64; ++i) {
      // Eight columns and eight rows of squares 0.25 wide tile the area from -1 to 1. For i = 10
      // the column is 2 and the row 1, giving x = -0.5 and y = -0.75.
      const auto x = static_cast<float>(i % 8) / 4 - 1, y = static_cast<float>(i / 8) / 4 - 1;
      decals->AddDecal_ConstantZ(Display3D::Rect{x, y + 0.25f, x + 0.25f, y}, 0.5f, Display3D::Rect{0, 0, 1, 1},
                                 Display3D::kTwistUpright);
    }
    if (draw)
      decals->Render();
    else
      decals->Unlock();
  }
  Display3D::EndScene();
  std::filesystem::remove_all(folder);
}
// Argument 1: the whole frame; argument 0: the buffer filled (locked,
// written, unlocked) without the draw, which shows the lock's share.
BENCHMARK(BM_DecalSet64)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs the registered benchmarks. Each one builds its own scene, so a single
// one can be chosen with --benchmark_filter.
BENCHMARK_MAIN();
