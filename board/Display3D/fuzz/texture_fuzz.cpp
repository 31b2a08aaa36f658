// Texture files as the scene layer loads them from the sets' texture
// folder: the input's first line is the texture's name (the names of .x
// meshes and set descriptions, of any length), the rest the file's bytes,
// written as the ".dds" file the name leads to. With an X display the
// bytes go through the device's texture loader; without one the names and
// the file reading are exercised.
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
    std::string pattern = (std::filesystem::temp_directory_path() / "texture-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::filesystem::create_directories(folder / "QVSets" / "Textures");
    window = std::make_unique<scene::SceneWindow>(64, 64);
    scene::SceneWindow::UseDataFolder(folder.string());
    Display3D::Init();
  }
  std::filesystem::path folder;
  std::unique_ptr<scene::SceneWindow> window;
};

// The file the name is looked for under first: the name up to its last
// dot with ".dds", or the name itself.
std::string FileOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  std::string file = dot == std::string::npos ? name : name.substr(0, dot) + ".dds";
  if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos) return {};
  return file;
}

// Made once and kept to the end: the window's teardown at exit would run
// after the text layer's per-thread caches are gone.
Setup& TheSetup() {
  static Setup& setup = *new Setup;
  return setup;
}

}  // namespace

// The window and the device are made before the first input, so that their
// start (an OpenGL context, slow on a loaded machine) is not timed as an
// input's work.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheSetup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& setup = TheSetup();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string name = input.substr(0, end == std::string::npos ? input.size() : end);
  const std::string bytes = end == std::string::npos ? std::string() : input.substr(end + 1);
  const std::string file = FileOf(name);
  const std::filesystem::path path = setup.folder / "QVSets" / "Textures" / file;
  if (!file.empty() && file.size() < 200) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  {
    Display3D::Texture_IMP first(name.c_str());
    Display3D::Texture_IMP again(name.c_str());
  }
  std::error_code ignored;
  if (!file.empty()) std::filesystem::remove(path, ignored);
  return 0;
}
