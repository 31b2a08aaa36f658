// AGL: OpenGL rendering contexts, their pixel formats and drawables, and
// bitmap fonts made into display lists.
//
// Design. A context is an OpenGL context of the machine's GL driver
// (hardware, or Mesa's software rasteriser) made through EGL without any
// window of the X server or of SDL: it draws into an offscreen colour
// buffer of its own (an EGL pbuffer, with the depth, stencil and
// multisample buffers of its pixel format), the size of its drawable. The
// drawable is a QuickDraw port: a window's port, whose pixels are the
// window's backing store, or an offscreen world. aglSwapBuffers finishes
// the frame, reads it back and gives it to the port (PresentFrame, below);
// that is the one place where OpenGL meets the window system. A full-screen
// context draws into a buffer of the display's size, whose frames go to the
// screen.
//
// So a context's front and back buffer are one buffer: a frame read with
// glReadBuffer(GL_FRONT) after aglSwapBuffers is the frame just finished,
// and a frame is never torn, because nothing shows it before the swap.
//
// There is one renderer: the GL driver. A request for an accelerated
// renderer (AGL_ACCELERATED, AGL_NO_RECOVERY) and one for the generic
// software renderer (AGL_RENDERER_ID 0x20200) both get it.
//
// Without OpenGL (no driver that EGL can load), aglGetVersion answers 0.0
// and every call fails as it would for a request that cannot be met.
// Everything here belongs to the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "AGLRenderer.h"
#include "OpenGL.h"
#include "QuickDraw.h"

using AGLPixelFormat = struct AGLPixelFormatRecord*;
using AGLContext = struct AGLContextRecord*;
using AGLDrawable = CGrafPtr;

// Pixel-format attributes; those followed by a value are marked "n".
enum : GLint {
  AGL_NONE = 0,
  AGL_RGBA = 4,
  AGL_DOUBLEBUFFER = 5,
  AGL_RED_SIZE = 8,      // n
  AGL_GREEN_SIZE = 9,    // n
  AGL_BLUE_SIZE = 10,    // n
  AGL_ALPHA_SIZE = 11,   // n
  AGL_DEPTH_SIZE = 12,   // n
  AGL_STENCIL_SIZE = 13, // n
  AGL_FULLSCREEN = 54,
  AGL_SAMPLE_BUFFERS_ARB = 55,  // n
  AGL_SAMPLES_ARB = 56,         // n
  AGL_NO_RECOVERY = 72,
  // AGL_RENDERER_ID (n) and AGL_ACCELERATED: AGLRenderer.h.
};

// Options of a context (aglEnable, aglDisable).
enum : GLenum {
  // Only this rectangle of the drawable (x, y from its bottom, width,
  // height; set with aglSetInteger) shows the frame: the frame's bottom-left
  // corner stands at the rectangle's, what lies outside it is not shown.
  AGL_BUFFER_RECT = 202,
  AGL_FS_CAPTURE_SINGLE = 255,  // capture only the full-screen context's display; on by default
};

// aglGetError.
enum : GLenum {
  AGL_NO_ERROR = 0,
  AGL_BAD_ATTRIBUTE = 10000,
  AGL_BAD_PIXELFMT = 10002,
  AGL_BAD_CONTEXT = 10004,
  AGL_BAD_DRAWABLE = 10005,
  AGL_BAD_GDEV = 10006,
  AGL_BAD_VALUE = 10008,
  AGL_BAD_MATCH = 10009,
  AGL_BAD_ENUM = 10010,
  AGL_BAD_FULLSCREEN = 10012,
  AGL_BAD_ALLOC = 10016,
};

// 2.0 while OpenGL can be had, else 0.0.
void aglGetVersion(GLint* major, GLint* minor);

// A pixel format of the attributes (ending with AGL_NONE) for the devices
// (count of them; null or 0: any display); null when it cannot be met, a
// device is not a display's, or an attribute is unknown.
AGLPixelFormat aglChoosePixelFormat(const AGLDevice* devices, GLint count, const GLint* attributes);
void aglDestroyPixelFormat(AGLPixelFormat format);

