/*
 * Ends a 3D board scene and turns the device's back buffer into frames and PNG pictures. WritePng
 * takes the frames ReadFrame returns, and the destructor undoes the constructor's set-up, board
 * first.
 */
#include "board3d_scene.h"

#include "CImageBuffer.h"
#include "CQuorvinGame.h"
#include "COpenGLUtilities.h"
#include "ScreenshotExport.h"
#include "rendered_board_3d.h"

namespace board3dtest {

Board3DScene::~Board3DScene() {
  // The board's window is withdrawn before the board is destroyed, so the window manager keeps no
  // handle to it.
  mwWindowInfo(kMwReplace, kMwBoard, 0);
  board_.reset();
  mwWindowInfo(kMwUnregister, kMwRoom, 0);
  Display3D::Quit();
  COpenGLUtilities::SetCurrentContext(nullptr);
  CQuorvinGame::SetBoardDisplayRect(RECT{});
  freeSets();
}

Frame Board3DScene::ReadFrame() {
  Frame frame;
  frame.pixels = RenderedBoard3D::ReadBackBuffer(&frame.width, &frame.height);
  return frame;
}

bool Board3DScene::WritePng(const Frame& frame, const std::string& path) {
  // Rows are packed at four bytes a pixel, hence the stride of width * 4.
  const CImageBuffer upright(static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height), kIBFormatXRGB8888,
                             static_cast<std::uint32_t>(frame.width) * 4, static_cast<const void*>(frame.pixels.data()));
  return ExportScreenshotPng(upright, path, "3D board") == 0;
}

}  // namespace board3dtest
