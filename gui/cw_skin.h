// The game's frame look over the skin images of the GUI resource module.
#pragma once

#include "cwframe.h"

// Fills the process defaults in place, as the game does before its first
// window: the module, the three frame styles, the menu look and the status
// look (fonts from the given one); cwSetDefaults then loads the images.
void cwFillSkinDefaults(tag_CWINSTDATA* defaults, HINSTANCE module, HFONT font);
// Fills a frame style with the skin's main-frame images, for the
// application window's own style.
void cwFillSkinMainFrame(tag_CWPAINTDATA* style, HINSTANCE module, HFONT font);
