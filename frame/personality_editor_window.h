// The personality editor's window: a frame with the personality's name,
// book and rating, its Save, Delete and Close buttons, and a tab control
// over five pages (style, positional values, material values, texts and
// the outside engine), each showing and changing the editor's working
// record.
#pragma once

#include "WinTypes.h"

class PModObj;

// Runs the frame modally over the application window around the editor.
void personalityEditorFrame(PModObj& editor);

// The open frame and its pages by tab (style 0, positional 1, material 2,
// texts 3, engine 4); null when none is open. For its callers' tests.
HWND personalityEditorDialog();
HWND personalityEditorPage(int tab);
// The tab shown (-1 before the first).
int personalityEditorTab();
