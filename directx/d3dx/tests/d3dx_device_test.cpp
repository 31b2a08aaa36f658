// D3DX over a live Direct3D device: meshes in the device's buffers, the
// surface and texture loaders (image files made by Pillow, DDS data made by
// ImageMagick and decoded by Pillow as the referee) and drawing into a
// surface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "COpenGLBufferObject.h"
#include "D3DXLoaders.h"
#include "VxnDirect3DBuffer.h"
#include "VxnDirect3DRenderToSurface8.h"
#include "device_test_support.h"
#include "image_test_support.h"
#include "pillow_test_support.h"
#include "x_mesh_test_support.h"

namespace Vexilon {
namespace {

using d3dtest::WindowedParameters;

class D3DXDeviceTest : public d3dtest::DeviceTest {
 protected:
  // The base fixture is set up first. The current directory then becomes the temporary folder,
  // given as an HFS path, so that the cases can pass bare names such as "rgb.png" to the loaders.
  void SetUp() override {
    DeviceTest::SetUp();
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    const CString folder =
        CFile(CString(folder_.File("").c_str()), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle);
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(folder, true));
  }
  void TearDown() override {
    // The path tables outlive a case, so they are reset here to keep this folder from being the
    // next case's current directory.
    CMacFilePath::ResetTables();
    DeviceTest::TearDown();
  }
  // A device on a window of its size, released after the case.
  IDirect3DDevice8* NewDeviceOnWindow(short width, short height) {
    VxnDirect3DDevice8* device = NewDevice();
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(width, height);
    // A failed initialization is recorded but does not stop the helper, which still returns the
    // device's interface.
    EXPECT_EQ(device->InitializeDevice(0, D3DDEVTYPE_HAL, NewWindow(width, height), 0, &parameters, false), D3D_OK);
    return device->GetInterface();
  }
  std::vector<uint8_t> MakeDDS(const std::string& arguments) {
    // Successive calls write the same file, so PillowPixels("made.dds") sees the data of the
    // latest call.
    const std::string path = folder_.File("made.dds");
    EXPECT_TRUE(imagetest::Convert(arguments + " '" + path + "'")) << arguments;
    return imagetest::ReadBytes(path);
  }
  // Pillow's reading of the file as ARGB words, row by row.
  std::vector<uint32_t> PillowPixels(const std::string& name) {
    std::istringstream pillow(imagetest::PythonOutput("from PIL import Image\nfor r, g, b, a in Image.open('" +
                                                      folder_.File(name) + "').convert('RGBA').getdata(): print(a, r, g, b)"));
    std::vector<uint32_t> pixels;
    // A pixel printed as "128 200 100 50" becomes 0x80C86432, the word order SurfacePixels returns
    // for A8R8G8B8. Reading stops at the first value that fails to parse, so a script without
    // output gives an empty vector.
    for (uint32_t a, r, g, b; pillow >> a >> r >> g >> b;) pixels.push_back(a << 24 | r << 16 | g << 8 | b);
    return pixels;
  }

  imagetest::TempFolder folder_;
};

// The bytes the GL buffer object behind the buffer holds.
std::vector<uint8_t> GLBufferBytes(Wyndle::IUnknown* buffer, GLenum target, size_t size) {
  std::vector<uint8_t> bytes(size);
  // The buffer has to be one of the layer's own VxnDirect3DBuffer objects. If its storage is not a
  // pooled GL buffer, the case is marked as failed and zeros are returned.
  auto* pooled = dynamic_cast<COpenGLPooledBuffer*>(dynamic_cast<VxnDirect3DBuffer*>(buffer)->GetBufferObject());
  if (pooled == nullptr) {
    ADD_FAILURE() << "not a GL buffer object";
    return bytes;
  }
  // The buffer stays bound to the target after the call, replacing whatever was bound there.
  COpenGLUtilities::glBindBufferARB(target, pooled->GetGLBufferName());
  glGetBufferSubData(target, 0, GLsizeiptr(size), bytes.data());
  return bytes;
}

std::vector<uint32_t> SurfacePixels(IDirect3DSurface8* surface, UINT width, UINT height) {
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<uint32_t> pixels;
  for (UINT y = 0; y < height; ++y) {
    // Rows are stepped by the pitch in bytes, which may be more than width x 4, and only the first
    // width words of a row are copied. The surface must therefore have 32-bit pixels and be at
    // least as large as the size given.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
    pixels.insert(pixels.end(), row, row + width);
  }
  surface->UnlockRect();
  return pixels;
}

// Compares the four bytes of two ARGB words one by one, as signed differences. 0x0A beside 0x0D
// passes with a difference of 3, and 0x0A beside 0x0E fails. The tolerance leaves room for
// decoders that round interpolated colours differently.
bool WithinThree(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3) return false;
  return true;
}

