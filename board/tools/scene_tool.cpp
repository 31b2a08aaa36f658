// scene_tool: the 3D scene layer from the command line.
//   scene_tool caps             prints the eight words of the capability block
//   scene_tool frame --png FILE draws the reference scene and writes it as PNG
//   scene_tool scene [--png FILE] [--shadows 0|1|2] [--mirror]
//                    [--background solid|gradient|picture:FILE] [--decals]
//                               draws the vase scene; without --png the
//                               window stays, the arrow keys turn the light
//                               and Escape ends
// Each makes the device on a window of its own (an X display is needed).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <algorithm>
#include <vector>

#include "COpenGLUtilities.h"
#include "CQuorvinGame.h"
#include "D3D8DeviceInterface.h"
#include "VxnDirect3DDevice8.h"
#include "Display3D.h"
#include "Display3DInternal.h"
#include "ScreenSession.h"
#include "ScreenshotExport.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "reference_scene.h"
#include "scene_window.h"
#include "vase_scene.h"

namespace {

constexpr int kOuterWidth = 480;
constexpr int kOuterHeight = 360;

int Usage() {
  std::fprintf(stderr,
               "usage: scene_tool caps\n       scene_tool frame --png FILE\n"
               "       scene_tool scene [--png FILE] [--shadows 0|1|2] [--mirror]\n"
               "                        [--background solid|gradient|picture:FILE] [--decals]\n");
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

// The device's frame, rows top first, each pixel 0x00RRGGBB (read from the
// device's OpenGL context).
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

Frame ReadFrame() {
  auto* device = static_cast<Vexilon::VxnDirect3DDevice8*>(Display3D::CurrentDevice());
  Frame frame;
  frame.width = static_cast<int>(device->GetDeviceWidth());
  frame.height = static_cast<int>(device->GetDeviceHeight());
  std::vector<std::uint32_t> bottomUp(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  COpenGLUtilities::SetCurrentContext(device->GetContext());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
  // OpenGL's rows run from the bottom: the image starts at the last row.
  frame.pixels.resize(bottomUp.size());
  for (int y = 0; y < frame.height; ++y)
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(frame.height - 1 - y) * frame.width, frame.width,
                frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width);
  return frame;
}

// A new scratch folder, or an empty string.
std::string MakeScratch() {
  std::string scratch = (std::filesystem::temp_directory_path() / "scene-tool-XXXXXX").string();
  return mkdtemp(scratch.data()) != nullptr ? scratch : std::string();
}

// The back buffer as a PNG file; 0 or an error code.
int WriteBackBuffer(const std::string& path) {
  const Frame frame = ReadFrame();
  const CImageBuffer upright(static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height), kIBFormatXRGB8888,
                             static_cast<std::uint32_t>(frame.width) * 4, static_cast<const void*>(frame.pixels.data()));
  return ExportScreenshotPng(upright, path, "scene_tool frame") == 0 ? 0 : 1;
}

// Paints the frame into the window through GDI, for the window system's
// screen to show it.
void PaintFrame(HWND window, const Frame& frame) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = frame.width;
  info.bmiHeader.biHeight = -frame.height;  // rows top first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (dc != nullptr && !frame.pixels.empty())
    StretchDIBits(dc, 0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height, frame.pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
  EndPaint(window, &paint);
}

// Runs the drawing (given the window and the back buffer's size) on the
// layer's device made on a window of its own, the chess sets' files found
// in the folder; its result, or 1 without a device.
int WithDevice(const std::string& folder, const std::function<int(HWND, int, int)>& draw) {
  int result = 1;
  scene::SceneWindow window(kOuterWidth, kOuterHeight);
  scene::SceneWindow::UseDataFolder(folder);
  if (Display3D::Init() == 0) {
    std::fprintf(stderr, "scene_tool: no 3D device\n");
  } else {
    const auto& parameters = Display3D::PresentationParameters();
    result = draw(window.Window(), static_cast<int>(parameters.BackBufferWidth),
                  static_cast<int>(parameters.BackBufferHeight));
  }
  Display3D::Quit();
  return result;
}

int DrawFrame(const std::string& pngPath) {
  const std::string png = std::filesystem::absolute(pngPath).string();
  std::string scratch = MakeScratch();
  if (scratch.empty() || !scene::WriteSceneTextures(scratch)) {
    std::fprintf(stderr, "scene_tool: cannot write the scene's textures\n");
    return 1;
  }
  const int result = WithDevice(scratch, [&png](HWND window, int width, int height) {
    const int written = scene::DrawReferenceScene(window, width, height) ? WriteBackBuffer(png) : 1;
    if (written != 0) std::fprintf(stderr, "scene_tool: cannot write %s\n", png.c_str());
    return written;
  });
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return result;
}

struct SceneCommand {
  scene::VaseSceneOptions options;
  std::string png;         // empty: the window stays
  std::string pictureFile;  // the background picture as given
};

// The options of "scene"; false on anything else.
bool ParseScene(int argc, char** argv, SceneCommand& command) {
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--mirror") {
      command.options.mirror = true;
    } else if (option == "--decals") {
      command.options.decals = true;
    } else if (option == "--png" && hasValue) {
      command.png = argv[++i];
    } else if (option == "--shadows" && hasValue) {
      const std::string kind = argv[++i];
      if (kind != "0" && kind != "1" && kind != "2") return false;
      command.options.shadows = kind[0] - '0';
    } else if (option == "--background" && hasValue) {
      const std::string value = argv[++i];
      using Kind = scene::VaseSceneOptions::Background;
      if (value == "solid") {
        command.options.background = Kind::kSolid;
      } else if (value == "gradient") {
        command.options.background = Kind::kGradient;
      } else if (value.rfind("picture:", 0) == 0 && value.size() > 8) {
        command.options.background = Kind::kPicture;
        command.pictureFile = value.substr(8);
      } else {
        return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

// Redraws on the arrow keys (the light turns by a twelfth of a turn) until
// Escape or the window's end; the loop sleeps between messages.
void RunSceneWindow(scene::VaseScene& vases, HWND window) {
  float angle = 0;
  Frame shown;
  scene::SceneWindow::SetPainter([&shown](HWND painted) { PaintFrame(painted, shown); });
  auto draw = [&] {
    if (!vases.Draw(window, angle)) return;
    shown = ReadFrame();
    InvalidateRect(window, nullptr, FALSE);
  };
  draw();
  MSG message{};
  while (IsWindow(window) && GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) break;
    if (message.message == WM_KEYDOWN && (message.wParam == VK_LEFT || message.wParam == VK_RIGHT)) {
      angle += (message.wParam == VK_LEFT ? 1.0f : -1.0f) * 3.14159265f / 6;
      draw();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  scene::SceneWindow::SetPainter(nullptr);
}

int DrawScene(SceneCommand command) {
  const std::string png = command.png.empty() ? std::string() : std::filesystem::absolute(command.png).string();
  const std::string scratch = MakeScratch();
  if (scratch.empty() || !scene::WriteVaseSceneFiles(scratch)) {
    std::fprintf(stderr, "scene_tool: cannot write the scene's files\n");
    return 1;
  }
  std::error_code error;
  if (!command.pictureFile.empty()) {
    // The picture is read by its Windows name in the scene's folder.
    const std::string copied = "wallpaper" + std::filesystem::path(command.pictureFile).extension().string();
    std::filesystem::copy_file(command.pictureFile, std::filesystem::path(scratch) / copied, error);
    command.options.picture = copied;
  }
  int result = 1;
  if (error) {
    std::fprintf(stderr, "scene_tool: cannot read %s\n", command.pictureFile.c_str());
  } else {
    result = WithDevice(scratch, [&](HWND window, int width, int height) {
      CQuorvinGame::SetBoardDisplayRect(RECT{0, 0, width, height});
      scene::VaseScene vases(command.options);
      if (png.empty()) {
        // The window system's screen shown on the X display.
        const std::unique_ptr<sdlhost::ScreenSession> screen = sdlhost::ScreenSession::Open("scene_tool");
        if (screen == nullptr) std::fprintf(stderr, "scene_tool: no display can be opened\n");
        RunSceneWindow(vases, window);
        return screen != nullptr ? 0 : 1;
      }
      const int written = vases.Draw(window, 0) ? WriteBackBuffer(png) : 1;
      if (written != 0) std::fprintf(stderr, "scene_tool: cannot write %s\n", png.c_str());
      return written;
    });
  }
  std::filesystem::remove_all(scratch, error);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "caps") == 0) return PrintCaps();
  if (argc == 4 && std::strcmp(argv[1], "frame") == 0 && std::strcmp(argv[2], "--png") == 0) return DrawFrame(argv[3]);
  SceneCommand command;
  if (argc >= 2 && std::strcmp(argv[1], "scene") == 0 && ParseScene(argc, argv, command)) return DrawScene(command);
  return Usage();
}
