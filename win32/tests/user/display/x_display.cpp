/*
 * Plays a user at the X server: input is faked through the XTest extension, and colours are read
 * back from the root window. The methods share the connection the constructor opens and use it
 * unchecked, so a caller asks IsOpen first. Input is sent with XFlush, which does not wait; Sync
 * returns once the server has handled it. Key may lend a symbol to an empty key and notes it in
 * mSpareKeys, which the destructor works through before closing. SavePng builds on ShownPixels,
 * while SetKeyboardLayout needs no XDisplay and runs a child process.
 */
#include "x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace {

Display* Of(void* display) { return static_cast<Display*>(display); }

// A key code whose map holds nothing: where a symbol the keyboard lacks is
// put. 0 when every key is used.
KeyCode SpareKeyCode(Display* display) {
  int first = 0, last = 0, perCode = 0;
  XDisplayKeycodes(display, &first, &last);
  // XGetKeyboardMapping asks the server, so a key given a symbol by an earlier call counts as used
  // here.
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
  if (map == nullptr) return 0;
  KeyCode spare = 0;
  for (int code = last; code >= first && spare == 0; --code) {
    bool empty = true;
    // The map is one flat array with perCode symbols for each key: with first 8 and perCode 7, key
    // 10 starts at (10 - 8) * 7 = 14. One symbol at any level makes the key used.
    for (int level = 0; level < perCode; ++level) empty = empty && map[(code - first) * perCode + level] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(code);
  }
  XFree(map);
  return spare;
}

void PressAndRelease(Display* display, KeyCode code) {
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
}

}  // namespace

xtest::XDisplay::XDisplay() : mDisplay(XOpenDisplay(nullptr)) {}

xtest::XDisplay::~XDisplay() {
  if (mDisplay == nullptr) return;
  // Each borrowed key is emptied again while the connection is still open, so the server's map
  // does not keep the symbols Key added.
  for (const unsigned char code : mSpareKeys) {
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(Of(mDisplay), code, 2, none, 1);
  }
  XCloseDisplay(Of(mDisplay));
}

int xtest::XDisplay::Width() const { return DisplayWidth(Of(mDisplay), DefaultScreen(Of(mDisplay))); }

int xtest::XDisplay::Height() const { return DisplayHeight(Of(mDisplay), DefaultScreen(Of(mDisplay))); }

void xtest::XDisplay::Click(int x, int y) {
  MoveTo(x, y);
  Button(true);
  Button(false);
}

void xtest::XDisplay::RightClick(int x, int y) {
  MoveTo(x, y);
  constexpr unsigned kRightButton = 3;
  XTestFakeButtonEvent(Of(mDisplay), kRightButton, True, CurrentTime);
  XTestFakeButtonEvent(Of(mDisplay), kRightButton, False, CurrentTime);
  XFlush(Of(mDisplay));
}

void xtest::XDisplay::MoveTo(int x, int y) {
  Display* display = Of(mDisplay);
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XFlush(display);
}

void xtest::XDisplay::Button(bool down) {
  XTestFakeButtonEvent(Of(mDisplay), 1, down ? True : False, CurrentTime);
  XFlush(Of(mDisplay));
}

void xtest::XDisplay::TypeLetter(char letter) { Key(std::string(1, letter)); }

void xtest::XDisplay::KeyDown(const std::string& name, bool down) {
  Display* display = Of(mDisplay);
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
  if (code == 0) return;
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  XFlush(display);
}

void xtest::XDisplay::Key(const std::string& name, std::initializer_list<const char*> held) {
  Display* display = Of(mDisplay);
  for (const char* modifier : held) KeyDown(modifier, true);
  KeySym symbol = XStringToKeysym(name.c_str());
  KeyCode code = XKeysymToKeycode(display, symbol);
  // A name Xlib does not know gives NoSymbol and gets no spare key.
  if (code == 0 && symbol != NoSymbol) {
    // The symbol keeps its key until the display goes, so that a program
    // that reads the key's symbol late still finds it.
    code = SpareKeyCode(display);
    if (code != 0) {
      KeySym symbols[2] = {symbol, symbol};
      XChangeKeyboardMapping(display, code, 2, symbols, 1);
      XSync(display, False);
      mSpareKeys.push_back(code);
    }
  }
  if (code != 0) PressAndRelease(display, code);
  for (const char* modifier : held) KeyDown(modifier, false);
  XFlush(display);
}

void xtest::XDisplay::Sync() { XSync(Of(mDisplay), False); }

std::uint32_t xtest::XDisplay::ShownPixel(int x, int y) {
  Display* display = Of(mDisplay);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0xFFFFFFFFu;
  // The mask clears the top byte, so white reads as 0x00FFFFFF and cannot be taken for the failure
  // value 0xFFFFFFFF.
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return pixel;
}

std::vector<std::uint32_t> xtest::XDisplay::ShownPixels(int x, int y, int width, int height) {
  Display* display = Of(mDisplay);
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
    }
  }
  XDestroyImage(image);
  return pixels;
}

bool xtest::XDisplay::SavePng(const std::string& path, int x, int y, int width, int height) {
  // The pixels are read before the file is opened, so an unreadable rectangle neither creates nor
  // empties a file.
  const std::vector<std::uint32_t> pixels = ShownPixels(x, y, width, height);
  if (pixels.empty()) return false;
  std::vector<png_byte> rows;
  rows.reserve(pixels.size() * 3);
  for (const std::uint32_t pixel : pixels) {
    // 0x336699 becomes the bytes 0x33, 0x66, 0x99, the order PNG wants for RGB.
    rows.insert(rows.end(), {static_cast<png_byte>(pixel >> 16), static_cast<png_byte>(pixel >> 8),
                             static_cast<png_byte>(pixel)});
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // With no handlers given, a libpng error jumps back to setjmp with a non-zero value; made is
  // then false and the clean-up below still runs.
  const bool made = info != nullptr && setjmp(png_jmpbuf(png)) == 0;
  if (made) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // rows holds three bytes a pixel without padding: at width 10, row 2 starts at byte 60.
    for (int row = 0; row < height; ++row) png_write_row(png, &rows[static_cast<std::size_t>(row) * width * 3]);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return made;
}

bool xtest::SetKeyboardLayout(const char* layout) {
  char program[] = "setxkbmap";
  char option[] = "-layout";
  std::string name = layout;
  char* arguments[] = {program, option, name.data(), nullptr};
  pid_t process = -1;
  if (posix_spawnp(&process, program, nullptr, nullptr, arguments, environ) != 0) return false;
  int status = 0;
  // Waiting for the child means that setxkbmap has finished, well or badly, before the caller goes
  // on.
  if (waitpid(process, &status, 0) != process) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
