// Reading a generated 20,000-face .x mesh (goal: under 50 ms), and the
// matrix product and inverse beside GLM's in the same run (goal: within 2x).
#include <benchmark/benchmark.h>

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <random>
#include <string>
#include <vector>

#include "D3DXMath.h"
#include "VxnDirect3DMesh8.h"

namespace {

using namespace Vexilon;

// A grid of (side + 1)^2 vertices and 2 x side^2 faces with normals,
// texture coordinates and two materials.
std::string GridMesh(int side) {
  // The header and the line layout follow what ParseXTextMesh accepts: version 03 03, "txt " and
  // 32-bit floats, then one vertex, face or material number to a line.
  std::string text = "xof 0303txt 0032\nFrame Grid {\nMesh {\n";
  const int across = side + 1;
  text += std::to_string(across * across) + ";\n";
  char line[96];
  for (int y = 0; y < across; ++y) {
    for (int x = 0; x < across; ++x) {
      std::snprintf(line, sizeof line, "%d.000000;%d.000000;%f;,\n", x, y, 0.01 * ((x * 7 + y * 3) % 11));
      text += line;
    }
  }
  text += std::to_string(2 * side * side) + ";\n";
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // With side 100, across is 101, so x = 2, y = 1 gives corner 103 and the faces 103, 204, 104
      // and 104, 204, 205. The reader keeps indices in 16 bits, which holds up to side 255 (65,536
      // vertices).
      const int corner = y * across + x;
      std::snprintf(line, sizeof line, "3;%d,%d,%d;,\n3;%d,%d,%d;,\n", corner, corner + across, corner + 1,
                    corner + 1, corner + across, corner + across + 1);
      text += line;
    }
  }
  text += "MeshNormals {\n" + std::to_string(across * across) + ";\n";
  for (int i = 0; i < across * across; ++i) text += "0.000000;0.000000;-1.000000;,\n";
  // A count of 0 normal faces is enough, since the reader checks those faces but does not store
  // them.
  text += "0;\n}\nMeshTextureCoords {\n" + std::to_string(across * across) + ";\n";
  for (int i = 0; i < across * across; ++i) {
    std::snprintf(line, sizeof line, "%f;%f;,\n", (i % across) / double(side), (i / across) / double(side));
    text += line;
  }
  text += "}\nMeshMaterialList {\n2;\n" + std::to_string(2 * side * side) + ";\n";
  for (int face = 0; face < 2 * side * side; ++face) text += (face % 2 ? "1,\n" : "0,\n");
  text += "Material {\n1.0;1.0;1.0;1.0;;\n8.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\nTextureFilename {\n\"board.dds\";\n}\n}\n";
  // The four closing braces end the material, the material list, the mesh and the frame. The first
  // is also needed as a token, because the reader looks for TextureFilename there and gives up if
  // the text ends.
  text += "Material {\n0.2;0.2;0.2;1.0;;\n8.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n}\n}\n}\n}\n";
  return text;
}

void BM_ReadMeshOf20000Faces(benchmark::State& state) {
  const std::string text = GridMesh(100);
  for (auto _ : state) {
    auto* mesh = new VxnDirect3DMesh8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0);
    mesh->AddRef();
    // 2 x 100 x 100 faces are expected. A mesh that came out empty would otherwise be timed as a
    // very fast read.
    if (mesh->GetNumFaces() != 20000) state.SkipWithError("the grid did not read whole");
    mesh->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadMeshOf20000Faces)->Unit(benchmark::kMillisecond);

std::vector<D3DXMATRIX> RandomMatrices() {
  // The fixed seed gives the D3DX and GLM cases the same matrices within a run.
  std::mt19937 random(60);
  std::uniform_real_distribution<float> entry(-1.0f, 1.0f);
  std::vector<D3DXMATRIX> matrices(64);
  for (D3DXMATRIX& m : matrices) {
    // Indices 0, 5, 10 and 15 are the diagonal. Adding 4 puts those entries between 3 and 5 while
    // the others stay within 1 of zero, so the inverse cases get matrices that can be inverted.
    for (int i = 0; i < 16; ++i) (&m.m[0][0])[i] = entry(random) + (i % 5 == 0 ? 4.0f : 0.0f);
  }
  return matrices;
}

std::vector<glm::mat4> AsGlm(const std::vector<D3DXMATRIX>& matrices) {
  std::vector<glm::mat4> out;
  // The sixteen floats are taken over in memory order, so D3DX rows become GLM columns.
  for (const D3DXMATRIX& m : matrices) out.push_back(glm::make_mat4(&m.m[0][0]));
  return out;
}

void BM_D3DXMatrixMultiply(benchmark::State& state) {
  const auto matrices = RandomMatrices();
  D3DXMATRIX product = matrices[0];
  size_t i = 0;
  for (auto _ : state) {
    // The result is also the left operand, so each product waits for the one before it.
    D3DXMatrixMultiply(&product, &product, &matrices[i++ % matrices.size()]);
    benchmark::DoNotOptimize(product);
  }
}
BENCHMARK(BM_D3DXMatrixMultiply);

void BM_GlmMatrixProduct(benchmark::State& state) {
  const auto matrices = AsGlm(RandomMatrices());
  glm::mat4 product = matrices[0];
  size_t i = 0;
  for (auto _ : state) {
    // GLM's operands stand the other way round because its matrices hold the transposed layout;
    // this computes the same numbers as the D3DX case.
    product = matrices[i++ % matrices.size()] * product;
    benchmark::DoNotOptimize(product);
  }
}
BENCHMARK(BM_GlmMatrixProduct);

void BM_D3DXMatrixInverse(benchmark::State& state) {
  const auto matrices = RandomMatrices();
  D3DXMATRIX inverse;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(D3DXMatrixInverse(&inverse, nullptr, &matrices[i++ % matrices.size()]));
    benchmark::DoNotOptimize(inverse);
  }
}
BENCHMARK(BM_D3DXMatrixInverse);

void BM_GlmMatrixInverse(benchmark::State& state) {
  const auto matrices = AsGlm(RandomMatrices());
  glm::mat4 inverse;
  size_t i = 0;
  for (auto _ : state) {
    inverse = glm::inverse(matrices[i++ % matrices.size()]);
    benchmark::DoNotOptimize(inverse);
  }
}
BENCHMARK(BM_GlmMatrixInverse);

}  // namespace

BENCHMARK_MAIN();
