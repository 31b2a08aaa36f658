// One AGL rendering context of the library: the display it belongs to,
// the window whose port it draws into, the creation flags finally used and
// a cache of its OpenGL extension answers. Every context of a display
// shares textures, display lists and buffer objects with that display's
// shared context, so objects made in one context are seen in the others.
// Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "AGL.h"
#include "CDisplayRef.h"
#include "CString.h"

// Creation flags.
enum : std::uint32_t {
  kOpenGLContextDoubleBuffered = 0x01,
  kOpenGLContextAccelerated = 0x02,  // the display's hardware renderer; else the generic software one
  kOpenGLContextMultisample = 0x04,  // full-scene anti-aliasing through ARB multisample
  kOpenGLContextFullScreen = 0x08,   // kept only while the display manager runs AGL full screen
  kOpenGLContextNotShared = 0x10,    // shares with no shared context (the shared context itself)
};

class COpenGLContext {
 public:
  // No AGL context, no window, flags 0; registered in the context list.
  explicit COpenGLContext(CDisplayRef display);
  // The same for the game's screen display.
  COpenGLContext();
  // Unregisters, detaches a windowed context from its drawable and
  // destroys the AGL context. The library's current context is left as
  // it is (COpenGLUtilities::DestroyContext clears it).
  ~COpenGLContext();
  COpenGLContext(const COpenGLContext&) = delete;
  COpenGLContext& operator=(const COpenGLContext&) = delete;

  // Builds the pixel format from the sizes and flags (multisampling is
  // retried without when no format has it), makes the AGL context sharing
  // with the display's shared context, attaches it to the window or the
  // full screen, and with makeCurrent makes it the library's current
  // context. A display given becomes the context's display. Null on
  // failure, the flags then unchanged.
  AGLContext CreateAGLContext(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha,
                              std::uint32_t depth, std::uint32_t stencil, std::uint32_t samples, std::uint32_t flags,
                              CDisplayRef* display, bool makeCurrent);
  AGLContext GetAGLContext() const { return mAGLContext; }
  // Replaces the field; the old context is not destroyed.
  void SetAGLContext(AGLContext context) { mAGLContext = context; }
  WindowRef GetWindow() const { return mWindow; }
  void SetContextWindow(WindowRef window) { mWindow = window; }
  const CDisplayRef& GetDisplay() const { return mDisplay; }
  std::uint32_t GetFlags() const { return mFlags; }

  // Makes the AGL context current at the AGL level only; false without one.
  bool SetCurrent();
  // Attaches the context to the port (null: detaches it), keeping the
  // library's current context current afterwards; a full-screen context
  // is left alone unless forced. True without an AGL context.
  bool SetDrawable(CGrafPtr port, bool force);
  // Whether this context supports the extension: found anywhere in its
  // extension string (ignoring case), or implied by the renderer's version;
  // each answer is cached by the exact name.
  bool HaveExtension(const CString& name);
  // Whether every renderer of that version number (three nibbles) has the
  // extension, whatever its extension string says.
  static bool VersionImpliesExtension(const CString& name, std::uint32_t version);

  // The display's shared context (the screen display's for a display that
  // is not valid), made on first use; null when none can be had. Shared
  // contexts live as long as the program.
  static COpenGLContext* GetSharedContext(CDisplayRef display);
  static std::map<std::uint32_t, COpenGLContext*>& GetSharedContextMap();
  // Every context alive, in construction order.
  static std::list<COpenGLContext*>& GetContextList();
  static bool ContextIsRegistered(COpenGLContext* context);
  static void RegisterContext(COpenGLContext* context);

 private:
  // The attribute list for the sizes; clears the full-screen and
  // multisample flags that cannot be had.
  std::vector<GLint> PixelFormatAttributes(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                           std::uint32_t alpha, std::uint32_t depth, std::uint32_t stencil,
                                           std::uint32_t samples, std::uint32_t& flags);
  AGLPixelFormat ChoosePixelFormat(const std::vector<GLint>& attributes, std::uint32_t flags) const;
  // Makes the AGL context current, sets its drawable and makes the
  // library's current context current again when there is one.
  bool AttachDrawable(CGrafPtr port);
  void StartAntialiasing(std::uint32_t samples);

  AGLContext mAGLContext = nullptr;
  WindowRef mWindow = nullptr;
  CDisplayRef mDisplay;
  std::uint32_t mFlags = 0;
  std::map<CString, bool> mExtensionCache;
  CString mExtensionString;
};
