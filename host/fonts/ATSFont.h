// Apple Type Services: font files activated for this process only, as
// fontconfig application fonts. Their families exist for the Font Manager
// (Fonts.h) from activation to deactivation.
#pragma once

#include <cstdint>

#include "Files.h"

using ATSFontContainerRef = uint32_t;
using ATSFontContext = uint32_t;
using ATSFontFormat = uint32_t;
using ATSOptionFlags = uint32_t;

enum : ATSFontContext { kATSFontContextUnspecified = 0, kATSFontContextGlobal = 1, kATSFontContextLocal = 2 };
enum : ATSFontFormat { kATSFontFormatUnspecified = 0 };
enum : ATSOptionFlags { kATSOptionFlagsDefault = 0 };
enum : OSStatus { kATSInvalidFontAccess = -983 };

// Activates the fonts of the file (only the local context is offered);
// fnfErr when the file is missing, kATSInvalidFontAccess when it holds no
// font fontconfig can read, paramErr for other contexts or null arguments.
OSStatus ATSFontActivateFromFileSpecification(const FSSpec* file, ATSFontContext context, ATSFontFormat format,
                                              void* reserved, ATSOptionFlags options, ATSFontContainerRef* container);
// Deactivates what one activation made; paramErr for a container that is
// not active.
OSStatus ATSFontDeactivate(ATSFontContainerRef container, void* reserved, ATSOptionFlags options);
