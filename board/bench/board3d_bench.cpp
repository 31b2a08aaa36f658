// The 3D board's costs on Mesa (run under xvfb-run) at 800 x 600 with the
// initial position: a frame from a change of the pieces to the present,
// plain and with reflections and shadow volumes; the square and the piece
// under a point; a 3D piece set loaded (meshes, lights and its rendered
// picture).
#include <benchmark/benchmark.h>

#include "display_board_3d.h"
#include "rendered_board_3d.h"

namespace {

void BM_Board3DFrame(benchmark::State& state, bool shadows) {
  RenderedBoard3D rendered(QUORVIN_DATA_FOLDER, "Marbre", "Staunton");
  if (!rendered.Ready()) return state.SkipWithError(rendered.Error().c_str());
  rendered.Board().GetSettings()->piecesCanReflect3D = shadows ? 1 : 0;
  rendered.Board().GetSettings()->shadowType3D = shadows ? 2 : 0;
  rendered.Renderer()->SettingsChanged(0xFFFFFF);
  rendered.SetPosition("");
  HWND window = rendered.Board().GetBoardWindow();
  rendered.Renderer()->UpdateScreen(window, false);
  for (auto _ : state) {
    rendered.Board().AddPiece(0x15, 0x64);  // marks the pieces, as a move does
    rendered.Renderer()->UpdateScreen(window, false);
  }
}
BENCHMARK_CAPTURE(BM_Board3DFrame, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Board3DFrame, shadows, true)->Unit(benchmark::kMillisecond);

void BM_PickSquare(benchmark::State& state) {
  RenderedBoard3D rendered(QUORVIN_DATA_FOLDER, "Marbre", "Staunton");
  if (!rendered.Ready()) return state.SkipWithError(rendered.Error().c_str());
  int x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rendered.Renderer()->GetSquareFromPoint(POINT{300 + (x++ & 127), 300}, false));
  }
}
BENCHMARK(BM_PickSquare);

void BM_PickPiece(benchmark::State& state) {
  RenderedBoard3D rendered(QUORVIN_DATA_FOLDER, "Marbre", "Staunton");
  if (!rendered.Ready()) return state.SkipWithError(rendered.Error().c_str());
  rendered.SetPosition("");
  rendered.Renderer()->UpdateScreen(rendered.Board().GetBoardWindow(), false);
  const POINT e2 = rendered.Renderer()->ProjectToWindow(Display3D::Vector3{0.5f, -2.5f, -0.4f});
  unsigned char square = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rendered.Renderer()->GetPieceFromPoint(e2, &square));
}
BENCHMARK(BM_PickPiece)->Unit(benchmark::kMicrosecond);

void BM_Board3DPieceSetLoad(benchmark::State& state) {
  RenderedBoard3D rendered(QUORVIN_DATA_FOLDER, "Marbre", "Staunton");
  if (!rendered.Ready()) return state.SkipWithError(rendered.Error().c_str());
  for (auto _ : state) rendered.Renderer()->LoadPieceSet(rendered.Board().GetPieceSet());
}
BENCHMARK(BM_Board3DPieceSetLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
