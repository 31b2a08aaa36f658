// Icon Services: icons of files, counted references to them, and plotting
// them into the current port. No file here carries an icon of its own:
// every existing file has the generic application icon, drawn in the
// controls' plain look (a light tile with a dark frame and a blue mark).
#pragma once

#include <cstdint>

#include "Files.h"
#include "QuickDraw.h"

using IconRef = struct OpaqueIconRef*;
using IconAlignmentType = std::int16_t;
using IconTransformType = std::int16_t;
using IconServicesUsageFlags = std::uint32_t;

enum : IconAlignmentType { kAlignNone = 0, kAlignAbsoluteCenter = 5 };
enum : IconTransformType { kTransformNone = 0, kTransformDisabled = 1, kTransformSelected = 0x4000 };
enum : IconServicesUsageFlags { kIconServicesNormalUsageFlag = 0 };

// The file's icon with one reference; fnfErr for a missing file, paramErr
// for null arguments. The label is 0.
OSErr GetIconRefFromFile(const FSSpec* file, IconRef* outIcon, std::int16_t* outLabel);
OSErr AcquireIconRef(IconRef icon);
OSErr ReleaseIconRef(IconRef icon);
// Draws the icon into the largest square centred in the rectangle, in the
// current port within its clip; paramErr for a null rectangle or icon.
OSErr PlotIconRef(const Rect* rect, IconAlignmentType alignment, IconTransformType transform,
                  IconServicesUsageFlags usage, IconRef icon);
