/*
 * Creates AGL contexts, attaches them to a window or the full screen, and answers which OpenGL
 * extensions they have. Creation first finds the display's shared context, then turns sizes and
 * flags into an attribute list, picks a pixel format, and makes and attaches the context. The
 * flags are narrowed on the way to what can be had, and the later steps go by the narrowed set. A
 * list of live contexts and a map of shared contexts by display serve all instances. Extension
 * answers combine the driver's string, the renderer's version and known driver bugs.
 */
#include "COpenGLContext.h"

#include <algorithm>
#include <optional>

#include "CDisplayManager.h"
#include "COpenGLUtilities.h"

namespace {

constexpr GLint kGenericSoftwareRenderer = 0x20200;

// Extensions that a renderer of a version above the threshold has whether
// or not its extension string lists them.
struct ImpliedExtensions {
  // The bound itself is excluded: 0x130 is above 0x12F and gets that group, while 0x120 does not
  // get the group of 0x120.
  std::uint32_t versionAbove;
  std::initializer_list<const char*> names;
};

const ImpliedExtensions kImpliedExtensions[] = {
    {0x120,
     {"GL_APPLE_packed_pixel", "GL_APPLE_packed_pixels", "GL_EXT_bgra", "GL_EXT_rescale_normal", "GL_EXT_texture3D",
      "GL_SGIS_texture_edge_clamp", "GL_SGIS_texture_lod", "GL_EXT_separate_specular_color"}},
    {0x12F,
     {"GL_ARB_multisample", "GL_ARB_multitexture", "GL_ARB_texture_border_clamp", "GL_ARB_texture_compression",
      "GL_ARB_texture_cube_map", "GL_ARB_texture_env_add", "GL_ARB_texture_env_combine", "GL_ARB_texture_env_dot3",
      "GL_ARB_transpose_matrix"}},
    {0x13F,
     {"GL_ARB_depth_texture", "GL_ARB_point_parameters", "GL_ARB_shadow", "GL_ARB_texture_env_crossbar",
      "GL_ARB_texture_mirrored_repeat", "GL_ARB_vertex_program", "GL_ARB_window_pos", "GL_EXT_blend_func_separate",
      "GL_EXT_multi_draw_arrays", "GL_EXT_secondary_color", "GL_EXT_stencil_two_side", "GL_EXT_stencil_wrap",
      "GL_EXT_texture_lod_bias", "GL_NV_blend_square"}},
};

}  // namespace

bool COpenGLContext::VersionImpliesExtension(const CString& name, std::uint32_t version) {
  for (const ImpliedExtensions& implied : kImpliedExtensions) {
    // The groups add up, so the search goes on: 0x130 passes the first two groups and 0x140 all
    // three.
    if (version <= implied.versionAbove) continue;
    for (const char* impliedName : implied.names) {
      if (name == CString(impliedName)) return true;
    }
  }
  return false;
}

namespace {

// The screen display's version, read on the first extension question of
// the run.
std::uint32_t VersionForExtensions() {
  // An optional tells "not read yet" from a version of 0, so whatever the first read gives is
  // kept.
  static std::optional<std::uint32_t> version;
  if (!version) version = COpenGLUtilities::GetGLVersion();
  return *version;
}

void AppendPair(std::vector<GLint>& list, GLint attribute, std::uint32_t value) {
  list.push_back(attribute);
  list.push_back(static_cast<GLint>(value));
}

}  // namespace

// Registration comes before there is an AGL context, so code that walks the list must expect a
// null one.
COpenGLContext::COpenGLContext(CDisplayRef display) : mDisplay(display) { RegisterContext(this); }

COpenGLContext::COpenGLContext() : COpenGLContext(CDisplayManager::GetScreenDevice()) {}

COpenGLContext::~COpenGLContext() {
  GetContextList().remove(this);
  if (mAGLContext != nullptr) {
    // Detaching needs the AGL context, so it comes before the destruction.
    if ((mFlags & kOpenGLContextFullScreen) == 0) AttachDrawable(nullptr);
    aglDestroyContext(mAGLContext);
  }
  mAGLContext = nullptr;
}

