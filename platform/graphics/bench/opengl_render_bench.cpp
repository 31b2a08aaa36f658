// Drawing 1,000 small textured batches per frame through COpenGLRender on
// the renderer at hand (Mesa's software rasteriser under Xvfb in CI), from
// GL buffer objects through vertex programs, and from memory buffers with
// the fixed pipeline; each frame ends with glFinish. The counter
// "allocations_per_draw" counts heap allocations made while drawing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "COpenGLContext.h"
#include "COpenGLRender.h"
#include "COpenGLTexture.h"
#include "COpenGLUtilities.h"
#include "Displays.h"

namespace {

// Relaxed order is enough because only the total is read. Memory taken directly from malloc is not
// counted.
std::atomic<long> gAllocations{0};

}  // namespace

// The replaced global allocation functions pair malloc with free; GCC's
// check does not see that they replace each other.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-sized new must still return a non-null pointer, while malloc(0) may return null, which
  // would be mistaken here for running out of memory.
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace {

constexpr int kBatches = 1000;
constexpr int kCanvasSize = 256;

// Interleaved layout of 24 bytes: position at 0, colour at 12, texture coordinates at 16.
// MakeBatches passes the stride and offsets from this struct, so a changed field order carries
// through.
struct Vertex {
  float position[3];
  std::uint8_t argb[4];
  float uv[2];
};

// A window over an offscreen world with a current context, as the game has.
class Scene {
 public:
  Scene() {
    displayhost::SetDisplays({displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
    CDisplayManager::AddDMModule(kCDMModuleTypeCoreGraphics, new CDMModuleCG);
    CDisplayManager::SetScreenDevice(CDisplayRef(GetMainDevice()));
    const Rect bounds{0, 0, kCanvasSize, kCanvasSize};
    NewGWorld(&mWorld, 32, &bounds, nullptr, nullptr, 0);
    mWindow.port = mWorld;
    mContext->SetContextWindow(&mWindow);
    mReady = mContext->CreateAGLContext(8, 8, 8, 8, 24, 8, 0, kOpenGLContextDoubleBuffered | kOpenGLContextAccelerated,
                                       nullptr, true) != nullptr;
    // The GL calls below need a current context. RunFrames asks Ready before it draws.
    if (!mReady) return;
    glViewport(0, 0, kCanvasSize, kCanvasSize);
    static std::uint8_t texels[4 * 4 * 4];
    std::memset(texels, 0xA0, sizeof texels);
    mTexture->SetTextureSourceInfo(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    mTexture->SetTextureLevels(1);
    mTexture->SetTextureFaces(1);
    mTexture->SetTextureBaseDimensions(4, 4);
    mTexture->SetTextureWrapModes(GL_REPEAT, GL_REPEAT);
    // OpenGL uploads go to the bound texture, so binding comes before the submission.
    mTexture->BindTexture();
    mTexture->SubmitTextureFaceLevelData(0, 0, 0, 0, 4, 4, 4, texels);
  }
  // GL objects go while the context still exists, and the context goes before the world it draws
  // into. Left to the members' own destruction, the batches and the texture would outlive the
  // context.
  ~Scene() {
    mBatches.clear();
    COpenGLBufferManager::ForgetPools();
    mTexture.reset();
    COpenGLUtilities::DestroyContext(mContext);  // deletes it
    DisposeGWorld(mWorld);
    CDisplayManager::RemoveDMModule(kCDMModuleTypeCoreGraphics);
  }
  bool Ready() const { return mReady; }

  // One small quad per batch, spread over the canvas.
  void MakeBatches() {
    for (int batch = 0; batch < kBatches; ++batch) {
      // A grid of 32 columns: batch 999 lands in column 7 of row 31. The last column starts at
      // 0.86 and ends at 0.91, so all quads lie inside the -1 to 1 clip range, and the 0.06 step
      // leaves a 0.01 gap between them.
      const float x = -1.0f + 0.06f * static_cast<float>(batch % 32);
      const float y = -1.0f + 0.06f * static_cast<float>(batch / 32);
      const Vertex quad[4] = {{{x, y, 0}, {255, 255, 255, 255}, {0, 0}},
                              {{x + 0.05f, y, 0}, {255, 255, 255, 255}, {1, 0}},
                              {{x + 0.05f, y + 0.05f, 0}, {255, 255, 255, 255}, {1, 1}},
                              {{x, y + 0.05f, 0}, {255, 255, 255, 255}, {0, 1}}};
      Batch made;
      made.vertices.reset(COpenGLBufferManager::NewVertexBuffer(sizeof quad));
      made.vertices->SetBufferSize(sizeof quad, false, false);
      std::memcpy(made.vertices->Map(GL_WRITE_ONLY_ARB, 0, 0), quad, sizeof quad);
      made.vertices->Unmap();
      made.vertices->SetStride(sizeof(Vertex));
      made.vertices->SetNumberOfVertexCoords(3);
      made.vertices->SetHasPrimaryColor(true);
      made.vertices->SetPrimaryColorOffset(offsetof(Vertex, argb));
      made.vertices->SetNumberOfTextureCoordSets(1);
      made.vertices->SetTextureCoordOffset(0, offsetof(Vertex, uv));
      // Two triangles, 0-1-2 and 0-2-3, sharing the diagonal from corner 0 to corner 2.
      const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
      made.indices.reset(COpenGLBufferManager::NewIndexBuffer(sizeof indices));
      made.indices->SetBufferSize(sizeof indices, false, false);
      std::memcpy(made.indices->Map(GL_WRITE_ONLY_ARB, 0, 0), indices, sizeof indices);
      made.indices->Unmap();
      made.indices->SetNumIndices(6);
      made.render = std::make_unique<COpenGLRender>();
      // The renderer is given plain pointers while the batch keeps ownership. Moving the batch
      // into the vector moves only the owners, not the buffers, so these pointers stay valid when
      // the vector grows.
      made.render->AddVertexBuffer(made.vertices.get());
      made.render->AddIndexBuffer(made.indices.get());
      made.render->SetVertexBufferPrimitiveType(GL_TRIANGLES);
      mBatches.push_back(std::move(made));
    }
  }

  void DrawFrame() {
    glClear(GL_COLOR_BUFFER_BIT);
    mTexture->BindTexture();
    for (Batch& batch : mBatches) batch.render->Render();
    // Waits until the drawing is done, so the frame time covers rendering and not just the
    // queueing of commands.
    glFinish();
  }

 private:
  // Members are destroyed in reverse order, so the renderer goes before the buffers it was given.
  // Keep it last.
  struct Batch {
    std::unique_ptr<COpenGLBufferObject> vertices;
    std::unique_ptr<COpenGLBufferObject> indices;
    std::unique_ptr<COpenGLRender> render;
  };

  GWorldPtr mWorld = nullptr;
  OpaqueWindowPtr mWindow;
  // A plain pointer because DestroyContext deletes it; an owning pointer would delete it a second
  // time.
  COpenGLContext* mContext = new COpenGLContext;
  std::unique_ptr<COpenGLTexture> mTexture = std::make_unique<COpenGLTexture>();
  bool mReady = false;
  std::vector<Batch> mBatches;
};

void RunFrames(benchmark::State& state, bool bufferObjects) {
  Scene scene;
  if (!scene.Ready()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  // The switches are set before the batches are made, so that buffer creation and the first draw
  // both happen in the chosen mode.
  COpenGLBufferManager::SetShoudlUseVBO(bufferObjects);
  COpenGLVertexProgram::LoadBuiltInPLVPs();
  COpenGLVertexProgram::SetShoudlUsePLVP(bufferObjects);
  scene.MakeBatches();
  scene.DrawFrame();  // programs are generated and compiled on the first draw
  // Taken after the first frame, so that setup and program compilation do not count as drawing.
  const long allocationsBefore = gAllocations.load();
  for (auto _ : state) scene.DrawFrame();
  const auto draws = static_cast<double>(state.iterations()) * kBatches;
  // An average over all draws: 50 frames making 100,000 allocations would give 100,000 / 50,000 =
  // 2.
  state.counters["allocations_per_draw"] = static_cast<double>(gAllocations.load() - allocationsBefore) / draws;
  state.counters["draws_per_second"] = benchmark::Counter(draws, benchmark::Counter::kIsRate);
}

void BM_ThousandBatchesFromBufferObjectsThroughVertexPrograms(benchmark::State& state) { RunFrames(state, true); }
void BM_ThousandBatchesFromMemoryBuffers(benchmark::State& state) { RunFrames(state, false); }

BENCHMARK(BM_ThousandBatchesFromBufferObjectsThroughVertexPrograms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandBatchesFromMemoryBuffers)->Unit(benchmark::kMillisecond);

}  // namespace
