// Keyboard and mouse input, texts and selections from outside driven into
// the edit field, single- and multi-line: each step is three bytes, a kind
// and a 16-bit argument (little-endian). Whatever the order and the values,
// the field must read and write only within its text and its tables.
//
// Every window made keeps a procedure record for the rest of the process
// (procedure values stay callable), so each input allocates more than it
// frees; the fuzzer would then run every input a second time and scan the
// whole heap for a leak, which took nine tenths of its time. That check
// after each input is turned off: LeakSanitizer still looks for leaks when
// the run ends, and a leak found there fails the run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CWindowManager.h"
#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"

namespace {

LRESULT CALLBACK QuietProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return message == WM_COMMAND ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

HWND Parent() {
  static const HWND parent = [] {
    InitCommonControls();
    WNDCLASSA record{};
    record.lpfnWndProc = QuietProcedure;
    record.lpszClassName = "EditFuzz";
    RegisterClassA(&record);
    return CreateWindowExA(0, "EditFuzz", "", 0, 0, 40, 300, 200, nullptr, nullptr, nullptr, nullptr);
  }();
  return parent;
}

constexpr UINT kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_BACK, VK_DELETE, VK_LSHIFT};

void Step(HWND edit, std::uint8_t kind, std::uint16_t argument, const std::string& rest) {
  const auto wide = static_cast<WPARAM>(static_cast<std::int16_t>(argument));
  switch (kind % 12) {
    case 0: SendMessageW(edit, WM_CHAR, argument & 0xFF, 0); break;
    case 1: SendMessageW(edit, WM_KEYDOWN, kKeys[argument % 7], 0); break;
    case 2: PostMessageA(edit, argument & 1 ? WM_KEYUP : WM_KEYDOWN, VK_LSHIFT, argument & 1 ? 0xC0000001 : 0); break;
    case 3: SendMessageW(edit, EM_SETSEL, wide, static_cast<LPARAM>(static_cast<std::int16_t>(argument * 7))); break;
    case 4: SendMessageW(edit, WM_LBUTTONDOWN, argument & MK_SHIFT, (argument & 0xFF) | ((argument >> 8) << 16)); break;
    case 5: SendMessageW(edit, argument & 1 ? WM_VSCROLL : WM_HSCROLL, argument >> 1, 0); break;
    case 6: SetWindowTextA(edit, rest.substr(0, argument % (rest.size() + 1)).c_str()); break;
    case 7: SendMessageW(edit, EM_LIMITTEXT, argument, 0); break;
    case 8: {
      const int stops[4] = {argument, argument * 2, -argument, 7};
      SendMessageW(edit, EM_SETTABSTOPS, argument % 5, reinterpret_cast<LPARAM>(stops));
      break;
    }
    case 9: {
      RECT rect{static_cast<std::int8_t>(argument), 0, argument >> 4, argument >> 8};
      SendMessageW(edit, EM_SETRECT, argument & 1, reinterpret_cast<LPARAM>(&rect));
      break;
    }
    case 10: {
      DWORD start = 0, end = 0;
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      SendMessageW(edit, EM_LINEINDEX, wide, 0);
      SendMessageW(edit, EM_LINELENGTH, wide, 0);
      SendMessageW(edit, EM_LINEFROMCHAR, wide, 0);
      SendMessageW(edit, EM_POSFROMCHAR, wide, 0);
      SendMessageW(edit, EM_CHARFROMPOS, 0, static_cast<LPARAM>(argument) * 0x10001);
      RECT caret{};
      SendMessageW(edit, WMX_GETCARETRECT, 0, reinterpret_cast<LPARAM>(&caret));
      break;
    }
    default: RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static char noLeakCheckPerInput[] = "-detect_leaks=0";
  arguments.push_back(noLeakCheckPerInput);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const DWORD style =
      WS_CHILD | WS_VISIBLE | ((data[0] & 1) != 0 ? ES_MULTILINE : 0) | ((data[0] & 2) != 0 ? ES_NUMBER : 0);
  const HWND edit = CreateWindowExA(0, "edit", "", style, 5, 5, 40 + data[0], 30, Parent(), nullptr, nullptr, nullptr);
  const std::string rest(reinterpret_cast<const char*>(data), size);
  for (size_t at = 1; at + 3 <= size && at < 3 * 400; at += 3) {
    Step(edit, data[at], static_cast<std::uint16_t>(data[at + 1] | data[at + 2] << 8), rest);
  }
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  DestroyWindow(edit);
  return 0;
}
