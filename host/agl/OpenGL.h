// OpenGL itself: the compatibility profile's calls and the extension
// entry points the system's OpenGL library exports by name.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// The rectangle textures of GL_EXT_texture_rectangle are those the ARB
// extension later took over, under the same number.
#ifndef GL_TEXTURE_RECTANGLE_EXT
#define GL_TEXTURE_RECTANGLE_EXT GL_TEXTURE_RECTANGLE_ARB
#endif
