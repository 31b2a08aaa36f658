// The library's OpenGL services, all class-wide: the one current context,
// a hidden scratch context per display for queries made while no context
// of the caller's is current, suspending the current context while
// QuickDraw draws where it draws, reading a context's frame back, and what
// the renderer of a display can do (version, card, driver bugs,
// extensions, texture units, anti-aliasing, entry points looked up by
// name). Main thread only.
//
// The scratch-query protocol: a query needing a display's context calls
// UseScratchContext, asks OpenGL, then always restores with
// SetCurrentContext(mGLScratchContextOld) and clears that record; so the
// context current before is current again (none when the scratch context
// was current already).
#pragma once

#include <cstdint>
#include <map>

#include "CDMModule.h"
#include "CMemBuffer.h"
#include "COpenGLContext.h"
#include "CRect.h"

class CImage;

// Known driver bugs by card and system version; only the first is asked.
enum GLDriverBugs : std::uint32_t {
  kGLDriverBugTextureEnvCombine3 = 0,  // ATI_texture_env_combine3 must not be used
  kGLDriverBug1 = 1,
  kGLDriverBug2 = 2,
  kGLDriverBug3 = 3,
  kGLDriverBug4 = 4,
  kGLDriverBug5 = 5,
  kGLDriverBug6 = 6,
  kGLDriverBug7 = 7,
};

// Graphics card codes: the low byte is the vendor (1 NVIDIA, 2 ATI, which
// also stands for every other maker), the bits above the model.
enum : std::uint32_t {
  kGraphicsCardNVIDIA = 0x000001,
  kGraphicsCardGeForce2 = 0x100001,
  kGraphicsCardGeForce3 = 0x200001,
  kGraphicsCardGeForce4 = 0x300001,
  kGraphicsCardGeForce4MX = 0x400001,
  kGraphicsCardGeForceFX = 0x500001,
  kGraphicsCardGeForceFX5200Ultra = 0x600001,
  kGraphicsCardOther = 0x002,
  kGraphicsCardRadeonGeneric = 0x102,
  kGraphicsCardRadeon = 0x202,
  kGraphicsCardRadeon7000 = 0x302,
  kGraphicsCardRadeon9800 = 0x402,
  kGraphicsCardRadeon9600 = 0x502,
  kGraphicsCardRadeon8500 = 0x602,
  kGraphicsCardRadeon9700 = 0x702,
  kGraphicsCardRadeon9600Mobile = 0x802,
  kGraphicsCardRadeonX800XT = 0x902,
  kGraphicsCardRadeon9000 = 0xA02,
  kGraphicsCardRadeon9200 = 0xB02,
  kGraphicsCardRadeon2600 = 0xC02,
};

class COpenGLUtilities {
 public:
  COpenGLUtilities() = delete;

  // The current context and scratch contexts.
  // Whether the AGL version is at least major.minor.
  static bool IsOpenGLAvailable(std::uint32_t major, std::uint32_t minor);
  // The library's current context; null for none (the screen display's
  // shared context is then current at the AGL level) and without AGL.
  static COpenGLContext* GetCurrentContext();
  // Makes the context current and records it (only when that succeeds);
  // null makes the screen display's shared context current and records
  // none.
  static bool SetCurrentContext(COpenGLContext* context);
  // Clears the current context first when it is that one; true.
  static bool DestroyContext(COpenGLContext* context);
  // The display's scratch context (the screen display's for a display that
  // is not valid), made on first use and never made current here; null
  // when none can be had.
  static COpenGLContext* GetScratchContext(CDisplayRef display);
  // Makes the display's scratch context current, remembering the current
  // context unless that is a scratch context itself.
  static bool UseScratchContext(CDisplayRef display);
  // Detaches the current context from its drawable (only when that is the
  // port, or whatever it is for null); in AGL full screen only records it.
  static bool SuspendOpenGL(CGrafPtr port);
  // Attaches the context detached by SuspendOpenGL again.
  static void ResumeOpenGL();
  // Reads a rectangle of the context's frame (null: the suspended one), in
  // OpenGL window coordinates, after finishing the frame with a swap: the
  // pixels become width x height 0xAARRGGBB words (kIBFormatARGB8888, row
  // bytes width x 4), top row first and opaque. False, with the pixels
  // untouched, without a context or drawable or for an empty rectangle.
  // The library's current context afterwards is the one before.
  static bool ReadContextFrame(COpenGLContext* context, const CRect& rectangle, CMemBuffer& pixels);
  // The same rectangle of the frame made into a 32-bit image (its pixels
  // copied); the image is left untouched when nothing could be read.
  static void GetImageOfContext(COpenGLContext* context, const CRect& rectangle, CImage& image);
  // There is no Dock: these change nothing.
  static void SetDockIconToContext(std::uint32_t width, std::uint32_t height, COpenGLContext* context);
  static void SetDockIconToCurrentContext(std::uint32_t width, std::uint32_t height);
  static void ResetDockIconToAppIcon();

