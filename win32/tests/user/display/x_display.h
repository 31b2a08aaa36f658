// The X server as a user sees it, for tests that must not see Xlib's names
// (they clash with the Mac ones): input made by its test extension, and
// the colours it shows.
#pragma once

#include <cstdint>

namespace xtest {

class XDisplay {
 public:
  // Connects to $DISPLAY; IsOpen tells whether that worked.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool IsOpen() const { return mDisplay != nullptr; }
  // A press and release of the first button at a point of the screen.
  void Click(int x, int y);
  // A press and release of the key that types the letter.
  void TypeLetter(char letter);
  // Waits until the server has handled every request.
  void Sync();
  // The colour (0xRRGGBB) the server shows at a point of the screen;
  // 0xFFFFFFFF when it cannot be read.
  std::uint32_t ShownPixel(int x, int y);

 private:
  void* mDisplay = nullptr;
};

}  // namespace xtest
