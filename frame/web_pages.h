// Opening documents and web pages with the system's applications.
#pragma once

#include "WinTypes.h"

// Opens the document (a path as the game writes it) with its default
// application: 1, or a beep and 0 when it cannot.
int LaunchFile(LPCSTR path, int flags);
// Opens the web page with the user's browser: 1 on success, else 0.
int GotoURL(LPCSTR url, int showCommand);
// GotoURL for a non-empty address; a page that cannot be opened is
// reported with string 1244. GotoURL's result, 0 for an empty address.
int InvokeWebPage(LPCSTR url);
