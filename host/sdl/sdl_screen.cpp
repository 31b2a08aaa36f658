// The display model filled from SDL, and the cursor on the screen window.
#include <algorithm>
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

namespace {

// SDL counts the padding of 24-bit colour in 32-bit words out; the Mac
// names such a mode by its 32 bits.
uint32_t BitsPerPixel(Uint32 format) {
  return SDL_BYTESPERPIXEL(format) == 4 ? 32 : SDL_BYTESPERPIXEL(format) == 2 ? 16 : SDL_BITSPERPIXEL(format);
}

displayhost::DisplayMode ModeOf(const SDL_DisplayMode& mode) {
  displayhost::DisplayMode made;
  made.width = static_cast<uint32_t>(mode.w);
  made.height = static_cast<uint32_t>(mode.h);
  made.bitsPerPixel = BitsPerPixel(mode.format);
  made.refreshRate = mode.refresh_rate;
  return made;
}

// The display's modes in SDL's order, and which of them is in use (the
// current mode is added when SDL does not list it).
void DescribeModes(int index, displayhost::Display& display) {
  SDL_DisplayMode current;
  if (SDL_GetCurrentDisplayMode(index, &current) != 0) return;
  const displayhost::DisplayMode inUse = ModeOf(current);
  const int count = SDL_GetNumDisplayModes(index);
  for (int mode = 0; mode < count; ++mode) {
    SDL_DisplayMode listed;
    if (SDL_GetDisplayMode(index, mode, &listed) == 0) display.modes.push_back(ModeOf(listed));
  }
  const auto found = std::find(display.modes.begin(), display.modes.end(), inUse);
  if (found == display.modes.end()) display.modes.push_back(inUse);
  display.currentMode = static_cast<size_t>(std::find(display.modes.begin(), display.modes.end(), inUse) -
                                            display.modes.begin());
  display.depth = static_cast<int16_t>(inUse.bitsPerPixel);
}

}  // namespace

bool sdlhost::DescribeDisplays() {
  const int count = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetNumVideoDisplays() : 0;
  std::vector<displayhost::Display> displays;
  for (int index = 0; index < count; ++index) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0) continue;
    displayhost::Display display{static_cast<CGDirectDisplayID>(index + 1),
                                 CGRect{{static_cast<CGFloat>(bounds.x), static_cast<CGFloat>(bounds.y)},
                                        {static_cast<CGFloat>(bounds.w), static_cast<CGFloat>(bounds.h)}}};
    DescribeModes(index, display);
    displays.push_back(display);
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
