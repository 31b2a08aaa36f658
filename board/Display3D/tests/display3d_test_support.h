// What the scene layer's tests share: an application window on the X
// display with the layer's device on it (made by each case), the back
// buffer's pixels, and a Direct3D object whose answers a case narrows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "COpenGLUtilities.h"
#include "Display3D.h"
#include "Display3DInternal.h"
#include "VxnDirect3D8.h"
#include "VxnDirect3DDevice8.h"
#include "d3d_test_support.h"
#include "gl_test_support.h"
#include "image_test_support.h"
#include "reference_scene.h"
#include "scene_meshes.h"
#include "scene_window.h"

namespace scenetest {

// What the narrowed Direct3D object refuses or reports otherwise.
struct RootRules {
  // CheckDeviceFormat refuses a format in this set whatever the usage or resource type asked
  // about, so a format listed here is refused for textures and targets too.
  std::set<Vexilon::D3DFORMAT> refusedDepthFormats;
  bool noWindowedRendering = false;
  Vexilon::D3DFORMAT displayFormat = 0;  // 0: the real one
  DWORD maxTextureSide = 0;               // 0: the real limit
};

// A static inside an inline function is one object for the whole program, so a case and the
// narrowed object see the same rules. They outlive a case, which is why SetUp resets them. They
// are read at each query, not when the object is made.
inline RootRules& Rules() {
  static RootRules rules;
  return rules;
}

// The real Direct3D object behind the rules.
class NarrowedDirect3D : public Vexilon::IDirect3D8 {
 public:
  // Takes over the caller's reference to real without adding one; the destructor gives it back, so
  // the caller must not release real itself.
  explicit NarrowedDirect3D(Vexilon::IDirect3D8* real) : real_(real) {}
  ~NarrowedDirect3D() override { real_->Release(); }

  HRESULT RegisterSoftwareDevice(void* function) override { return real_->RegisterSoftwareDevice(function); }
  UINT GetAdapterCount() override { return real_->GetAdapterCount(); }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, Vexilon::D3DADAPTER_IDENTIFIER8* identifier) override {
    return real_->GetAdapterIdentifier(adapter, flags, identifier);
  }
  UINT GetAdapterModeCount(UINT adapter) override { return real_->GetAdapterModeCount(adapter); }
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, Vexilon::D3DDISPLAYMODE* displayMode) override {
    return real_->EnumAdapterModes(adapter, mode, displayMode);
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, Vexilon::D3DDISPLAYMODE* displayMode) override {
    const HRESULT result = real_->GetAdapterDisplayMode(adapter, displayMode);
    // Only a successful answer is changed, and only its Format; the size and refresh rate stay the
    // real ones. EnumAdapterModes still lists the real formats.
    if (result == Vexilon::D3D_OK && Rules().displayFormat != 0) displayMode->Format = Rules().displayFormat;
    return result;
  }
  HRESULT CheckDeviceType(UINT adapter, Vexilon::D3DDEVTYPE type, Vexilon::D3DFORMAT display,
                          Vexilon::D3DFORMAT backBuffer, BOOL windowed) override {
    return real_->CheckDeviceType(adapter, type, display, backBuffer, windowed);
  }
  HRESULT CheckDeviceFormat(UINT adapter, Vexilon::D3DDEVTYPE type, Vexilon::D3DFORMAT adapterFormat, DWORD usage,
                            Vexilon::D3DRESOURCETYPE resourceType, Vexilon::D3DFORMAT checkFormat) override {
    // Answered before the real object is asked. CheckDepthStencilMatch does not look at this set
    // and passes a refused format on.
    if (Rules().refusedDepthFormats.count(checkFormat) != 0) return Vexilon::D3DERR_NOTAVAILABLE;
    return real_->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, checkFormat);
  }
  HRESULT CheckDeviceMultiSampleType(UINT adapter, Vexilon::D3DDEVTYPE type, Vexilon::D3DFORMAT format, BOOL windowed,
                                     Vexilon::D3DMULTISAMPLE_TYPE samples) override {
    return real_->CheckDeviceMultiSampleType(adapter, type, format, windowed, samples);
  }
  HRESULT CheckDepthStencilMatch(UINT adapter, Vexilon::D3DDEVTYPE type, Vexilon::D3DFORMAT adapterFormat,
                                 Vexilon::D3DFORMAT target, Vexilon::D3DFORMAT depth) override {
    return real_->CheckDepthStencilMatch(adapter, type, adapterFormat, target, depth);
  }
  HRESULT GetDeviceCaps(UINT adapter, Vexilon::D3DDEVTYPE type, Vexilon::D3DCAPS8* caps) override {
    const HRESULT result = real_->GetDeviceCaps(adapter, type, caps);
    if (result != Vexilon::D3D_OK) return result;
    // Clears the one Caps2 bit that reports windowed rendering and keeps the others.
    if (Rules().noWindowedRendering) caps->Caps2 &= ~0x80000u;
    // Only the reported limit is lowered, the same for both sides; CreateDevice passes straight
    // through, so the device itself is not held to it.
    if (Rules().maxTextureSide != 0) caps->MaxTextureWidth = caps->MaxTextureHeight = Rules().maxTextureSide;
    return result;
  }
  Vexilon::HMONITOR GetAdapterMonitor(UINT adapter) override { return real_->GetAdapterMonitor(adapter); }
  HRESULT CreateDevice(UINT adapter, Vexilon::D3DDEVTYPE type, HWND window, DWORD behavior,
                       Vexilon::D3DPRESENT_PARAMETERS* parameters, Vexilon::IDirect3DDevice8** device) override {
    return real_->CreateDevice(adapter, type, window, behavior, parameters, device);
  }

 private:
  Vexilon::IDirect3D8* real_;
};

