// Importing an outside xboard engine as a personality.
#pragma once

#include "WinTypes.h"

// Runs the import dialog over the application window; after an import,
// the message that it was imported, whose answer is returned; else 0.
INT_PTR importXBoardEngine();
// The open dialog, for its callers' tests (null when none is open).
HWND importXBoardDialog();
