// The display model filled from SDL, and the cursor on the screen window.
#include <vector>

#include "Displays.h"
#include "SDLScreen.h"

namespace {

class ScreenCursor final : public displayhost::CursorDevice {
 public:
  explicit ScreenCursor(SDL_Window* screen) : screen_(screen) {}
  ~ScreenCursor() override {
    if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
  }

  void Show(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

  // The rows of a Mac cursor are big-endian words, leftmost pixel first,
  // as SDL takes them; both mean the same by image and mask bits.
  void SetImage(const Cursor& image) override {
    Uint8 data[32];
    Uint8 mask[32];
    for (int row = 0; row < 16; ++row) {
      data[2 * row] = static_cast<Uint8>(image.data[row] >> 8);
      data[2 * row + 1] = static_cast<Uint8>(image.data[row] & 0xFF);
      mask[2 * row] = static_cast<Uint8>(image.mask[row] >> 8);
      mask[2 * row + 1] = static_cast<Uint8>(image.mask[row] & 0xFF);
    }
    SDL_Cursor* made = SDL_CreateCursor(data, mask, 16, 16, image.hotSpot.h, image.hotSpot.v);
    if (made == nullptr) return;
    SDL_SetCursor(made);
    if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
    cursor_ = made;
  }

  void MoveTo(CGPoint global) override {
    SDL_WarpMouseInWindow(screen_, static_cast<int>(global.x), static_cast<int>(global.y));
  }

  void SetMouseMovesCursor(bool moves) override { SDL_SetRelativeMouseMode(moves ? SDL_FALSE : SDL_TRUE); }

 private:
  SDL_Window* screen_;
  SDL_Cursor* cursor_ = nullptr;
};

ScreenCursor* gScreenCursor = nullptr;

}  // namespace

bool sdlhost::DescribeDisplays() {
  const int count = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetNumVideoDisplays() : 0;
  std::vector<displayhost::Display> displays;
  for (int index = 0; index < count; ++index) {
    SDL_Rect bounds;
    SDL_DisplayMode mode;
    if (SDL_GetDisplayBounds(index, &bounds) != 0) continue;
    const int16_t depth = SDL_GetCurrentDisplayMode(index, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) == 16 ? 16 : 32;
    displays.push_back({static_cast<CGDirectDisplayID>(index + 1),
                        CGRect{{static_cast<CGFloat>(bounds.x), static_cast<CGFloat>(bounds.y)},
                               {static_cast<CGFloat>(bounds.w), static_cast<CGFloat>(bounds.h)}},
                        depth});
  }
  if (displays.empty()) return false;
  displayhost::SetDisplays(displays);
  return true;
}

void sdlhost::UseScreenCursor(SDL_Window* screen) {
  displayhost::SetCursorDevice(nullptr);
  delete gScreenCursor;
  gScreenCursor = screen != nullptr ? new ScreenCursor(screen) : nullptr;
  displayhost::SetCursorDevice(gScreenCursor);
}
