// A bundle's own resource file, opened into the Resource Manager's chain.
#pragma once

#include "CFBundle.h"
#include "Resources.h"

// Opens the bundle's resource file, "<executable>.rsrc" among its resources
// (see CFBundleCopyResourceURL), where <executable> is the information
// list's "CFBundleExecutable", or for the main bundle without one the
// running program's file name. The file goes on top of the chain and
// becomes current, as HostOpenResourceFile does. Its reference number, or
// -1 with ResError() telling why: resFNotFound when the bundle has no such
// file, else as HostOpenResourceFile.
ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
