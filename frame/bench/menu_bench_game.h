// The game the game-details benchmark edits, kept apart from the skin's
// headers (the game records and the Win32 COM headers both name a GUID).
#pragma once

namespace framebench {

// A game between Alice (a person, white) and a computer, made current.
void StartCurrentGame();
void EndCurrentGame();
// The game-details dialog run on a copy of the current game: its answer.
int RunGameDetailsOnACopy();

}  // namespace framebench
