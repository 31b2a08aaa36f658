// The X server as a user sees it, for tests that must not see Xlib's names
// (they clash with the Mac ones): input made by its test extension, the
// colours it shows, and its keyboard layout.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace xtest {

class XDisplay {
 public:
  // Connects to $DISPLAY; IsOpen tells whether that worked.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool IsOpen() const { return mDisplay != nullptr; }
  // The size of the screen, in pixels.
  int Width() const;
  int Height() const;
  // A press and release of the first button at a point of the screen.
  void Click(int x, int y);
  // A press and release of the third (right) button at a point.
  void RightClick(int x, int y);
  // The pointer moved to a point; the first button pressed or released
  // where the pointer is.
  void MoveTo(int x, int y);
  void Button(bool down);
  // A press and release of the key that types the letter.
  void TypeLetter(char letter);
  // A press and release of the key with that key symbol name ("Return",
  // "Down", "q", "eacute"), with the modifier keys named (each a key
  // symbol name, "Control_L", "Shift_L") held around it. A symbol the
  // keyboard map lacks is typed as a user's tools type it: a spare key is
  // given the symbol, until this display goes.
  void Key(const std::string& name, std::initializer_list<const char*> held = {});
  // Presses or releases one key, by its key symbol name.
  void KeyDown(const std::string& name, bool down);
  // Waits until the server has handled every request.
  void Sync();
  // The colour (0xRRGGBB) the server shows at a point of the screen;
  // 0xFFFFFFFF when it cannot be read.
  std::uint32_t ShownPixel(int x, int y);
  // The colours of a rectangle, row by row; empty when unreadable.
  std::vector<std::uint32_t> ShownPixels(int x, int y, int width, int height);
  // Writes what the server shows in the rectangle as a PNG file; false
  // when that fails.
  bool SavePng(const std::string& path, int x, int y, int width, int height);

 private:
  void* mDisplay = nullptr;
  std::vector<unsigned char> mSpareKeys;  // given symbols the keyboard lacked
};

// Makes the X server's keyboard layout the named one ("us", "fr") with
// setxkbmap; false when that fails.
bool SetKeyboardLayout(const char* layout);

}  // namespace xtest
