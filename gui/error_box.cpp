/*
 * Joins a prefix from the application's string table with the caller's formatted text and shows
 * the result in a message box.
 */
#include "error_box.h"

#include <cstdarg>
#include <string>

#include "WinDialogs.h"
#include "WinModules.h"
#include "WinResources.h"
#include "WinServices.h"

namespace {

// wvsprintfA writes at most this many bytes.
constexpr int kFormattedBytes = 1024;

}  // namespace

int ErrorBox(HWND owner, LPCSTR format, ...) {
  char prefix[kFormattedBytes] = {};
  LoadStringA(GetModuleHandleA(nullptr), kErrorBoxPrefixString, prefix, kFormattedBytes);
  // Zero-filled, so a null format shows the prefix alone.
  char formatted[kFormattedBytes] = {};
  if (format != nullptr) {
    va_list arguments;
    va_start(arguments, format);
    wvsprintfA(formatted, format, arguments);
    va_end(arguments);
  }
  // Joined in a string because the two texts together can outgrow one buffer.
  const std::string text = std::string(prefix) + formatted;
  return MessageBoxA(owner, text.c_str(), kErrorBoxCaption, MB_ICONEXCLAMATION);
}
