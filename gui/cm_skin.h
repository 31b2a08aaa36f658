// The game's menu look over the skin images of the GUI resource module.
#pragma once

#include "cmenu.h"

// Fills the look with the skin's image ids, the game's colours and the
// font, framed or not; cmLoadDibs (or cwSetDefaults) loads the images.
void cmFillSkinMenuLook(tag_MENUDRAW* look, HFONT font, bool framed);