TEST_F(D3DXDeviceTest, AMeshForADeviceKeepsItsGeometryInTheDevicesBuffers) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  std::string text = xmeshtest::Fixture("cube.x");
  // The same text read without a device gives the expected counts, bytes and ray distance for the
  // mesh that lives in the device's buffers.
  const xmeshtest::MeshOf reference(text);
  // AddRef returns the count after adding, so one less is the count before the call; the Release
  // below takes the extra reference back. The same pair is used again at the end of the case.
  const ULONG deviceCount = device->AddRef() - 1;
  device->Release();

  ID3DXMesh* mesh = nullptr;
  // Starts as a non-null value so that the null check after the load proves that the loader wrote
  // to it.
  ID3DXBuffer* adjacency = reinterpret_cast<ID3DXBuffer*>(1);
  ID3DXBuffer* materials = nullptr;
  DWORD materialCount = 0;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(reinterpret_cast<BYTE*>(text.data()), DWORD(text.size()), 0, device,
                                      &adjacency, &materials, &materialCount, &mesh),
            D3D_OK);
  EXPECT_EQ(adjacency, nullptr);
  EXPECT_EQ(materialCount, 2u);
  // When the file has materials, the caller must get the mesh's own material buffer and not a
  // copy, hence the comparison of pointers.
  EXPECT_EQ(materials, reference->GetMaterialBuffer() != nullptr ? dynamic_cast<VxnDirect3DMesh8*>(mesh)->GetMaterialBuffer()
                                                                  : nullptr);
  EXPECT_EQ(mesh->GetNumFaces(), reference->GetNumFaces());
  EXPECT_EQ(mesh->GetNumVertices(), reference->GetNumVertices());

  IDirect3DDevice8* meshDevice = nullptr;
  ASSERT_EQ(mesh->GetDevice(&meshDevice), D3D_OK);
  EXPECT_EQ(meshDevice, device);
  // GetDevice hands out a reference of its own; keeping it would upset the device counts compared
  // at the end.
  meshDevice->Release();

  IDirect3DVertexBuffer8* vertices = nullptr;
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(mesh->GetVertexBuffer(&vertices), D3D_OK);
  ASSERT_EQ(mesh->GetIndexBuffer(&indices), D3D_OK);
  D3DVERTEXBUFFER_DESC vertexDescription{};
  D3DINDEXBUFFER_DESC indexDescription{};
  ASSERT_EQ(vertices->GetDesc(&vertexDescription), D3D_OK);
  ASSERT_EQ(indices->GetDesc(&indexDescription), D3D_OK);
  // A vertex is eight floats, 32 bytes, and a face is three 16-bit indices, 6 bytes, so 12 faces
  // would take 72 bytes.
  const size_t vertexBytes = reference->GetNumVertices() * 32, indexBytes = reference->GetNumFaces() * 6;
  EXPECT_EQ(vertexDescription.Size, vertexBytes);
  EXPECT_EQ(indexDescription.Size, indexBytes);
  EXPECT_EQ(indexDescription.Format, D3DFMT_INDEX16);

  // The device's buffers hold what was read, and the mesh's locks are the
  // buffers' own.
  BYTE* expected = nullptr;
  ASSERT_EQ(reference->LockVertexBuffer(0, &expected), D3D_OK);
  EXPECT_EQ(GLBufferBytes(vertices, GL_ARRAY_BUFFER, vertexBytes),
            std::vector<uint8_t>(expected, expected + vertexBytes));
  ASSERT_EQ(reference->LockIndexBuffer(0, &expected), D3D_OK);
  EXPECT_EQ(GLBufferBytes(indices, GL_ELEMENT_ARRAY_BUFFER, indexBytes),
            std::vector<uint8_t>(expected, expected + indexBytes));
  BYTE* locked = nullptr;
  ASSERT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &locked), D3D_OK);
  GLint access = 0;
  // The query concerns whichever buffer is bound to the target, and GLBufferBytes has just bound
  // the mesh's index buffer there. A GL buffer's access is GL_READ_WRITE by default, so
  // GL_READ_ONLY shows that the lock mapped this buffer and passed on the read-only flag. It is
  // asked before the unlock, while the buffer is still mapped.
  glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_ACCESS, &access);
  EXPECT_EQ(access, GL_READ_ONLY);
  EXPECT_EQ(mesh->UnlockIndexBuffer(), D3D_OK);
  // These references must go before the mesh does. A buffer kept alive here would go on holding
  // the device, and the count could not return to its starting value.
  vertices->Release();
  indices->Release();

  // The ray test reads the device's buffers.
  const D3DXVECTOR3 origin{0.1f, 0.2f, -5.0f}, direction{0, 0, 1};
  BOOL hit = FALSE, expectedHit = FALSE;
  float distance = 0, expectedDistance = 0;
  ASSERT_EQ(D3DXIntersect(mesh, &origin, &direction, &hit, nullptr, nullptr, nullptr, &distance), D3D_OK);
  ASSERT_EQ(D3DXIntersect(reference.get(), &origin, &direction, &expectedHit, nullptr, nullptr, nullptr,
                          &expectedDistance),
            D3D_OK);
  // Without this check, two rays that both missed would agree and the case would pass. The
  // distances may be compared exactly because both meshes hold the same vertex bytes.
  EXPECT_TRUE(expectedHit);
  EXPECT_EQ(hit, expectedHit);
  EXPECT_EQ(distance, expectedDistance);

  // The mesh and its four buffers (all faces, two materials' faces and the
  // vertices) hold the device until the mesh goes; the materials outlive it.
  EXPECT_EQ(device->AddRef() - 1, deviceCount + 5);
  device->Release();
  EXPECT_EQ(mesh->Release(), 0u);
  EXPECT_EQ(device->AddRef() - 1, deviceCount);
  device->Release();
  // The mesh has gone by now, so the caller's reference is the last one and the count drops to 0.
  EXPECT_EQ(materials->Release(), 0u);
}

