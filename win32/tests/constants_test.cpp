// The Win32 numbers of this emulation's headers, checked against the MinGW
// Windows headers as an independent list (read as text, never included).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "WinClasses.h"
#include "WinFixedAnswers.h"
#include "WinKernel.h"
#include "WinMemory.h"
#include "WinMessages.h"
#include "WinModules.h"
#include "WinRegistry.h"
#include "WinServices.h"
#include "WinWindows.h"

namespace win32test {
namespace {

// The value of a definition that is a plain number: decimal or hex, in
// parentheses or the headers' long-number macro; nothing for anything else.
std::optional<long long> PlainNumber(std::string text) {
  // Strips the opening wrappers, plain parentheses first, so "(__MSABI_LONG(5))" becomes "5))". A
  // further parenthesis inside the macro stays, and such a definition then counts as no plain
  // number.
  for (const std::string wrapper : {"(", "__MSABI_LONG("}) {
    while (text.rfind(wrapper, 0) == 0) text.erase(0, wrapper.size());
  }
  std::size_t end = 0;
  long long value = 0;
  try {
    // Base 0 lets the prefix choose hex, octal or decimal. A minus sign is accepted too and wraps
    // modulo 2^64, and the cast turns it back: "-4)" gives -4, while 0x80000000 stays 2147483648.
    value = static_cast<long long>(std::stoull(text, &end, 0));
  } catch (const std::exception&) {
    // stoull throws when the text does not begin with a number, as for an empty value or the name
    // of another macro, and when the number does not fit its type.
    return std::nullopt;
  }
  while (end < text.size() && std::strchr("LlUu)", text[end]) != nullptr) ++end;
  // After the digits, their L or U suffixes and the closing parentheses, only blanks or a comment
  // may follow. "0x10 | 0x20" stops at the bar and is refused, so it is not taken for 0x10.
  const std::size_t rest = text.find_first_not_of(" \t", end);
  if (rest != std::string::npos && text.compare(rest, 2, "//") != 0 && text.compare(rest, 2, "/*") != 0) {
    return std::nullopt;
  }
  return value;
}

// Every "#define NAME number" of the headers.
std::map<std::string, long long> HeaderConstants() {
  const std::string folder = "/usr/i686-w64-mingw32/include/";
  std::map<std::string, long long> constants;
  // A header that cannot be opened yields no lines and is passed over; the map stays empty only if
  // none of them gives a number.
  for (const char* header : {"winnt.h", "winbase.h", "minwinbase.h", "winuser.h", "winerror.h", "winnls.h", "winreg.h"}) {
    std::ifstream in(folder + header);
    for (std::string line; std::getline(in, line);) {
      // Splitting at whitespace finds an indented directive, but not "# define" with a blank after
      // the sign.
      std::istringstream words(line);
      std::string directive;
      std::string name;
      words >> directive >> name;
      std::string value;
      // Takes the rest of the line without its leading blanks. A define without a value, such as
      // an include guard, leaves this empty, and PlainNumber then answers nothing.
      std::getline(words >> std::ws, value);
      if (directive != "#define") continue;
      // The headers are not preprocessed, so a name can turn up in several #if branches; emplace
      // keeps the first one met and ignores the others.
      if (const std::optional<long long> number = PlainNumber(value)) constants.emplace(name, *number);
    }
  }
  return constants;
}

TEST(Win32ConstantsTest, NumbersMatchTheWindowsHeaders) {
  const std::map<std::string, long long> headers = HeaderConstants();
  // With no headers there is nothing to compare with, so the test is skipped rather than failed.
  if (headers.empty()) GTEST_SKIP() << "no MinGW headers (mingw-w64-i686-dev)";
// #name keeps the name as written even where it is itself a macro, while the cast takes its value.
// Widening to long long keeps the value under the constant's own type: a negative index stays
// negative, and an unsigned constant with the top bit set stays positive.
#define WYNDLE_CONSTANT(name) {#name, static_cast<long long>(name)}
  const std::map<std::string, long long> ours = {
      WYNDLE_CONSTANT(ERROR_NOT_SUPPORTED), WYNDLE_CONSTANT(ERROR_INVALID_PARAMETER),
      WYNDLE_CONSTANT(ERROR_INSUFFICIENT_BUFFER), WYNDLE_CONSTANT(ERROR_NOT_LOCKED),
      WYNDLE_CONSTANT(ERROR_NO_ASSOCIATION), WYNDLE_CONSTANT(ERROR_CANNOT_MAKE), WYNDLE_CONSTANT(ERROR_MORE_DATA),
      WYNDLE_CONSTANT(ERROR_CANTOPEN), WYNDLE_CONSTANT(ERROR_REGISTRY_IO_FAILED), WYNDLE_CONSTANT(DLL_PROCESS_DETACH),
      WYNDLE_CONSTANT(DLL_PROCESS_ATTACH), WYNDLE_CONSTANT(REG_NONE), WYNDLE_CONSTANT(REG_SZ),
      WYNDLE_CONSTANT(REG_EXPAND_SZ), WYNDLE_CONSTANT(REG_BINARY), WYNDLE_CONSTANT(REG_DWORD),
      WYNDLE_CONSTANT(REG_MULTI_SZ), WYNDLE_CONSTANT(REG_OPTION_NON_VOLATILE), WYNDLE_CONSTANT(REG_CREATED_NEW_KEY),
      WYNDLE_CONSTANT(REG_OPENED_EXISTING_KEY), WYNDLE_CONSTANT(GMEM_FIXED), WYNDLE_CONSTANT(GMEM_MOVEABLE),
      WYNDLE_CONSTANT(GMEM_ZEROINIT), WYNDLE_CONSTANT(GMEM_INVALID_HANDLE), WYNDLE_CONSTANT(LMEM_ZEROINIT),
      WYNDLE_CONSTANT(MEM_COMMIT), WYNDLE_CONSTANT(MEM_RESERVE), WYNDLE_CONSTANT(MEM_DECOMMIT),
      WYNDLE_CONSTANT(MEM_RELEASE), WYNDLE_CONSTANT(PAGE_NOACCESS), WYNDLE_CONSTANT(PAGE_READONLY),
      WYNDLE_CONSTANT(PAGE_READWRITE), WYNDLE_CONSTANT(PAGE_WRITECOPY), WYNDLE_CONSTANT(PAGE_EXECUTE),
      WYNDLE_CONSTANT(PAGE_EXECUTE_READ), WYNDLE_CONSTANT(PAGE_EXECUTE_READWRITE),
      WYNDLE_CONSTANT(PAGE_EXECUTE_WRITECOPY), WYNDLE_CONSTANT(CF_TEXT),
      WYNDLE_CONSTANT(FORMAT_MESSAGE_ALLOCATE_BUFFER), WYNDLE_CONSTANT(FORMAT_MESSAGE_IGNORE_INSERTS),
      WYNDLE_CONSTANT(FORMAT_MESSAGE_FROM_STRING), WYNDLE_CONSTANT(FORMAT_MESSAGE_FROM_HMODULE),
      WYNDLE_CONSTANT(FORMAT_MESSAGE_FROM_SYSTEM), WYNDLE_CONSTANT(FORMAT_MESSAGE_ARGUMENT_ARRAY),
      WYNDLE_CONSTANT(CP_ACP), WYNDLE_CONSTANT(SPI_GETSCREENSAVEACTIVE), WYNDLE_CONSTANT(SPI_SETSCREENSAVEACTIVE),
      WYNDLE_CONSTANT(SPI_GETWORKAREA), WYNDLE_CONSTANT(SPI_GETFILTERKEYS), WYNDLE_CONSTANT(SPI_SETFILTERKEYS),
      WYNDLE_CONSTANT(SPI_GETTOGGLEKEYS), WYNDLE_CONSTANT(SPI_SETTOGGLEKEYS), WYNDLE_CONSTANT(SPI_GETSTICKYKEYS),
      WYNDLE_CONSTANT(SPI_SETSTICKYKEYS), WYNDLE_CONSTANT(SPI_GETWHEELSCROLLLINES),
      WYNDLE_CONSTANT(WM_NULL), WYNDLE_CONSTANT(WM_SETTEXT), WYNDLE_CONSTANT(WM_GETTEXT), WYNDLE_CONSTANT(WM_QUIT),
      WYNDLE_CONSTANT(WM_KEYDOWN), WYNDLE_CONSTANT(WM_KEYUP), WYNDLE_CONSTANT(WM_CHAR), WYNDLE_CONSTANT(WM_TIMER),
      WYNDLE_CONSTANT(WM_MOUSEMOVE), WYNDLE_CONSTANT(WM_LBUTTONDOWN), WYNDLE_CONSTANT(WM_MOUSEWHEEL),
      WYNDLE_CONSTANT(WM_USER), WYNDLE_CONSTANT(CS_VREDRAW), WYNDLE_CONSTANT(CS_HREDRAW), WYNDLE_CONSTANT(CS_DBLCLKS),
      WYNDLE_CONSTANT(CS_OWNDC), WYNDLE_CONSTANT(CS_CLASSDC), WYNDLE_CONSTANT(CS_PARENTDC), WYNDLE_CONSTANT(CS_NOCLOSE),
      WYNDLE_CONSTANT(CS_SAVEBITS), WYNDLE_CONSTANT(CS_GLOBALCLASS), WYNDLE_CONSTANT(GCL_MENUNAME),
      WYNDLE_CONSTANT(GCL_HBRBACKGROUND), WYNDLE_CONSTANT(GCL_HCURSOR), WYNDLE_CONSTANT(GCL_HICON),
      WYNDLE_CONSTANT(GCL_HMODULE), WYNDLE_CONSTANT(GCL_CBWNDEXTRA), WYNDLE_CONSTANT(GCL_CBCLSEXTRA),
      WYNDLE_CONSTANT(GCL_WNDPROC), WYNDLE_CONSTANT(GCL_STYLE), WYNDLE_CONSTANT(GCW_ATOM), WYNDLE_CONSTANT(GCL_HICONSM),
      WYNDLE_CONSTANT(DWL_DLGPROC), WYNDLE_CONSTANT(WM_DESTROY), WYNDLE_CONSTANT(WM_SHOWWINDOW),
      WYNDLE_CONSTANT(WM_WINDOWPOSCHANGING), WYNDLE_CONSTANT(WM_WINDOWPOSCHANGED), WYNDLE_CONSTANT(WM_NCDESTROY),
      WYNDLE_CONSTANT(WS_OVERLAPPED), WYNDLE_CONSTANT(WS_MAXIMIZEBOX), WYNDLE_CONSTANT(WS_MINIMIZEBOX),
      WYNDLE_CONSTANT(WS_THICKFRAME), WYNDLE_CONSTANT(WS_SYSMENU), WYNDLE_CONSTANT(WS_CAPTION),
      WYNDLE_CONSTANT(WS_DISABLED), WYNDLE_CONSTANT(WS_VISIBLE), WYNDLE_CONSTANT(WS_CHILD),
      WYNDLE_CONSTANT(GWL_WNDPROC), WYNDLE_CONSTANT(GWL_HINSTANCE), WYNDLE_CONSTANT(GWL_HWNDPARENT),
      WYNDLE_CONSTANT(GWL_ID), WYNDLE_CONSTANT(GWL_STYLE), WYNDLE_CONSTANT(GWL_EXSTYLE),
      WYNDLE_CONSTANT(GWL_USERDATA), WYNDLE_CONSTANT(SWP_NOSIZE), WYNDLE_CONSTANT(SWP_NOMOVE),
      WYNDLE_CONSTANT(WM_SETREDRAW), WYNDLE_CONSTANT(WM_PAINT), WYNDLE_CONSTANT(WM_NCPAINT),
      WYNDLE_CONSTANT(WS_CLIPCHILDREN), WYNDLE_CONSTANT(WS_CLIPSIBLINGS),
  };
#undef WYNDLE_CONSTANT
  // The loop goes over this table and not over the headers, so a constant is checked only once it
  // is listed above.
  for (const auto& [name, value] : ours) {
    const auto found = headers.find(name);
    // ASSERT ends the test here because found could not be dereferenced below. A wrong value only
    // marks the test as failed, so later mismatches are still listed.
    ASSERT_NE(found, headers.end()) << name << " is not in the headers as a plain number";
    EXPECT_EQ(value, found->second) << name;
  }
}

}  // namespace
}  // namespace win32test
