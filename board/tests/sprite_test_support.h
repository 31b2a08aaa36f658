// Small scenes for the sprite canvas and engine tests: a scene of a given
// size on an injected screen depth, solid sprite pictures, and reading the
// canvas back as 0x00RRGGBB.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animate.h"
#include "dib.h"

namespace spritetest {

// Every box the canvas would show, recorded instead.
inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
inline int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
  Boxes().push_back(text != nullptr ? text : "");
  return 1;
}

// A grey entry 10 and a blue entry 102 beside the system colours.
inline std::vector<RGBQUAD> TestColours() {
  std::vector<RGBQUAD> colours(256, RGBQUAD{0, 0, 0, 0});
  colours[10] = RGBQUAD{0x80, 0x80, 0x80, 0};
  colours[11] = RGBQUAD{0x00, 0x00, 0xFF, 0};  // red
  colours[102] = RGBQUAD{0xFF, 0x00, 0x00, 0};  // blue
  return colours;
}

class Scene {
 public:
  Scene(int width, int height, int screenDepth = 32) {
    canvasSetScreenDepthForTesting(screenDepth);
    canvasSetErrorBoxForTesting(&RecordBox);
    Boxes().clear();
    scene_ = InitAnimate(nullptr);
    const std::vector<RGBQUAD> colours = TestColours();
    SetCanvasColorTable(scene_, colours.data(), 256);
    sized_ = SetCanvasSize(scene_, width, height);
  }
  ~Scene() {
    TerminateAnimate(scene_);
    for (BITMAPINFOHEADER* dib : dibs_) dibDelete(dib);
    canvasSetScreenDepthForTesting(0);
    canvasSetErrorBoxForTesting(nullptr);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  tagSCENE* operator->() const { return scene_; }
  tagSCENE* Get() const { return scene_; }
  int Sized() const { return sized_; }

  // A picture of one colour (24 bits: 0x00RRGGBB; 8 bits: an index).
  BITMAPINFOHEADER* Solid(int width, int height, std::uint32_t colour, int bitCount = 24) {
    BITMAPINFOHEADER* dib = dibCreateWithColors(width, height, bitCount);
    if (dib != nullptr) dibFillWithColor(dib, colour);
    dibs_.push_back(dib);
    return dib;
  }
  // A sprite of a solid picture shown with its top-left corner at (x, y).
  int SolidSprite(int x, int y, int side, std::uint32_t colour, int depth) {
    const int sprite = AddSprite(scene_);
    SetSpriteSpriteDib(scene_, sprite, AddSpriteDib(scene_, Solid(side, side, colour)));
    ShowSprite(scene_, sprite, x, y, depth, anchor::kTopLeft);
    return sprite;
  }
  // Recomposes the whole scene on the canvas (no window).
  void Compose() {
    const RECT& r = scene_->rect;
    FixupBackground(scene_, r.left, r.top, r.right, r.bottom, &scene_->canvas, 0, kDeepestPaintedDepth, 0, 0);
    ClearInvalidRects(scene_);
  }
  // The canvas pixel at (x, y) from the top, 0x00RRGGBB (24-bit canvas,
  // whose bytes are blue, green, red as the window system's).
  std::uint32_t At(int x, int y) const {
    const tagCANVAS& canvas = scene_->canvas;
    const int stride = (canvas.width * 3 + 3) & ~3;
    const std::uint8_t* p = canvas.bits + static_cast<std::size_t>(canvas.height - 1 - y) * stride + x * 3;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  }
  void Fill(std::uint32_t colour) {
    for (int y = 0; y < scene_->canvas.height; ++y)
      for (int x = 0; x < scene_->canvas.width; ++x) Set(x, y, colour);
  }
  void Set(int x, int y, std::uint32_t colour) {
    const tagCANVAS& canvas = scene_->canvas;
    const int stride = (canvas.width * 3 + 3) & ~3;
    std::uint8_t* p = canvas.bits + static_cast<std::size_t>(canvas.height - 1 - y) * stride + x * 3;
    p[0] = colour & 0xFF;
    p[1] = colour >> 8 & 0xFF;
    p[2] = colour >> 16 & 0xFF;
  }

 private:
  tagSCENE* scene_ = nullptr;
  int sized_ = -1;
  std::vector<BITMAPINFOHEADER*> dibs_;
};

}  // namespace spritetest