TEST_F(D3DXDeviceTest, DrawSubsetBindsTheMaterialsFacesAndTheMeshFormat) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  std::string text = xmeshtest::Fixture("quad.x");
  const xmeshtest::MeshOf reference(text);
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(reinterpret_cast<BYTE*>(text.data()), DWORD(text.size()), 0, device, nullptr,
                                      nullptr, nullptr, &mesh),
            D3D_OK);
  // The draw leaves its vertex buffer, index buffer and vertex format set on the device, and the
  // rest of the case reads them back from there.
  ASSERT_EQ(mesh->DrawSubset(1), D3D_OK);
  IDirect3DVertexBuffer8* stream = nullptr;
  IDirect3DVertexBuffer8* meshVertices = nullptr;
  UINT stride = 0;
  ASSERT_EQ(device->GetStreamSource(0, &stream, &stride), D3D_OK);
  ASSERT_EQ(mesh->GetVertexBuffer(&meshVertices), D3D_OK);
  EXPECT_EQ(stream, meshVertices);
  EXPECT_EQ(stride, 32u);
  IDirect3DIndexBuffer8* subset = nullptr;
  // Starts at 1 so that the 0 expected below must have come from GetIndices.
  UINT baseVertex = 1;
  ASSERT_EQ(device->GetIndices(&subset, &baseVertex), D3D_OK);
  EXPECT_EQ(baseVertex, 0u);
  // Faces 2 and 4 of the file (materials 0, 1, 0, 1), in a buffer with room
  // for every face.
  const std::vector<uint16_t>& second = reference->GetSubsetIndices(1);
  ASSERT_EQ(second, (std::vector<uint16_t>{0, 2, 3, 0, 1, 4}));
  // Reads the buffer's full room, four faces of 6 bytes. Only the first six indices are compared,
  // as the subset's two faces fill just that part.
  const std::vector<uint8_t> bytes = GLBufferBytes(subset, GL_ELEMENT_ARRAY_BUFFER, 4 * 6);
  EXPECT_EQ(std::vector<uint16_t>(reinterpret_cast<const uint16_t*>(bytes.data()),
                                  reinterpret_cast<const uint16_t*>(bytes.data()) + 6),
            second);
  DWORD shader = 0;
  ASSERT_EQ(device->GetVertexShader(&shader), D3D_OK);
  // The vertex format as a shader handle: D3DFVF_XYZ 0x002, D3DFVF_NORMAL 0x010 and D3DFVF_TEX1
  // 0x100, the same value as kXMeshFVF.
  EXPECT_EQ(shader, 0x112u);
  EXPECT_EQ(mesh->DrawSubset(2), D3DERR_INVALIDCALL);  // no third material
  stream->Release();
  meshVertices->Release();
  subset->Release();
  // Takes the mesh's buffers off the device, where DrawSubset left them, before the mesh is
  // released.
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  EXPECT_EQ(mesh->Release(), 0u);
}

