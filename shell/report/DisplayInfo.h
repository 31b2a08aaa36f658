// Text descriptions of the displays for the support report: each screen
// device's identity, bounds and validity, the OpenGL renderers that can
// drive it with their attributes, and the strings and vertex-program
// limits of an accelerated context made on it.
#pragma once

#include "CString.h"
#include "Displays.h"

// The number of active screen devices.
int CountDisplays();
// BasicInfoForDevice, the renderer list, then OpenGLInfoForDevice.
CString GetInfoForDevice(GDHandle device);
// The display GUID, the bounds, whether a renderer can drive it with a
// 16- or 32-bit depth buffer, and whether it is the main device.
CString BasicInfoForDevice(GDHandle device);
// Every renderer of the device with its twenty attributes.
CString RendererInfoForDevice(GDHandle device);
// The strings and limits of an accelerated context made for the device.
// The context current before is current again afterwards.
CString OpenGLInfoForDevice(GDHandle device);
// The GL_RENDERER string of such a context; empty when none can be made.
CString OpenGLRendererName(GDHandle device);
// One line of 28 spaces and the constant's name per known bit set, in
// increasing bit order.
CString ColorModes(long modes);
CString BitModes(long modes);
