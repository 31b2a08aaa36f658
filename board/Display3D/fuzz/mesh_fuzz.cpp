// Mesh files as the scene layer loads them from the sets' mesh folder: the
// input is the .x file. With an X display the mesh is made on the device,
// drawn, picked and given a shadow volume; without one the file reading is
// exercised.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Display3DInternal.h"
#include "scene_window.h"

namespace {

struct Setup {
  Setup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mesh-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::filesystem::create_directories(folder / "QVSets" / "Meshes");
    window = std::make_unique<scene::SceneWindow>(64, 64);
    scene::SceneWindow::UseDataFolder(folder.string());
    Display3D::Init();
  }
  std::filesystem::path folder;
  std::unique_ptr<scene::SceneWindow> window;
};

// Made once and kept to the end, as the texture target does.
Setup& TheSetup() {
  static Setup& setup = *new Setup;
  return setup;
}

}  // namespace

// Made before the first input, so that the device's start is not timed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheSetup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& setup = TheSetup();
  {
    std::ofstream out(setup.folder / "QVSets" / "Meshes" / "fuzz.x", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::unique_ptr<Display3D::Mesh> mesh(Display3D::CreateMesh(const_cast<char*>("fuzz.x")));
  if (mesh == nullptr) return 0;
  mesh->Pick(Display3D::Vector3{0.1f, 0.2f, -5}, Display3D::Vector3{0, 0, 1});
  mesh->BuildShadow(2, Display3D::Vector3{0.5f, 0.25f, -2}, Display3D::Color{0, 0, 0, 0.5f});
  if (Display3D::BeginScene(setup.window->Window(), nullptr)) {
    mesh->Render(0);
    mesh->Render(0.5f);
    mesh->RenderShadow();
    Display3D::EndScene();
  }
  return 0;
}