// The quad file's faces have materials 0, 1, 0, 1: the second face (the
// unit square's upper-left half) is drawn only by subset 1, and the fourth
// covers the first, so subset 1 alone fills both halves of the square.
TEST_F(D3DXDeviceTest, DrawSubsetDrawsOnlyTheFacesOfItsMaterial) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  std::string text = xmeshtest::Fixture("quad.x");
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(reinterpret_cast<BYTE*>(text.data()), DWORD(text.size()), 0, device, nullptr,
                                      nullptr, nullptr, &mesh),
            D3D_OK);
  constexpr DWORD kCullNone = 1;
  // The vertices carry no diffuse colour, so with lighting off the faces come out plain white.
  // With culling off as well, the winding of the faces cannot decide what is drawn.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, kCullNone);
  // Identity transforms: the square (0, 0)-(1, 1) is the viewport's upper
  // right quarter, pixels 16-31 across and 0-15 down.
  auto pixel = [](int x, int y) {
    uint32_t value = 0;
    // GL counts rows from the bottom, so row 4 from the top of the 32-pixel window is GL row 27.
    // BGRA with the reversed 8-8-8-8 type yields an ARGB word, comparable with the clear colour.
    glReadPixels(x, 31 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &value);
    return value;
  };
  const struct {
    DWORD subset;
    uint32_t upperLeftHalf, lowerRightHalf, outside;
  } cases[] = {
      {0, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u},
      {1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u},
  };
  for (const auto& c : cases) {
    // Clearing before each draw removes the previous subset's pixels and depth, so a result
    // depends on one subset alone.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(mesh->DrawSubset(c.subset), D3D_OK);
    // Pixel (20, 4) has its centre at about (0.28, 0.72) in the square, above the diagonal. Pixel
    // (28, 12) is at about (0.78, 0.22), below it, and (8, 24) lies in the window's lower left
    // quarter, outside the square.
    EXPECT_EQ(pixel(20, 4), c.upperLeftHalf) << "subset " << c.subset;
    EXPECT_EQ(pixel(28, 12), c.lowerRightHalf) << "subset " << c.subset;
    EXPECT_EQ(pixel(8, 24), c.outside) << "subset " << c.subset;
  }
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  EXPECT_EQ(mesh->Release(), 0u);
}