inline Vexilon::IDirect3D8* CreateNarrowedDirect3D(unsigned version) {
  Vexilon::IDirect3D8* real = Vexilon::Direct3DCreate8(version);
  if (real == nullptr) return nullptr;
  auto* narrowed = new NarrowedDirect3D(real);
  // This reference goes to the caller with the returned pointer; the one from Direct3DCreate8
  // belongs to the narrowed object.
  narrowed->AddRef();
  return narrowed;
}

constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 240;

// SetUp makes only the window. A case calls Display3D::Init or InitNarrowed itself, after setting
// its rules; Device, Pixel and RenderState need that call to have succeeded.
class Display3DTest : public ::testing::Test {
 public:
  static Vexilon::VxnDirect3DDevice8& Device() {
    return *static_cast<Vexilon::VxnDirect3DDevice8*>(Display3D::CurrentDevice());
  }
  // The back buffer's pixel (x, y) counted from the top, as 0xRRGGBB.
  static std::uint32_t Pixel(int x, int y) {
    COpenGLUtilities::SetCurrentContext(Device().GetContext());
    std::uint32_t pixel = 0;
    // OpenGL counts rows from the bottom: on a device 240 high, y = 0 reads row 239. GL_BGRA with
    // the reversed packed type puts blue in the low byte and alpha in the high one, which the mask
    // then drops.
    glReadPixels(x, static_cast<GLint>(Device().GetDeviceHeight()) - 1 - y, 1, 1, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    return pixel & 0xFFFFFF;
  }

 protected:
  void SetUp() override {
    Rules() = RootRules{};
    window_ = std::make_unique<scene::SceneWindow>(kWindowWidth, kWindowHeight);
    ASSERT_NE(window_->Window(), nullptr);
  }
  void TearDown() override {
    // Quit comes first, while the window the device was made on still exists. It also runs after
    // cases that were skipped before Init or that called Quit themselves, so Quit has to bear
    // both.
    Display3D::Quit();
    Display3D::SetDirect3DCreator(nullptr);
    COpenGLUtilities::SetCurrentContext(nullptr);
    window_.reset();
  }

  // The device on the application window through the narrowed object.
  int InitNarrowed() {
    // The creator must be in place before Init asks for the Direct3D object. It stays until
    // TearDown, so a second Init in the same case is narrowed too.
    Display3D::SetDirect3DCreator(&CreateNarrowedDirect3D);
    return Display3D::Init();
  }
  static DWORD RenderState(Vexilon::D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    Device().GetRenderState(state, &value);
    return value;
  }
  static std::vector<std::int32_t> Caps() {
    const std::int32_t* caps = Display3D::GetCaps();
    // A copy, so a case can keep the words and compare them with those after another Init.
    return std::vector<std::int32_t>(caps, caps + Display3D::kCapsWordCount);
  }
  HWND Window() const { return window_->Window(); }

  d3dtest::TestRegistry registry_;
  std::unique_ptr<scene::SceneWindow> window_;
};

// A case with its own folder of chess-set files ("QVSets\Textures" and
// "QVSets\Meshes"), found by relative Windows names.
class SceneFilesTest : public Display3DTest {
 protected:
  void SetUp() override {
    Display3DTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "scene-files-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in place, so the pattern must be a writable
    // string; afterwards it holds the folder's real name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    textures_ = folder_ / "QVSets" / "Textures";
    std::filesystem::create_directories(textures_);
    std::filesystem::create_directories(folder_ / "QVSets" / "Meshes");
    ASSERT_TRUE(scene::SceneWindow::UseDataFolder(folder_.string()));
  }
  void TearDown() override {
    // The device and window go before the files do. The error_code overload below keeps a failed
    // removal from throwing out of TearDown.
    Display3DTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream out(textures_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A 4 x 4 texture file of one colour.
  void WriteDDS(const std::string& name, std::uint32_t colour) {
    Write(name, scene::MakeDDS(4, 4, std::vector<std::uint32_t>(16, colour)));
  }
  // A file ImageMagick makes in the textures folder.
  void Magick(const std::string& arguments, const std::string& name) {
    // The output path comes last, and its extension tells ImageMagick which format to write. The
    // quotes keep the shell from splitting the path.
    ASSERT_TRUE(imagetest::Convert(arguments + " '" + (textures_ / name).string() + "'")) << arguments;
  }
  void WriteMesh(const std::string& name, const std::string& text) {
    ASSERT_TRUE(scene::WriteMesh(folder_.string(), name, text));
  }
  std::string MeshPath(const std::string& name) const { return (folder_ / "QVSets" / "Meshes" / name).string(); }
  // The mesh of the model, written under the name, with the file's
  // materials or the given one.
  std::unique_ptr<Display3D::Mesh_IMP> Mesh(const std::string& name, const scene::XModel& model,
                                            Display3D::Material* material = nullptr) {
    // The file must exist before CreateMesh looks it up by its bare name. The caller owns the
    // result, which is empty if CreateMesh returned null; held in a case's local variable, it is
    // destroyed before TearDown quits the device.
    WriteMesh(name, scene::ToXText(model));
    Display3D::Mesh* mesh = material != nullptr ? Display3D::CreateMesh(const_cast<char*>(name.c_str()), *material)
                                                : Display3D::CreateMesh(const_cast<char*>(name.c_str()));
    return std::unique_ptr<Display3D::Mesh_IMP>(static_cast<Display3D::Mesh_IMP*>(mesh));
  }

  std::filesystem::path folder_;
  std::filesystem::path textures_;
};

}  // namespace scenetest