// A context of the format, sharing textures, display lists and buffer
// objects with share (and with every context that shares with share) when
// that is not null; null when it cannot be made.
AGLContext aglCreateContext(AGLPixelFormat format, AGLContext share);
// Destroying the current context leaves none current.
GLboolean aglDestroyContext(AGLContext context);
// The context OpenGL calls go to; null: none.
GLboolean aglSetCurrentContext(AGLContext context);
AGLContext aglGetCurrentContext();

// Attaches the context to a port (null: detaches it, keeping the context).
// The context's buffer takes the port's size (again at aglUpdateContext).
GLboolean aglSetDrawable(AGLContext context, AGLDrawable port);
// The port; null for none and for a full-screen context.
AGLDrawable aglGetDrawable(AGLContext context);
// Attaches a context of a full-screen format to the main display, at
// width x height (0 x 0: the display's size); the frequency and device
// index are taken and have no effect.
GLboolean aglSetFullScreen(AGLContext context, GLsizei width, GLsizei height, GLsizei frequency, GLint device);
// Follows a change of the drawable's size.
GLboolean aglUpdateContext(AGLContext context);
// Finishes the frame and shows it in the drawable (or on the screen).
void aglSwapBuffers(AGLContext context);

// Makes the texture bound to target (GL_TEXTURE_2D or
// GL_TEXTURE_RECTANGLE_EXT) in context show the drawable of surfaceContext:
// it takes the drawable's image now, and again at every aglSwapBuffers of
// surfaceContext, as GL_RGBA or GL_RGB (internalFormat). Its first row is
// the drawable's top row, as the drawable's port shows it. The two contexts
// must share textures (else AGL_BAD_MATCH); without a bound texture,
// AGL_BAD_VALUE. A null surfaceContext detaches the bound texture; a
// texture shows one drawable at a time, and a deleted one none.
void aglSurfaceTexture(AGLContext context, GLenum target, GLenum internalFormat, AGLContext surfaceContext);

GLboolean aglEnable(AGLContext context, GLenum option);
GLboolean aglDisable(AGLContext context, GLenum option);
GLboolean aglIsEnabled(AGLContext context, GLenum option);
// Parameters of a context: AGL_BUFFER_RECT (four values); any other is
// AGL_BAD_ENUM.
GLboolean aglSetInteger(AGLContext context, GLenum parameter, const GLint* value);
GLboolean aglGetInteger(AGLContext context, GLenum parameter, GLint* value);

// The first error since the last call, then AGL_NO_ERROR.
GLenum aglGetError();

// QuickDraw font numbers and styles that aglUseFont knows.
enum : GLint { kFontIDGeneva = 3, kFontIDMonaco = 4, kFontIDTimes = 20, kFontIDHelvetica = 21, kFontIDCourier = 22 };
enum : std::uint8_t { kStyleBold = 1, kStyleItalic = 2 };
using Style = std::uint8_t;

// Makes display lists base .. base + count - 1 of the context, each drawing
// the character first + i (a Mac Roman byte) at the raster position as a
// bitmap and moving the raster position on by its advance. The font is the
// font number's stand-in (Monaco: DejaVu Sans Mono; Courier: Liberation
// Mono; Times: Liberation Serif; Helvetica: Liberation Sans; others:
// DejaVu Sans) at size pixels. Control characters draw nothing.
GLboolean aglUseFont(AGLContext context, GLint fontID, Style face, GLint size, GLint first, GLint count, GLint base);

namespace aglhost {

// Every pixel-format request, in order, as given: for tests.
struct PixelFormatRequest {
  std::vector<GLint> attributes;  // up to AGL_NONE, which is not included
  std::vector<AGLDevice> devices;
};
const std::vector<PixelFormatRequest>& PixelFormatRequests();
void ClearPixelFormatRequests();

// Behave as a machine without OpenGL (for tests of that case); contexts
// made before keep working.
void SimulateNoOpenGL(bool simulate);

// Gives a finished frame to the port: width x height 0xAARRGGBB words,
// top row first, placed at the port's top-left and cut to its pixels (only
// 32-bit ports take frames). Drawn opaque. With a buffer rectangle (x, y
// from the port's bottom, width, height) only that rectangle is drawn, the
// frame's bottom-left corner at the rectangle's, as a drawable of the
// rectangle's size shows it.
void PresentFrame(CGrafPtr port, const std::uint32_t* pixels, int width, int height, const int* bufferRect = nullptr);

}  // namespace aglhost