TEST_F(D3DXDeviceTest, EmptyMeshesHaveNoBuffersAndRefusedLoads) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  // Version 03 02 is refused at the header, so the text after it is not read. The load still
  // succeeds and returns a mesh, one without vertices, faces or materials; the calls that need a
  // buffer or a subset are what fail.
  std::string text = "xof 0302txt 0032\nFrame A {\nMesh {\n";
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(reinterpret_cast<BYTE*>(text.data()), DWORD(text.size()), 0, device, nullptr,
                                      nullptr, nullptr, &mesh),
            D3D_OK);
  IDirect3DVertexBuffer8* vertices = nullptr;
  EXPECT_EQ(mesh->GetVertexBuffer(&vertices), D3DERR_INVALIDCALL);
  BYTE* data = nullptr;
  EXPECT_EQ(mesh->LockVertexBuffer(0, &data), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->DrawSubset(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh->Release(), 0u);
  // The mesh is the one result the caller cannot leave out; null is accepted for adjacency,
  // materials and their count.
  EXPECT_EQ(D3DXLoadMeshFromXInMemory(reinterpret_cast<BYTE*>(text.data()), DWORD(text.size()), 0, device, nullptr,
                                      nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(D3DXDeviceTest, SurfacesLoadFromMemoryAndFromOtherSurfaces) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  IDirect3DSurface8* source = nullptr;
  IDirect3DSurface8* destination = nullptr;
  ASSERT_EQ(device->CreateImageSurface(4, 2, D3DFMT_A8R8G8B8, &source), D3D_OK);
  ASSERT_EQ(device->CreateImageSurface(4, 2, D3DFMT_A8R8G8B8, &destination), D3D_OK);
  // Rows 20 bytes apart, the last word of each row not part of the image.
  const uint32_t memory[] = {0xFF102030, 0x80FFFFFF, 0xFF0000FF, 0x01020304, 0xDEADBEEF,
                             0xFFFF0000, 0xFF00FF00, 0x40404040, 0x00000000, 0xDEADBEEF};
  // The first rectangle covers the 4 x 2 image exactly; the second is larger than the surface in
  // both directions and serves the refusal below.
  const RECT whole{0, 0, 4, 2}, pastTheSurface{0, 0, 8, 8};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(source, nullptr, nullptr, memory, D3DFMT_A8R8G8B8, 20, nullptr, &whole,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  const std::vector<uint32_t> expected = {0xFF102030, 0x80FFFFFF, 0xFF0000FF, 0x01020304,
                                          0xFFFF0000, 0xFF00FF00, 0x40404040, 0x00000000};
  EXPECT_EQ(SurfacePixels(source, 4, 2), expected);
  // Source and destination have the same size and format, so the linear and dither flags must
  // leave the pixels as they are.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(destination, nullptr, nullptr, source, nullptr, nullptr,
                                       D3DX_FILTER_LINEAR | D3DX_FILTER_DITHER, 0),
            D3D_OK);
  EXPECT_EQ(SurfacePixels(destination, 4, 2), expected);

  struct Case {
    const char* name;
    HRESULT result;
    HRESULT expected;
  };
  // The calls run while this table is built, from top to bottom; the loop afterwards only compares
  // the results. A missing source rectangle is reported as an invalid call, the other refusals as
  // invalid data.
  const Case cases[] = {
      {"memory without a source rectangle",
       D3DXLoadSurfaceFromMemory(source, nullptr, nullptr, memory, D3DFMT_A8R8G8B8, 20, nullptr, nullptr, 1, 0),
       D3DERR_INVALIDCALL},
      {"memory into no surface",
       D3DXLoadSurfaceFromMemory(nullptr, nullptr, nullptr, memory, D3DFMT_A8R8G8B8, 20, nullptr, &whole, 1, 0),
       D3DXERR_INVALIDDATA},
      {"memory of an unknown format",
       D3DXLoadSurfaceFromMemory(source, nullptr, nullptr, memory, 12345, 20, nullptr, &whole, 1, 0),
       D3DXERR_INVALIDDATA},
      {"a source rectangle past the surface",
       D3DXLoadSurfaceFromSurface(destination, nullptr, nullptr, source, nullptr, &pastTheSurface, 1, 0),
       D3DXERR_INVALIDDATA},
      {"no source surface", D3DXLoadSurfaceFromSurface(destination, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0),
       D3DXERR_INVALIDDATA},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
  source->Release();
  destination->Release();
}

TEST_F(D3DXDeviceTest, TexturesFromTrueColourImageFilesAreA8R8G8B8) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  struct Case {
    const char* name;
    const char* mode;
    const char* colour;
    uint32_t pixel;
  };
  // The expected words are the colours in ARGB order: 200, 100, 50 with alpha 128 is C8, 64, 32
  // with 80. Images without alpha must come out opaque, with FF on top.
  const Case cases[] = {
      {"rgb.png", "RGB", "(10, 20, 30)", 0xFF0A141E},
      {"rgba.png", "RGBA", "(200, 100, 50, 128)", 0x80C86432},
      {"rgb.bmp", "RGB", "(1, 2, 3)", 0xFF010203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(imagetest::SavePillowImage(folder_.File(c.name), c.mode, 8, 4, c.colour));
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, c.name, &texture), D3D_OK);
    D3DSURFACE_DESC description{};
    ASSERT_EQ(texture->GetLevelDesc(0, &description), D3D_OK);
    EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(description.Width, 8u);
    EXPECT_EQ(description.Height, 4u);
    // The levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1, the shorter side staying at 1 once it gets
    // there.
    EXPECT_EQ(texture->GetLevelCount(), 4u);  // the whole chain down to 1 x 1
    IDirect3DSurface8* top = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &top), D3D_OK);
    EXPECT_EQ(SurfacePixels(top, 8, 4), std::vector<uint32_t>(32, c.pixel));
    top->Release();
    texture->Release();
  }
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(D3DXCreateTextureFromFileA(device, "missing.png", &texture), D3DXERR_INVALIDDATA);
  // Uses the 8 x 4 rgb.png left by the loop. The size and level count asked for, 4 x 2 and 1, take
  // precedence over the file's own size and the full chain.
  EXPECT_EQ(D3DXCreateTextureFromFileExA(device, "rgb.png", 4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture),
            D3D_OK);
  D3DSURFACE_DESC description{};
  ASSERT_EQ(texture->GetLevelDesc(0, &description), D3D_OK);
  EXPECT_EQ(description.Width, 4u);
  EXPECT_EQ(texture->GetLevelCount(), 1u);
  texture->Release();
  // The assignment inside the expectation clears the pointer just released, so the refused call
  // below starts from null.
  EXPECT_EQ(texture = nullptr, nullptr);
  EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, "rgb.png", &texture), D3DERR_INVALIDCALL);
}

