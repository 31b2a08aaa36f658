// One frame of 1,000 lit, textured cubes from one vertex buffer, each with
// its own world matrix and one state change, drawn through the Direct3D
// device and, in the same run, with plain GL calls (the same matrices,
// lighting, material, culling, texture and buffers, every state the frame
// depends on set by the plain run itself, since the context is the one the
// device left). Each frame ends with glFinish, so the driver's work is
// counted in both. The plain run's last frame is compared with the
// device's pixel by pixel: the two must draw the same picture for the
// times to compare. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CDMModuleCG.h"
#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "MacWindows.h"
#include "VxnDirect3DBuffer8.h"
#include "VxnDirect3DDevice8.h"
#include "bench_device.h"

namespace {

using namespace Vexilon;

constexpr short kSide = 256;
constexpr int kCubes = 1000;
constexpr benchmark::IterationCount kFrames = 60;

struct CubeVertex {  // 0x112
  float x, y, z, nx, ny, nz, u, v;
};

void MakeCube(std::vector<CubeVertex>& vertices, std::vector<uint16_t>& indices) {
  const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    for (const float sign : {-1.0f, 1.0f}) {
      const float *n = axes[axis], *u = axes[(axis + 1) % 3], *v = axes[(axis + 2) % 3];
      const auto first = static_cast<uint16_t>(vertices.size());
      for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}})
        vertices.push_back({sign * n[0] + a * u[0] + b * v[0], sign * n[1] + a * u[1] + b * v[1],
                            sign * n[2] + a * u[2] + b * v[2], sign * n[0], sign * n[1], sign * n[2], (a + 1) / 2,
                            (b + 1) / 2});
      for (const uint16_t corner : {0, 1, 2, 1, 3, 2}) indices.push_back(uint16_t(first + corner));
    }
  }
}

// Small cubes on a 10 x 10 x 10 grid in front of the camera, each turned.
std::vector<D3DMATRIX> CubeWorlds() {
  std::vector<D3DMATRIX> worlds;
  for (int i = 0; i < kCubes; ++i) {
    const float angle = 0.1f * float(i), c = std::cos(angle), s = std::sin(angle), size = 0.1f;
    const float x = float(i % 10) - 4.5f, y = float(i / 10 % 10) - 4.5f, z = 12.0f + float(i / 100);
    worlds.push_back(D3DMATRIX{{{c * size, 0, -s * size, 0}, {0, size, 0, 0}, {s * size, 0, c * size, 0},
                                {x, y, z, 1}}});
  }
  return worlds;
}

D3DMATRIX Projection() {
  const float yScale = 1, zNear = 1, zFar = 40;
  D3DMATRIX m{};
  m.m[0][0] = m.m[1][1] = yScale;
  m.m[2][2] = zFar / (zFar - zNear);
  m.m[2][3] = 1;
  m.m[3][2] = -zNear * zFar / (zFar - zNear);
  return m;
}

constexpr uint32_t kChecker[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000, 0xFFFFFFFF};

// The frame just drawn, bottom row first.
std::vector<uint32_t> ReadFrame() {
  std::vector<uint32_t> pixels(size_t(kSide) * kSide);
  glReadPixels(0, 0, kSide, kSide, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  return pixels;
}

// The device's last frame, for the plain run to compare with.
std::vector<uint32_t> gDirect3DFrame;

// Pixels whose colours differ by more than rasterisation rounding.
int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int differing = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    for (const int shift : {0, 8, 16}) {
      if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 2) {
        ++differing;
        break;
      }
    }
  }
  return differing;
}

