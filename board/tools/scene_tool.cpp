// scene_tool: the 3D scene layer from the command line.
//   scene_tool caps             prints the eight words of the capability block
//   scene_tool frame --png FILE draws the reference scene and writes it as PNG
// Both make the device on a window of their own (an X display is needed).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <algorithm>
#include <vector>

#include "COpenGLUtilities.h"
#include "D3D8DeviceInterface.h"
#include "VxnDirect3DDevice8.h"
#include "Display3D.h"
#include "Display3DInternal.h"
#include "ScreenshotExport.h"
#include "reference_scene.h"
#include "scene_window.h"

namespace {

constexpr int kOuterWidth = 480;
constexpr int kOuterHeight = 360;

int Usage() {
  std::fprintf(stderr, "usage: scene_tool caps\n       scene_tool frame --png FILE\n");
  return 2;
}

int PrintCaps() {
  scene::SceneWindow window(kOuterWidth, kOuterHeight);
  Display3D::Init();
  const std::int32_t* caps = Display3D::GetCaps();
  for (int word = 0; word < Display3D::kCapsWordCount; ++word) std::printf(word == 0 ? "%d" : " %d", caps[word]);
  std::printf("\n");
  Display3D::Quit();
  return 0;
}

// The back buffer as a PNG file (read from the device's OpenGL context);
// 0 or an error code.
int WriteBackBuffer(const std::string& path) {
  auto* device = static_cast<Vexilon::VxnDirect3DDevice8*>(Display3D::CurrentDevice());
  const auto width = static_cast<GLsizei>(device->GetDeviceWidth());
  const auto height = static_cast<GLsizei>(device->GetDeviceHeight());
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  COpenGLUtilities::SetCurrentContext(device->GetContext());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  // OpenGL's rows run from the bottom: the image starts at the last row.
  const std::uint32_t rowBytes = static_cast<std::uint32_t>(width) * 4;
  std::vector<std::uint32_t> topDown(pixels.size());
  for (GLsizei y = 0; y < height; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width, width,
                topDown.begin() + static_cast<std::ptrdiff_t>(y) * width);
  const CImageBuffer upright(static_cast<uint32_t>(width), static_cast<uint32_t>(height), kIBFormatXRGB8888, rowBytes,
                             static_cast<const void*>(topDown.data()));
  return ExportScreenshotPng(upright, path, "scene_tool frame") == 0 ? 0 : 1;
}

int DrawFrame(const std::string& pngPath) {
  const std::string png = std::filesystem::absolute(pngPath).string();
  std::string scratch = (std::filesystem::temp_directory_path() / "scene-tool-XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr || !scene::WriteSceneTextures(scratch)) {
    std::fprintf(stderr, "scene_tool: cannot write the scene's textures\n");
    return 1;
  }
  int result = 1;
  {
    scene::SceneWindow window(kOuterWidth, kOuterHeight);
    scene::SceneWindow::UseDataFolder(scratch);
    if (Display3D::Init() == 0) {
      std::fprintf(stderr, "scene_tool: no 3D device\n");
    } else {
      const auto& parameters = Display3D::PresentationParameters();
      if (scene::DrawReferenceScene(window.Window(), static_cast<int>(parameters.BackBufferWidth),
                                    static_cast<int>(parameters.BackBufferHeight)))
        result = WriteBackBuffer(png);
      if (result != 0) std::fprintf(stderr, "scene_tool: cannot write %s\n", png.c_str());
    }
    Display3D::Quit();
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "caps") == 0) return PrintCaps();
  if (argc == 4 && std::strcmp(argv[1], "frame") == 0 && std::strcmp(argv[2], "--png") == 0) return DrawFrame(argv[3]);
  return Usage();
}
