// The sprite engine's calls in any order with any arguments: the input is
// a list of 8-byte calls (call, two ids, three 16-bit values) over a small
// scene with pictures of every depth, a 1 x 1 and a very wide one, and
// templates smaller than the cells asked of them. Every few calls the
// scene is composed; nothing may be read or written outside a bitmap or
// the canvas.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animate.h"
#include "dib.h"

namespace {

struct Pictures {
  std::vector<BITMAPINFOHEADER*> dibs;
  Pictures() {
    const struct {
      int width, height, bits;
    } kinds[] = {{16, 16, 8}, {16, 16, 16}, {16, 16, 24}, {16, 16, 32}, {16, 16, 4}, {1, 1, 24}, {3000, 2, 24}};
    for (const auto& kind : kinds) {
      BITMAPINFOHEADER* dib = dibCreateWithColors(kind.width, kind.height, kind.bits);
      if (dib != nullptr) dibFillWithColor(dib, 0x123456);
      dibs.push_back(dib);
    }
  }
};

int Value(const std::uint8_t* call, int at) { return static_cast<std::int16_t>(call[at] | call[at + 1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Pictures pictures;
  static int silenced = (canvasSetErrorBoxForTesting([](HWND, LPCSTR, LPCSTR, UINT) { return 1; }),
                         canvasSetScreenDepthForTesting(32), 0);
  (void)silenced;
  tagSCENE* scene = InitAnimate(nullptr);
  if (scene == nullptr || SetCanvasSize(scene, 64, 48) != 0) {
    TerminateAnimate(scene);
    return 0;
  }
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    const std::uint8_t* call = data + at;
    const int a = static_cast<std::int8_t>(call[1]);
    const int b = static_cast<std::int8_t>(call[2]);
    const int x = Value(call, 3), y = Value(call, 5);
    const int depth = static_cast<std::int8_t>(call[7]) * 300;
    BITMAPINFOHEADER* picture = pictures.dibs[static_cast<std::size_t>(call[1]) % pictures.dibs.size()];
    switch (call[0] % 14) {
      case 0: AddSprite(scene); break;
      case 1: DeleteSprite(scene, a); break;
      case 2: AddSpriteDib(scene, picture); break;
      case 3: AddSpriteTemplate(scene, picture); break;
      case 4: AddSpriteDibFromTemplate(scene, b, x % 40, y % 40, call[5] % 40, call[6] % 40); break;
      case 5: SetSpriteSpriteDib(scene, a, b); break;
      case 6: ShowSprite(scene, a, x % 100, y % 100, depth, b % 3 - 1); break;
      case 7: HideSprite(scene, a); break;
      case 8: DoFXSprite(scene, a, call[3] % 3, 0x1000066); break;
      case 9: MakeRectInvalid(scene, x, y, Value(call, 1), Value(call, 5) + x); break;
      case 10: {
        int id = 0;
        GetSpriteFromPoint(scene, x % 80, y % 80, &id);
        break;
      }
      case 11: BackgroundSetDibFromPtr(scene, (call[2] & 1) != 0 ? picture : nullptr); break;
      case 12: DeleteSpriteDib(scene, a); break;
      default: {
        const RECT& r = scene->rect;
        FixupBackground(scene, r.left, r.top, r.right, r.bottom, &scene->canvas, 0, kDeepestPaintedDepth, 0, 0);
        ClearInvalidRects(scene);
        break;
      }
    }
  }
  for (int i = 0; i < scene->dirtyCount; ++i) {
    const RECT& r = scene->dirty[i];
    FixupBackground(scene, r.left, r.top, r.right, r.bottom, &scene->canvas, 0, kDeepestPaintedDepth, 0, 0);
  }
  TerminateAnimate(scene);
  return 0;
}
