/*
 * Defines the shared Direct3D device pointer, null until a device is set.
 */
#include "FrameEntries.h"

Vexilon::IDirect3DDevice8* device = nullptr;
