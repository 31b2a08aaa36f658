// One frame's worth of state changes on a device on Mesa: 1,000 render and
// texture-stage states, half of them set to the values they already have
// (those must cost no GL call), then the texture-stage finalising of a
// draw.
#include <benchmark/benchmark.h>

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "Displays.h"
#include "MacWindows.h"
#include "VxnDirect3DDevice8.h"
#include "bench_device.h"

namespace Vexilon {
namespace {

// The texture finaliser as a draw of vertices of the format runs it.
void FinaliseTextures(VxnDirect3DDevice8& device, DWORD fvf) {
  D3DPrimitive primitive;
  primitive.fvf = fvf;
  device.GLFinaliseTextureState(&primitive);
}

struct StateValues {
  DWORD type;
  DWORD first, second;
};

// Render states a board frame sets, each with two values it switches between.
constexpr StateValues kRenderStates[] = {
    {D3DRS_ZENABLE, 1, 0},          {D3DRS_ZWRITEENABLE, 1, 0},   {D3DRS_ZFUNC, 4, 2},
    {D3DRS_ALPHABLENDENABLE, 0, 1}, {D3DRS_SRCBLEND, 2, 5},       {D3DRS_DESTBLEND, 1, 6},
    {D3DRS_CULLMODE, 3, 1},         {D3DRS_ALPHATESTENABLE, 0, 1}, {D3DRS_ALPHAREF, 0, 0x80},
    {D3DRS_LIGHTING, 1, 0},         {D3DRS_FOGENABLE, 0, 1},      {D3DRS_TEXTUREFACTOR, 0, 0xFF808080},
    {D3DRS_STENCILENABLE, 0, 1},    {D3DRS_COLORWRITEENABLE, 0xF, 0x7}, {D3DRS_ZBIAS, 0, 2},
    {D3DRS_SPECULARENABLE, 0, 1},
};
constexpr StateValues kStageStates[] = {
    {D3DTSS_COLOROP, 4, 2},   {D3DTSS_COLORARG1, 2, 0}, {D3DTSS_ALPHAOP, 2, 4}, {D3DTSS_ADDRESSU, 1, 3},
    {D3DTSS_MAGFILTER, 1, 2}, {D3DTSS_MINFILTER, 1, 2}, {D3DTSS_TEXTURETRANSFORMFLAGS, 0, 2},
};

void SetFrameOfStates(benchmark::State& state) {
  displayhost::SetDisplays({displayhost::Display{1, CGRect{{0, 0}, {1024, 768}}}});
  BenchDevice bench(64);
  if (!bench.Ready()) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  VxnDirect3DDevice8& device = bench.Device();
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    // 250 changes and 250 repeats of render states, the same of stage states.
    for (int index = 0; index < 250; ++index) {
      const StateValues& render = kRenderStates[index % std::size(kRenderStates)];
      // Each pass over the list switches every state to its other value.
      const bool secondValue = odd != ((index / std::size(kRenderStates)) % 2 == 1);
      const DWORD renderValue = secondValue ? render.second : render.first;
      device.SetRenderState(render.type, renderValue);
      device.SetRenderState(render.type, renderValue);
      const StateValues& stage = kStageStates[index % std::size(kStageStates)];
      const DWORD stageNumber = (index / std::size(kStageStates)) % 4;
      const DWORD stageValue = odd ? stage.second : stage.first;
      device.SetTextureStageState(stageNumber, stage.type, stageValue);
      device.SetTextureStageState(stageNumber, stage.type, stageValue);
    }
    FinaliseTextures(device, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(SetFrameOfStates)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vexilon

BENCHMARK_MAIN();