std::vector<GLint> COpenGLContext::PixelFormatAttributes(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                                         std::uint32_t alpha, std::uint32_t depth,
                                                         std::uint32_t stencil, std::uint32_t samples,
                                                         std::uint32_t& flags) {
  std::vector<GLint> list;
  if (flags & kOpenGLContextDoubleBuffered) list.push_back(AGL_DOUBLEBUFFER);
  list.push_back(AGL_RGBA);
  if ((flags & kOpenGLContextFullScreen) && CDisplayManager::GLContextIsAGLFullscreen()) {
    list.push_back(AGL_FULLSCREEN);
  } else {
    // Clearing the flag sends CreateAGLContext down the window path; the color sizes are asked for
    // only in that case.
    flags &= ~kOpenGLContextFullScreen;
    AppendPair(list, AGL_RED_SIZE, red);
    AppendPair(list, AGL_GREEN_SIZE, green);
    AppendPair(list, AGL_BLUE_SIZE, blue);
    AppendPair(list, AGL_ALPHA_SIZE, alpha);
  }
  if (flags & kOpenGLContextMultisample) {
    if (samples != 0 && COpenGLUtilities::CanDoFSAA(mDisplay, kFSAAModeMultisample)) {
      AppendPair(list, AGL_SAMPLE_BUFFERS_ARB, 1);
      AppendPair(list, AGL_SAMPLES_ARB, samples);
    } else {
      // With the flag gone, CreateAGLContext does not retry and StartAntialiasing turns to the ATI
      // mode.
      flags &= ~kOpenGLContextMultisample;
    }
  }
  if (flags & kOpenGLContextAccelerated) {
    list.push_back(AGL_ACCELERATED);
    list.push_back(AGL_NO_RECOVERY);
  } else {
    AppendPair(list, AGL_RENDERER_ID, kGenericSoftwareRenderer);
  }
  if (depth != 0) AppendPair(list, AGL_DEPTH_SIZE, depth);
  if (stencil != 0) AppendPair(list, AGL_STENCIL_SIZE, stencil);
  // AGL reads the list up to this terminator, so it must stay last.
  list.push_back(AGL_NONE);
  return list;
}

AGLPixelFormat COpenGLContext::ChoosePixelFormat(const std::vector<GLint>& attributes, std::uint32_t flags) const {
  GDHandle device = mDisplay.GetGDHandle();
  // An accelerated format is sought on this display's device only; without a device handle the
  // search is not tied to one.
  if ((flags & kOpenGLContextAccelerated) && device != nullptr) {
    return aglChoosePixelFormat(&device, 1, attributes.data());
  }
  return aglChoosePixelFormat(nullptr, 0, attributes.data());
}

AGLContext COpenGLContext::CreateAGLContext(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                            std::uint32_t alpha, std::uint32_t depth, std::uint32_t stencil,
                                            std::uint32_t samples, std::uint32_t flags, CDisplayRef* display,
                                            bool makeCurrent) {
  // Set before the lookup below, which goes by mDisplay. It is the one field that a failed
  // creation may already have changed.
  if (display != nullptr) mDisplay = *display;
  // The shared context passes the not-shared flag when it is created; otherwise this lookup would
  // call itself without end, as the map gets its entry only after creation.
  COpenGLContext* shared = (flags & kOpenGLContextNotShared) ? nullptr : GetSharedContext(mDisplay);
  AGLPixelFormat format = nullptr;
  // PixelFormatAttributes may clear bits of flags within this same call. ChoosePixelFormat looks
  // only at the accelerated bit, which is never cleared there, so the order in which the arguments
  // are evaluated does not matter.
  while ((format = ChoosePixelFormat(PixelFormatAttributes(red, green, blue, alpha, depth, stencil, samples, flags),
                                     flags)) == nullptr) {
    // At most two rounds: the second runs without the multisample flag, and a further failure ends
    // here.
    if ((flags & kOpenGLContextMultisample) == 0) return nullptr;
    flags &= ~kOpenGLContextMultisample;  // once more without the sample attributes
  }
  // For a display that is not valid the lookup falls back to the screen display's context, whose
  // display can differ from ours; nothing is shared then.
  const bool sharesObjects = shared != nullptr && shared->mDisplay == mDisplay;
  AGLContext context = aglCreateContext(format, sharesObjects ? shared->mAGLContext : nullptr);
  aglDestroyPixelFormat(format);
  if (context == nullptr) return nullptr;
  // Stored before the steps below: AttachDrawable works on mAGLContext, and StartAntialiasing
  // reads the narrowed mFlags.
  mAGLContext = context;
  mFlags = flags;

  const bool fullScreen = (flags & kOpenGLContextFullScreen) != 0;
  if (fullScreen) {
    aglDisable(context, AGL_FS_CAPTURE_SINGLE);
    if (makeCurrent) COpenGLUtilities::SetCurrentContext(this);
    aglUpdateContext(context);
    aglSetFullScreen(context, 0, 0, 0, 0);
  } else {
    if (mWindow != nullptr) AttachDrawable(GetWindowPort(mWindow));
    if (makeCurrent) COpenGLUtilities::SetCurrentContext(this);
  }
  // glClear acts on the current context, so it runs only when that is this one and it has
  // something to draw into. Depth 24 and stencil 0 clear color and depth.
  if (makeCurrent && (fullScreen || mWindow != nullptr)) {
    glClear(GL_COLOR_BUFFER_BIT | (depth != 0 ? GL_DEPTH_BUFFER_BIT : 0) | (stencil != 0 ? GL_STENCIL_BUFFER_BIT : 0));
  }
  if (samples != 0 && makeCurrent) StartAntialiasing(samples);
  return context;
}

