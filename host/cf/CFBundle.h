// CoreFoundation bundles: a program's folder with its resources and its
// information list.
//
// A bundle is a folder. When it holds a "Contents" folder it is laid out as
// "Contents/Info.plist", "Contents/MacOS/<program>" and
// "Contents/Resources/"; otherwise it is a flat folder that holds its
// "Info.plist" and its resources itself. The main bundle is the one whose
// "Contents/MacOS" folder holds the running program, or else the program's
// own folder, taken flat. The information list is an XML property list whose
// top-level dictionary's string values are read.
#pragma once

#include "CFBase.h"
#include "CFString.h"
#include "CFURL.h"

using CFBundleRef = struct __CFBundle*;

// The main bundle; not to be released. Null when the running program's
// file cannot be found.
CFBundleRef CFBundleGetMainBundle();
// A new bundle of the folder; null when the URL does not name an existing
// folder. Released with CFRelease.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// The folder of the bundle's resources (which need not exist).
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// The resource "name.type" (just "name" when the type is null or empty) in
// the resources folder's sub-folder (null or empty: the resources folder
// itself), else in its "English.lproj" or "en.lproj" folder; null when
// none exists.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);
// The string value of the information list's key, owned by the bundle; null
// when the key is absent, its value is not a string, or the list is missing
// or not a property list.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
