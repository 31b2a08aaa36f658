// The game's look for the control defaults: the skin images of the GUI
// resource module and the game's colours, fonts and metrics.
#pragma once

#include "ccdefaults.h"

// The GUI resource module that holds the skin images.
inline constexpr const char* kGUIResourceModuleName = "GUIResourceFR.dll";

// Fills the defaults (made by ccInit) with the skin images of the module,
// its face "Quorvin" in font slot 0 and the game's colours. The palette,
// fonts, data folder and border painter are the caller's.
void ccFillSkinDefaults(CCDEFAULTDATA* defaults, HINSTANCE skinModule);
