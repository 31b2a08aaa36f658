// A window message a test window heard, for comparing what the frames and
// dialogs under test sent against a table.
#pragma once

#include <ostream>

#include "Win32.h"

struct Heard {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Heard&) const = default;
};

inline void PrintTo(const Heard& heard, std::ostream* out) {
  *out << "(0x" << std::hex << heard.message << " wParam 0x" << heard.wParam << std::dec << " lParam " << heard.lParam
       << ")";
}
