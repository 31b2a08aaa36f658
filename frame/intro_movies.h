// The intro movies: the two movies of the data folder ("quillon.mov",
// "qvxk.mov") played in turn over the whole active window before the rooms
// appear, each cut short by a key or a mouse button; and the kids room's
// intro, which the Windows game hands to a separate movie player program.
// That program does not run on this platform (process creation starts
// nothing), so the kids intro only gives up the sound device and asks the
// application window to take it back.
#pragma once

#include "WinServices.h"
#include "WinTypes.h"

// The application window's message that retakes the sound device until
// that succeeds.
inline constexpr UINT kRetakeSoundMessage = 0x810E;

// Plays "quillon.mov" then "qvxk.mov" of the data folder over the whole
// window (the application window), then redraws it and restores the
// cursor; a missing or unplayable file is skipped. When a movie is there,
// the splash is closed first and the window shown and activated for them;
// 1.
int moviePlayIntroMovie(HWND window, int flag);
// Plays one movie file (a Windows path) over the active window's content
// to its end or a key or click; with redraw set, then redraws the window
// and shows the arrow cursor. Nothing without an active window.
void PlayMovie(const char* path, int redraw);
// The movies' keep-playing test: shows the cursor once per movie; false
// once a key or a mouse button is down or went down since the last test.
bool ContinueMovieCallback();
// Hands the movie to the player program "QvMovie.exe" of the data folder
// in the mode: 0, touching nothing, while Control is held or when the file
// does not exist; otherwise 1, the application window asked to take the
// sound device back.
int moviePlayWindowed(const char* path, int mode);
// The kids room's intro (data slot 9) through moviePlayWindowed in mode 2;
// 0 when the slot has no file. The window and code are not used.
int moviePlayKidsIntro(HWND window, int code);
// Appends " /x" switches to the player's command line: the slash and the
// letter, then ":n " with a number, ":text " with a text, or a blank.
// The line (its buffer must hold the switch).
char* movieAddParam(char* line, char letter, const int* number, const char* text);
// Waits for the player process to end with the application window's cursor
// set to 0, closes its handles and restores the cursor; 0.
int movieWaitThread(PROCESS_INFORMATION* process);
