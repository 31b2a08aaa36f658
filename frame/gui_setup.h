// The game's look for the skinned GUI toolkit, set up before the first
// window: the GUI resource module "GUIResourceFR.dll" with the skin images,
// the game's TrueType face "Quorvin" (the font file "qvxk.ttf" beside the
// application module) in five sizes, and the toolkit's defaults blocks for
// frames, menu bar, status bar and controls; shutdownGUI undoes it all.
#pragma once

#include <string>

#include "WinTypes.h"

// The toolkit's records (ccdefaults.h, cmenu.h, cwframe.h).
struct tag_CCDEFAULTDATA;
struct tag_CWMENU;
struct tag_CWPAINTDATA;
using CCDEFAULTDATA = tag_CCDEFAULTDATA;
using HCWMENU = tag_CWMENU*;

inline constexpr const char* kChessFontFile = "qvxk.ttf";
inline constexpr const char* kChessFontFace = "Quorvin";
inline constexpr int kChessFontCount = 5;

// The GUI resource module; null before initGUI and after shutdownGUI.
extern HINSTANCE hCGUIRes;
// The registered fonts (font table slots 0, 1, 2 and 4); null while none.
extern HFONT hChessFont;
extern HFONT hChessLargeFont;
extern HFONT hChessStatusFont;
extern HFONT hChessHugeFont;

// Sets the toolkit up; the GUI resource module, or null when it cannot be
// loaded (start-up goes on).
HINSTANCE initGUI();
// Detaches from the frame library, frees the GUI resource module when loaded
// (the argument is not used), destroys the fonts and removes the font file
// that registerAppFonts added. 1.
int shutdownGUI(HINSTANCE module);
// Attaches to the toolkit's font table, adds "qvxk.ttf" from the folder of
// the application module and registers the five fonts; font 0 becomes the
// stock system font. 1 when the font file was added; without it the five
// sizes are made of a plain face and the answer is 0.
int registerAppFonts();
// The folder of the application module's file (the data folder), with its
// closing separator.
std::string appModuleFolder();
// The path registerAppFonts adds the font file from.
std::string appFontPath();
// The application frame's images.
void SetMainFrameDibs(tag_CWPAINTDATA* paint);
// A one-pixel 0x888888 border around the rectangle in the window's context,
// with the defaults' palette realised: 1, or 0 for a missing rectangle,
// defaults or context.
int guiBorderPaintCallback(HWND window, const RECT* rect, CCDEFAULTDATA* defaults);
// Appends an item with the text of string resource `stringId` to a custom
// menu: cmAppendMenu's result, or 0 for a null menu.
int cguiAppendMenuItem(HCWMENU menu, UINT commandId, UINT stringId);