TEST_F(D3DXDeviceTest, DDSTexturesLoadEveryLevelAndDecodeAsPillowDoes) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  struct Case {
    const char* name;
    const char* arguments;
    UINT side;
    size_t lastLevelSize;
  };
  // The last level's size is one whole block for the compressed files even at 1 x 1, 8 bytes in
  // DXT1 and 16 in DXT5. The uncompressed file has a single level of 16 x 16 x 4 = 1024 bytes.
  const Case cases[] = {
      {"DXT1, 256 x 256", "-size 256x256 gradient:red-blue -define dds:compression=dxt1 -define dds:mipmaps=8", 256, 8},
      {"DXT5, 16 x 16",
       "-size 16x16 gradient:yellow-navy -alpha set -channel A -fx 'i/16' +channel -define dds:compression=dxt5", 16,
       16},
      {"uncompressed, 16 x 16",
       "-size 16x16 plasma:fractal -seed 5 -alpha set -define dds:compression=none -define dds:mipmaps=0", 16, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> data = MakeDDS(c.arguments);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, data.data(), UINT(data.size()), &texture), D3D_OK);
    // The count is a little-endian 32-bit field at byte 28, and its low byte is enough for the at
    // most 9 levels here.
    const UINT levels = data[28];  // the file's mip-map count
    EXPECT_EQ(texture->GetLevelCount(), levels);
    // A full chain from 256 has 9 levels and one from 16 has 5. The size of 1024 marks the
    // uncompressed file, which was written without smaller levels.
    EXPECT_EQ(levels, c.side == 256 ? 9u : c.lastLevelSize == 1024 ? 1u : 5u);
    // The last level's bytes are the file's last bytes as they stand.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(levels - 1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(locked.pBits, data.data() + data.size() - c.lastLevelSize, c.lastLevelSize), 0);
    texture->UnlockRect(levels - 1);
    // Decoded through the layer's own copy into 32-bit pixels.
    IDirect3DSurface8* top = nullptr;
    IDirect3DSurface8* decoded = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &top), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(c.side, c.side, D3DFMT_A8R8G8B8, &decoded), D3D_OK);
    // Copying between surfaces of equal size but different formats makes the layer expand the
    // compressed blocks, without any scaling.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(decoded, nullptr, nullptr, top, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    const std::vector<uint32_t> ours = SurfacePixels(decoded, c.side, c.side);
    const std::vector<uint32_t> pillow = PillowPixels("made.dds");
    // Has to stop the case on a mismatch, since the loop below indexes both vectors by the length
    // of the first.
    ASSERT_EQ(pillow.size(), ours.size());
    int differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) differing += WithinThree(ours[i], pillow[i]) ? 0 : 1;
    EXPECT_EQ(differing, 0) << "first pixel " << std::hex << ours[0] << " beside " << pillow[0];
    top->Release();
    decoded->Release();
    texture->Release();
  }
}