void COpenGLContext::StartAntialiasing(std::uint32_t samples) {
  // Goes by the flags finally kept, not those requested, so a dropped multisample flag leads to
  // the ATI check.
  if (mFlags & kOpenGLContextMultisample) {
    glEnable(GL_MULTISAMPLE_ARB);
    if (COpenGLUtilities::HaveExtension(CString("GL_NV_multisample_filter_hint"))) {
      glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
    }
  } else if (COpenGLUtilities::CanDoFSAA(mDisplay, kFSAAModeATI)) {
    COpenGLUtilities::EnableRadeonFSAA(samples);
  }
}

bool COpenGLContext::SetCurrent() { return mAGLContext != nullptr && aglSetCurrentContext(mAGLContext) == GL_TRUE; }

bool COpenGLContext::SetDrawable(CGrafPtr port, bool force) {
  if (mAGLContext == nullptr || ((mFlags & kOpenGLContextFullScreen) && !force)) return true;
  return AttachDrawable(port);
}

bool COpenGLContext::AttachDrawable(CGrafPtr port) {
  COpenGLContext* remembered = COpenGLUtilities::GetCurrentContext();
  aglSetCurrentContext(mAGLContext);
  const bool attached = aglSetDrawable(mAGLContext, port) == GL_TRUE;
  // Without a remembered context this one stays current at the AGL level, although the library
  // still records none.
  if (remembered != nullptr && remembered->mAGLContext != nullptr) aglSetCurrentContext(remembered->mAGLContext);
  return attached;
}

bool COpenGLContext::HaveExtension(const CString& name) {
  if (const auto cached = mExtensionCache.find(name); cached != mExtensionCache.end()) return cached->second;
  const std::uint32_t version = VersionForExtensions();
  if (mExtensionString.IsEmpty()) {
    // glGetString answers for the current context, so this one must be current when the string is
    // first read. A null result leaves the string empty, and the next uncached question reads it
    // again.
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions != nullptr) mExtensionString = CString(extensions);
  }
  // A plain substring test: asking for GL_EXT_texture also succeeds on GL_EXT_texture3D.
  bool present = mExtensionString.Find(name, 0) >= 0 || VersionImpliesExtension(name, version);
  // The driver bug outranks both the string and the version, so it is checked after them and
  // before the answer is cached.
  if (name == CString("ATI_texture_env_combine3") &&
      COpenGLUtilities::HasDriverBug(kGLDriverBugTextureEnvCombine3)) {
    present = false;
  }
  mExtensionCache[name] = present;
  return present;
}

COpenGLContext* COpenGLContext::GetSharedContext(CDisplayRef display) {
  if (display.IsNotValid()) display = CDisplayManager::GetScreenDevice();
  if (display.IsNotValid()) return nullptr;
  std::map<std::uint32_t, COpenGLContext*>& shared = GetSharedContextMap();
  if (const auto found = shared.find(display.GetDisplayID()); found != shared.end()) return found->second;
  auto* context = new COpenGLContext(display);
  // Has no window, depth or stencil, as it exists to hold shared objects. Being made current here,
  // it can replace the library's current context as a side effect of the first lookup for a
  // display.
  if (context->CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated | kOpenGLContextNotShared, nullptr,
                                true) == nullptr) {
    delete context;
    return nullptr;
  }
  // Entered only after success, so a failed display is tried again at the next call.
  shared[display.GetDisplayID()] = context;
  return context;
}

std::map<std::uint32_t, COpenGLContext*>& COpenGLContext::GetSharedContextMap() {
  // Allocated once and never freed, so it can still be used while static objects are being
  // destroyed at exit; the context list does the same.
  static auto* map = new std::map<std::uint32_t, COpenGLContext*>;
  return *map;
}

std::list<COpenGLContext*>& COpenGLContext::GetContextList() {
  static auto* list = new std::list<COpenGLContext*>;
  return *list;
}

bool COpenGLContext::ContextIsRegistered(COpenGLContext* context) {
  if (context == nullptr) return false;
  const std::list<COpenGLContext*>& list = GetContextList();
  // Compares addresses without following the pointer, so a context already deleted may be asked
  // about.
  return std::find(list.begin(), list.end(), context) != list.end();
}

void COpenGLContext::RegisterContext(COpenGLContext* context) { GetContextList().push_back(context); }
