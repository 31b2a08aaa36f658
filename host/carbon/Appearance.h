// The Appearance Manager's current theme.
#pragma once

#include "Collections.h"

// Theme collection tags.
enum : FourCharCode {
  kThemeHighlightColorTag = 0x68636F6C,  // 'hcol': the text highlight colour, an RGBColor
};

// Fills the collection with the current theme's items. paramErr for a null
// collection.
OSStatus GetTheme(Collection outCollection);
