// The rated-game dialogs: setting up a rated game (its opponent, chosen or
// drawn at random, the user's colour, one of four time controls and the
// rating changes to expect) and choosing an adjourned rated game to resume.
#pragma once

#include "WinTypes.h"

// Runs the set-up dialog over the window; after OK the game starts from
// the settings (the user agreeing first). 1 when a rated game started.
int doSetupRatedGame(HWND window);
// Runs the set-up dialog alone: 1 after OK (the settings filled), 0 after
// Cancel.
int runRatedGameDialog(HWND window);
// Lists the adjourned games (none: a message, and nothing opens); the
// chosen one resumes in the room. Always 0.
int doLoadAdjournedRatedGame(HWND window);

// The open dialogs, for their callers' tests (null when none is open).
HWND ratedGameDialog();
HWND adjournedGamesDialog();
