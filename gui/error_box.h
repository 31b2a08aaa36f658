// The game database's error box, which the toolkit's dialog creation also
// uses: string 1398 of the application module followed by the formatted
// text, in a message box titled "DoZor" with an exclamation icon.
#pragma once

#include "Win32.h"

inline constexpr UINT kErrorBoxPrefixString = 1398;
inline constexpr const char* kErrorBoxCaption = "DoZor";

// The message box's result. The text is formatted as wvsprintfA does, into
// at most 1,024 bytes with the prefix.
int ErrorBox(HWND owner, LPCSTR format, ...);
