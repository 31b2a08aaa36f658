// AGL renderer information: which OpenGL renderers can drive a set of
// displays, and what each offers.
//
// The renderers are a model: on first use it is filled from the X server's
// OpenGL (GLX). The renderer that drives the screens comes first and counts
// as accelerated, whatever the driver says, with the video memory the
// GLX_MESA_query_renderer extension gives (clamped to what a GLint holds);
// the generic software renderer follows, not accelerated. Without an X
// server, or without that extension, there is the software renderer alone,
// with no video memory of its own. Tests fill the model with made-up
// renderers. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Displays.h"
#include "glx_query.h"

using GLint = int;
using GLboolean = unsigned char;

using AGLDevice = GDHandle;
using AGLRendererInfo = struct AGLRendererInfoRecord*;

enum : GLint {
  AGL_RENDERER_ID = 70,
  AGL_ACCELERATED = 73,
  AGL_COLOR_MODES = 105,
  AGL_VIDEO_MEMORY = 120,    // bytes
  AGL_TEXTURE_MEMORY = 121,  // bytes
};

// Bits of AGL_COLOR_MODES.
enum : GLint {
  AGL_RGB565_BIT = 0x400,
  AGL_ARGB8888_BIT = 0x1000,
};

// The renderer ids of the software renderer and of accelerated renderers
// whose maker is not known.
enum : GLint {
  AGL_RENDERER_GENERIC_ID = 0x00020200,
  kAGLRendererAcceleratedID = 0x00024600,
};

// The list of renderers that can drive every one of the devices (with no
// devices: every renderer), to walk with aglNextRendererInfo; null when
// there is none or a device is not a display's. Destroy the list with
// aglDestroyRendererInfo.
AGLRendererInfo aglQueryRendererInfo(const AGLDevice* devices, GLint count);
// The next renderer of the list; null after the last.
AGLRendererInfo aglNextRendererInfo(AGLRendererInfo info);
// One fact of the renderer; false (value untouched) for an attribute it
// does not know or a null argument.
GLboolean aglDescribeRenderer(AGLRendererInfo info, GLint attribute, GLint* value);
// The whole list, from its first renderer.
void aglDestroyRendererInfo(AGLRendererInfo info);

namespace aglhost {

struct Renderer {
  GLint rendererID = AGL_RENDERER_GENERIC_ID;
  bool accelerated = false;
  GLint videoMemory = 0;  // bytes
  GLint textureMemory = 0;
  GLint colorModes = AGL_RGB565_BIT | AGL_ARGB8888_BIT;
  std::vector<CGDirectDisplayID> displays{};  // those it drives; empty: all
};

// Replaces the renderers.
void SetRenderers(std::vector<Renderer> renderers);
// The X server's: the screen renderer (accelerated, its memory from
// GLX_MESA_query_renderer) then the software renderer, both for all
// displays; the software renderer alone without that extension. What the
// model starts with.
std::vector<Renderer> DescribeXServerRenderers();
// The same from what the X server said of its renderer.
std::vector<Renderer> DescribeRenderers(const std::optional<XServerRenderer>& screen);

}  // namespace aglhost