void BM_D3DScene(benchmark::State& state) {
  BenchDevice screen(kSide);
  if (!screen.Ready()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  VxnDirect3DDevice8& device = screen.Device();
  std::vector<CubeVertex> vertices;
  std::vector<uint16_t> indices;
  MakeCube(vertices, indices);
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  device.CreateVertexBuffer(UINT(vertices.size() * sizeof(CubeVertex)), 0, 0x112, D3DPOOL_MANAGED, &vertexBuffer);
  auto* vertexWorker = static_cast<VxnDirect3DVertexBuffer8*>(vertexBuffer);
  std::memcpy(vertexWorker->LockBuffer(0, 0, 0), vertices.data(), vertices.size() * sizeof(CubeVertex));
  vertexWorker->UnlockBuffer();
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  device.CreateIndexBuffer(UINT(indices.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indexBuffer);
  auto* indexWorker = static_cast<VxnDirect3DIndexBuffer8*>(indexBuffer);
  std::memcpy(indexWorker->LockBuffer(0, 0, 0), indices.data(), indices.size() * 2);
  indexWorker->UnlockBuffer();
  IDirect3DTexture8* texture = nullptr;
  device.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kChecker + 2 * y, 8);
  texture->UnlockRect(0);

  const D3DMATRIX projection = Projection();
  device.SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device.SetLight(0, &light);
  device.LightEnable(0, TRUE);
  D3DMATERIAL8 material{};
  material.Diffuse = {1, 1, 1, 1};
  device.SetMaterial(&material);
  device.SetRenderState(D3DRS_LIGHTING, TRUE);
  device.SetRenderState(D3DRS_ZENABLE, TRUE);
  device.SetTexture(0, texture);
  device.SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device.SetStreamSource(0, vertexBuffer, sizeof(CubeVertex));
  device.SetIndices(indexBuffer, 0);
  device.SetVertexShader(0x112);
  const std::vector<D3DMATRIX> worlds = CubeWorlds();
  for (auto _ : state) {
    device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202040, 1.0f, 0);
    device.BeginScene();
    for (int i = 0; i < kCubes; ++i) {
      device.SetTransform(D3DTS_WORLD, &worlds[i]);
      device.SetRenderState(D3DRS_AMBIENT, (i & 1) != 0 ? 0xFF101010 : 0xFF202020);
      device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 24, 0, 12);
    }
    device.EndScene();
    glFinish();
  }
  gDirect3DFrame = ReadFrame();
  device.SetTexture(0, nullptr);
  device.SetStreamSource(0, nullptr, 0);
  device.SetIndices(nullptr, 0);
  texture->Release();
  vertexBuffer->Release();
  indexBuffer->Release();
}
BENCHMARK(BM_D3DScene)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_PlainGLScene(benchmark::State& state) {
  BenchDevice screen(kSide);
  if (!screen.Ready()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  COpenGLUtilities::SetCurrentContext(screen.Device().GetContext());
  std::vector<CubeVertex> vertices;
  std::vector<uint16_t> indices;
  MakeCube(vertices, indices);
  GLuint buffers[2] = {};
  glGenBuffersARB(2, buffers);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(CubeVertex)), vertices.data(),
                  GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
  glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(indices.size() * 2), indices.data(), GL_STATIC_DRAW_ARB);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, kChecker);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const D3DMATRIX projection = Projection();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&projection.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A white directional light along +z, a material that is white and
  // diffuse only, Direct3D's default culling of counter-clockwise faces
  // and its depth test.
  const GLfloat towards[] = {0, 0, -1, 0}, white[] = {1, 1, 1, 1}, black[] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, towards);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glDisable(GL_COLOR_MATERIAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(CubeVertex), nullptr);
  glNormalPointer(GL_FLOAT, sizeof(CubeVertex), reinterpret_cast<void*>(12));
  glTexCoordPointer(2, GL_FLOAT, sizeof(CubeVertex), reinterpret_cast<void*>(24));
  const std::vector<D3DMATRIX> worlds = CubeWorlds();
  const GLfloat ambients[2][4] = {{0.125f, 0.125f, 0.125f, 1}, {0.0625f, 0.0625f, 0.0625f, 1}};
  for (auto _ : state) {
    glClearColor(0.125f, 0.125f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < kCubes; ++i) {
      glLoadMatrixf(&worlds[i].m[0][0]);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambients[i & 1]);
      glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  }
  // The two pictures must agree (edges may round apart): otherwise the
  // times compare different work.
  if (!gDirect3DFrame.empty()) {
    const int differing = DifferingPixels(ReadFrame(), gDirect3DFrame);
    state.counters["differing_pixels"] = differing;
    if (differing > kSide * kSide / 100) state.SkipWithError("the plain frame is not the Direct3D frame");
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  glDeleteBuffersARB(2, buffers);
  glDeleteTextures(1, &texture);
}
BENCHMARK(BM_PlainGLScene)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
