#include "board3d_scene.h"

#include "CImageBuffer.h"
#include "CQuorvinGame.h"
#include "COpenGLUtilities.h"
#include "Display3DInternal.h"
#include "ScreenshotExport.h"
#include "VxnDirect3DDevice8.h"

namespace board3dtest {

Board3DScene::~Board3DScene() {
  mwWindowInfo(kMwReplace, kMwBoard, 0);
  board_.reset();
  mwWindowInfo(kMwUnregister, kMwRoom, 0);
  Display3D::Quit();
  COpenGLUtilities::SetCurrentContext(nullptr);
  CQuorvinGame::SetBoardDisplayRect(RECT{});
  freeSets();
}

Frame Board3DScene::ReadFrame() {
  auto* device = static_cast<Vexilon::VxnDirect3DDevice8*>(Display3D::CurrentDevice());
  Frame frame;
  frame.width = static_cast<int>(device->GetDeviceWidth());
  frame.height = static_cast<int>(device->GetDeviceHeight());
  std::vector<std::uint32_t> bottomUp(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  COpenGLUtilities::SetCurrentContext(device->GetContext());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
  // OpenGL's rows run from the bottom.
  frame.pixels.resize(bottomUp.size());
  for (int y = 0; y < frame.height; ++y)
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(frame.height - 1 - y) * frame.width, frame.width,
                frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width);
  return frame;
}

bool Board3DScene::WritePng(const Frame& frame, const std::string& path) {
  const CImageBuffer upright(static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height), kIBFormatXRGB8888,
                             static_cast<std::uint32_t>(frame.width) * 4, static_cast<const void*>(frame.pixels.data()));
  return ExportScreenshotPng(upright, path, "3D board") == 0;
}

}  // namespace board3dtest