  // Renderer queries.
  // The screen display's OpenGL version as three nibbles (1.4.2 is 0x142);
  // 0 without AGL or a scratch context.
  static std::uint32_t GetGLVersion();
  // The scan of a GL_VERSION string: digits into nibbles from bits 8-11
  // down, '.' skipped, anything else ends it.
  static std::uint32_t ParseGLVersion(const char* version);
  // GL_RENDERER of the display's renderer; empty when it cannot be read.
  static CString GetGraphicsCardRenderer(CDisplayRef display);
  static std::uint32_t GetGraphicsCardType(const CString& renderer);
  static std::uint32_t GetGraphicsCardType(CDisplayRef display);
  static bool IsATICard(CDisplayRef display);
  // Of the screen display's card on the running system.
  static bool HasDriverBug(GLDriverBugs bug);
  static bool HasDriverBug(GLDriverBugs bug, std::uint32_t cardType, unsigned long systemVersion);
  // Of the current context, else read through the screen display's scratch
  // context.
  static bool HaveExtension(const CString& name);
  // 0 without ARB multitexture or when reading the limit fails.
  static std::uint32_t GetGLMaxTextureUnits();
  static bool CanDoFSAA(const CDisplayRef& display, FSAAMode mode);
  // Switches the ATI anti-aliasing on for the current context.
  static bool EnableRadeonFSAA(std::uint32_t samples);
  // Null when the system's OpenGL library lacks the function.
  static void* GetExtensionProc(const CString& name);

  // The ARB buffer-object entry points, looked up by name on first use;
  // without one the call does nothing (null, false).
  static void glBindBufferARB(GLenum target, GLuint buffer);
  static void glGenBuffersARB(GLsizei count, GLuint* buffers);
  static void glBufferDataARB(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage);
  static void* glMapBufferARB(GLenum target, GLenum access);
  static GLboolean glUnmapBufferARB(GLenum target);
  static void glCompressedTexImage2DARB(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height,
                                        GLint border, GLsizei size, const void* data);
  static void glCompressedTexSubImage2DARB(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                           GLsizei height, GLenum format, GLsizei size, const void* data);

  static bool AllowRectangleTextures() { return mAllowRectangleTextures; }
  // Returns the previous value.
  static bool SetAllowRectangleTextures(bool allow);
  // Clears the pending AGL error, and the OpenGL error when there was none.
  static void CheckForError();
  static void DumpTextureEnvSettings(COpenGLContext*) {}

 private:
  // SetCurrentContext(mGLScratchContextOld), then forget it.
  static void RestoreAfterScratchQuery();
  static bool IsAGLAvailable() { return IsOpenGLAvailable(1, 0); }

  static inline COpenGLContext* mGLCurrentContext = nullptr;
  static inline COpenGLContext* mGLScratchContextOld = nullptr;
  static inline CGrafPtr mGLSuspendDrawable = nullptr;
  static inline COpenGLContext* mGLSuspendContext = nullptr;
  static inline std::map<std::uint32_t, COpenGLContext*> mGLScratchContextMap;
  static inline bool mAllowRectangleTextures = true;
  static inline PFNGLBINDBUFFERARBPROC mach_glBindBufferARB = nullptr;
  static inline PFNGLGENBUFFERSARBPROC mach_glGenBuffersARB = nullptr;
  static inline PFNGLBUFFERDATAARBPROC mach_glBufferDataARB = nullptr;
  static inline PFNGLMAPBUFFERARBPROC mach_glMapBufferARB = nullptr;
  static inline PFNGLUNMAPBUFFERARBPROC mach_glUnmapBufferARB = nullptr;
};