TEST_F(D3DXDeviceTest, DDSDataWithoutLevelsOrNotDDSAtAll) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(32, 32);
  std::vector<uint8_t> data = MakeDDS("-size 8x8 xc:red -define dds:compression=dxt1");
  // A file that declares no levels must still load; the top image's data is present all the same.
  data[28] = data[29] = data[30] = data[31] = 0;  // a mip-map count of 0
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, data.data(), UINT(data.size()), &texture), D3D_OK);
  ASSERT_NE(texture, nullptr);
  texture->Release();
  // Breaks the "DDS " mark at the start. Data that is no DDS file gives an invalid call, while a
  // DDS file whose levels do not add up gives invalid data, as the next two loads show.
  data[0] = 'X';
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, data.data(), UINT(data.size()), &texture), D3DERR_INVALIDCALL);
  data[0] = 'D';
  // An 8 x 8 image has the levels 8, 4, 2 and 1, so 4 is the largest count possible. The field's
  // other three bytes are still zero from above.
  data[28] = 5;  // more levels than an 8 x 8 chain has
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, data.data(), UINT(data.size()), &texture), D3DXERR_INVALIDDATA);
  // The count is right again, so the missing last byte is the only reason left for the refusal.
  data[28] = 4;
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, data.data(), UINT(data.size()) - 1, &texture),
            D3DXERR_INVALIDDATA);  // the last level cut short
}

TEST_F(D3DXDeviceTest, ASceneRenderedIntoASurfaceLeavesTheDeviceAsItWas) {
  QUORVIN_REQUIRE_OPENGL();
  IDirect3DDevice8* device = NewDeviceOnWindow(64, 48);
  ID3DXRenderToSurface* renderer = nullptr;
  ASSERT_EQ(D3DXCreateRenderToSurface(device, 256, 256, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D16, &renderer), D3D_OK);
  D3DXRTS_DESC description{};
  ASSERT_EQ(renderer->GetDesc(&description), D3D_OK);
  EXPECT_EQ(description.Width, 256u);
  EXPECT_EQ(description.Height, 256u);
  EXPECT_EQ(description.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(description.DepthStencil, TRUE);
  EXPECT_EQ(description.DepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(renderer->GetDesc(nullptr), D3DERR_INVALIDCALL);
  IDirect3DDevice8* rendererDevice = nullptr;
  ASSERT_EQ(renderer->GetDevice(&rendererDevice), D3D_OK);
  EXPECT_EQ(rendererDevice, device);
  rendererDevice->Release();

  auto* worker = dynamic_cast<VxnDirect3DDevice8*>(device);
  // Fills the whole back buffer with blue before the smaller viewport is set; the pixel check
  // after the scene looks for this colour.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  IDirect3DSurface8* backBuffer = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&backBuffer), D3D_OK);
  // Differs from the full 64 x 48 window, so a viewport merely reset to the window's size after
  // the scene would be noticed.
  const D3DVIEWPORT8 deviceViewport{4, 4, 40, 30, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&deviceViewport), D3D_OK);

  IDirect3DSurface8* target = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(32, 16, D3DFMT_A8R8G8B8, 0, FALSE, &target), D3D_OK);
  const D3DVIEWPORT8 sceneViewport{0, 0, 16, 16, 0.0f, 1.0f};
  // From here to EndScene the device draws into the target with the scene's viewport. The target
  // is 32 x 16, smaller than the 256 x 256 the renderer was created with.
  ASSERT_EQ(renderer->BeginScene(target, &sceneViewport), D3D_OK);
  IDirect3DSurface8* current = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&current), D3D_OK);
  EXPECT_EQ(current, target);
  current->Release();
  // The scene's viewport bounds the clear to the target's left half.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(*worker, 5, 5), 0xFF00FF00u);
  // Column 20 lies beyond the 16-pixel viewport. The new target's contents were not set, so the
  // check only asks that the pixel is not the clear colour.
  EXPECT_NE(Pixel(*worker, 20, 5), 0xFF00FF00u);
  ASSERT_EQ(renderer->EndScene(0), D3D_OK);

  // EndScene must bring back the earlier target, viewport, device size and depth surface; the
  // checks that follow take them in turn.
  ASSERT_EQ(device->GetRenderTarget(&current), D3D_OK);
  EXPECT_EQ(current, backBuffer);
  current->Release();
  D3DVIEWPORT8 viewport{};
  ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.X, 4u);
  EXPECT_EQ(viewport.Width, 40u);
  EXPECT_EQ(worker->GetDeviceWidth(), 64u);
  EXPECT_EQ(Pixel(*worker, 30, 20), 0xFF0000FFu);  // the back buffer kept its frame
  EXPECT_TRUE(worker->DeviceHasDepthStencilSurface());
  EXPECT_EQ(renderer->OnLostDevice(), D3D_OK);
  EXPECT_EQ(renderer->OnResetDevice(), D3D_OK);
  backBuffer->Release();
  target->Release();
  EXPECT_EQ(renderer->Release(), 0u);
}

}  // namespace
}  // namespace Vexilon
