// Contexts: creation, the current context, drawables and their buffers,
// swapping, options and errors.
#include <algorithm>
#include <set>
#include <utility>

#include "Displays.h"
#include "agl_context.h"

namespace {

// The state all the calls below share. The set live decides which references are valid:
// aglCreateContext adds a record, aglDestroyContext removes it. Only Bind changes current.
struct State {
  std::set<AGLContextRecord*> live;
  AGLContextRecord* current = nullptr;
  GLenum error = AGL_NO_ERROR;
  // Counted up before use, so the first group is 1, and a group's number is not handed out again
  // when its contexts are gone.
  int lastShareGroup = 0;
};

State& TheState() {
  static State state;
  return state;
}

bool Bind(AGLContextRecord* context) {
  const bool bound = context != nullptr ? aglhost::egl::MakeCurrent(context->context, context->buffer)
                                        : aglhost::egl::MakeCurrent(EGL_NO_CONTEXT, EGL_NO_SURFACE);
  // Recorded only once EGL has accepted the switch, so after a failure current still names the
  // earlier context.
  if (bound) TheState().current = context;
  return bound;
}

// Gives the context a buffer of that size (none for 0 x 0), in place of
// the one it has; false, keeping the old one, when it cannot be made.
bool ReplaceBuffer(AGLContextRecord& context, int width, int height) {
  EGLSurface buffer = EGL_NO_SURFACE;
  if (width > 0 && height > 0) {
    // The new buffer is made before the old one is touched, so a failure leaves the context with a
    // buffer it can go on drawing into.
    buffer = aglhost::egl::CreateBuffer(context.config, width, height);
    if (buffer == EGL_NO_SURFACE) {
      aglhost::SetError(AGL_BAD_ALLOC);
      return false;
    }
  }
  EGLSurface old = std::exchange(context.buffer, buffer);
  context.width = buffer != EGL_NO_SURFACE ? width : 0;
  context.height = buffer != EGL_NO_SURFACE ? height : 0;
  // A current context is still bound to the old buffer. It must be bound again before that buffer
  // is destroyed, or drawing would not reach the new one.
  if (TheState().current == &context) Bind(&context);
  aglhost::egl::DestroyBuffer(old);
  return true;
}

// A port's size, at least 1 x 1.
std::pair<int, int> PortSize(CGrafPtr port) {
  Rect bounds{};
  GetPortBounds(port, &bounds);
  // ReplaceBuffer takes a zero side to mean no buffer at all, so an empty port counts as one
  // pixel: 0 x 200 becomes 1 x 200.
  return {std::max(1, bounds.right - bounds.left), std::max(1, bounds.bottom - bounds.top)};
}

// The finished frame, top row first.
std::vector<std::uint32_t> ReadFrame(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  // The read buffer is server state and the pack settings are client state, so the caller's values
  // need both stacks to be restored.
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  // The vector holds exactly width x height words. A row length or skip left over from the caller
  // would make GL write past its end.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glReadBuffer(GL_BACK);
  // This format and type give words of 0xAARRGGBB on either byte order; opaque red is 0xFFFF0000.
  // The call returns only when the drawing before it is done, so a frame that is read needs no
  // glFinish.
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  glPopClientAttrib();
  glPopAttrib();
  // GL hands over the bottom row first. Rows are swapped from the outside in: of 5 rows, 0 and 4,
  // then 1 and 3 change places, and row 2 stays.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top) * width,
                     pixels.begin() + static_cast<std::ptrdiff_t>(top + 1) * width,
                     pixels.begin() + static_cast<std::ptrdiff_t>(bottom) * width);
  }
  return pixels;
}

GLenum TextureBinding(GLenum target) {
  return target == GL_TEXTURE_RECTANGLE_EXT ? GL_TEXTURE_BINDING_RECTANGLE_ARB : GL_TEXTURE_BINDING_2D;
}

// Gives the frame (top row first) to every texture that shows the current
// context's drawable, as each texture's first row onwards; textures deleted
// since are forgotten.
void FillSurfaceTextures(AGLContextRecord& context, const std::vector<std::uint32_t>& frame) {
  auto& textures = context.surfaceTextures;
  // glIsTexture asks the current context, so the caller must have made this context, or one of its
  // share group, current.
  textures.erase(std::remove_if(textures.begin(), textures.end(),
                                [](const AGLContextRecord::SurfaceTexture& t) { return !glIsTexture(t.name); }),
                 textures.end());
  // aglSwapBuffers may pass an empty frame when no texture was attached; this return keeps it from
  // being read.
  if (textures.empty()) return;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  for (AGLContextRecord::SurfaceTexture& texture : textures) {
    // The drawing code's own binding is put back after each texture, since this runs in its
    // context in the middle of its work.
    GLint previous = 0;
    glGetIntegerv(TextureBinding(texture.target), &previous);
    glBindTexture(texture.target, texture.name);
    // A new entry has size 0 x 0, which no buffer has, so its first fill takes the glTexImage2D
    // path and sets the internal format. Later frames of the same size only replace the pixels;
    // going from 640 x 480 to 800 x 600 defines the image again.
    if (texture.width == context.width && texture.height == context.height) {
      glTexSubImage2D(texture.target, 0, 0, 0, context.width, context.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      frame.data());
    } else {
      glTexImage2D(texture.target, 0, static_cast<GLint>(texture.internalFormat), context.width, context.height, 0,
                   GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, frame.data());
      texture.width = context.width;
      texture.height = context.height;
    }
    glBindTexture(texture.target, static_cast<GLuint>(previous));
  }
  glPopClientAttrib();
  glFlush();  // seen by the other contexts of the group
}

// Forgets the texture wherever a drawable of the group fills it.
void DetachSurfaceTexture(int shareGroup, GLenum target, GLuint name) {
  for (AGLContextRecord* context : TheState().live) {
    // Texture names mean something only within a share group: the same number in another group is
    // a different texture.
    if (context->shareGroup != shareGroup) continue;
    auto& textures = context->surfaceTextures;
    textures.erase(std::remove_if(textures.begin(), textures.end(),
                                  [&](const AGLContextRecord::SurfaceTexture& t) {
                                    return t.target == target && t.name == name;
                                  }),
                   textures.end());
  }
}

}  // namespace

void aglhost::SetError(GLenum error) {
  if (TheState().error == AGL_NO_ERROR) TheState().error = error;
}

AGLContextRecord* aglhost::LiveContext(AGLContext context) {
  // The reference is looked up by its address and not dereferenced, so null or a destroyed
  // context's reference ends here with an error.
  if (TheState().live.count(context) != 0) return context;
  SetError(AGL_BAD_CONTEXT);
  return nullptr;
}

// mSwitched reads mPrevious, which works because the class declares mPrevious first. If the
// context is current already, neither this nor the destructor calls EGL.
aglhost::StUseContext::StUseContext(AGLContextRecord* context)
    : mPrevious(TheState().current), mSwitched(context != mPrevious) {
  mSucceeded = !mSwitched || Bind(context);
}

aglhost::StUseContext::~StUseContext() {
  // Also runs when the constructor's switch failed. If the earlier context cannot be made current
  // again, none is, so that later OpenGL calls do not land in the borrowed one.
  if (mSwitched && !Bind(mPrevious)) Bind(nullptr);
}

void aglGetVersion(GLint* major, GLint* minor) {
  const bool available = aglhost::egl::Available();
  if (major != nullptr) *major = available ? 2 : 0;
  if (minor != nullptr) *minor = 0;
}

AGLContext aglCreateContext(AGLPixelFormat format, AGLContext share) {
  if (!aglhost::IsLivePixelFormat(format)) {
    aglhost::SetError(AGL_BAD_PIXELFMT);
    return nullptr;
  }
  AGLContextRecord* shared = nullptr;
  // Null means no sharing. For a share that is not live, LiveContext has already recorded the
  // error.
  if (share != nullptr && (shared = aglhost::LiveContext(share)) == nullptr) return nullptr;
  EGLContext context = aglhost::egl::CreateContext(format->config, shared ? shared->context : EGL_NO_CONTEXT);
  if (context == EGL_NO_CONTEXT) {
    aglhost::SetError(AGL_BAD_MATCH);
    return nullptr;
  }
  auto* record = new AGLContextRecord;
  record->context = context;
  // Config and full-screen flag are copied, so the record does not refer to the format afterwards.
  // The buffer stays EGL_NO_SURFACE until aglSetDrawable or aglSetFullScreen gives one.
  record->config = format->config;
  record->fullScreenFormat = format->fullScreen;
  // Taking over the number makes sharing transitive: if B shares with A and C with B, all three
  // carry A's number.
  record->shareGroup = shared != nullptr ? shared->shareGroup : ++TheState().lastShareGroup;
  TheState().live.insert(record);
  return record;
}

GLboolean aglDestroyContext(AGLContext context) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr) return GL_FALSE;
  // Releases the context before its buffer and record go; otherwise current would point at a
  // deleted record.
  if (TheState().current == record) Bind(nullptr);
  aglhost::egl::DestroyBuffer(record->buffer);
  aglhost::egl::DestroyContext(record->context);
  TheState().live.erase(record);
  delete record;
  return GL_TRUE;
}

GLboolean aglSetCurrentContext(AGLContext context) {
  // Null is a valid request here, so it is handled before LiveContext, which would record
  // AGL_BAD_CONTEXT for it.
  if (context == nullptr) return Bind(nullptr) ? GL_TRUE : GL_FALSE;
  AGLContextRecord* record = aglhost::LiveContext(context);
  return record != nullptr && Bind(record) ? GL_TRUE : GL_FALSE;
}

AGLContext aglGetCurrentContext() { return TheState().current; }

GLboolean aglSetDrawable(AGLContext context, AGLDrawable port) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr) return GL_FALSE;
  if (port != nullptr && !IsValidPort(port)) {
    aglhost::SetError(AGL_BAD_DRAWABLE);
    return GL_FALSE;
  }
  const auto [width, height] = port != nullptr ? PortSize(port) : std::pair{0, 0};
  // Makes a new buffer even for the same port and size, so the old picture is not kept. The port
  // is recorded only after this succeeds; on failure the context stays attached as it was.
  if (!ReplaceBuffer(*record, width, height)) return GL_FALSE;
  record->port = port;
  record->onFullScreen = false;
  return GL_TRUE;
}

AGLDrawable aglGetDrawable(AGLContext context) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  return record != nullptr ? record->port : nullptr;
}

GLboolean aglSetFullScreen(AGLContext context, GLsizei width, GLsizei height, GLsizei, GLint) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr) return GL_FALSE;
  GDHandle main = GetMainDevice();
  if (!record->fullScreenFormat || main == nullptr || width < 0 || height < 0) {
    aglhost::SetError(AGL_BAD_FULLSCREEN);
    return GL_FALSE;
  }
  // One zero is enough to take both sides from the display: 800 x 0 gives the display's size, not
  // a width of 800.
  if (width == 0 || height == 0) {
    const Rect bounds = (*main)->gdRect;
    width = bounds.right - bounds.left;
    height = bounds.bottom - bounds.top;
  }
  if (!ReplaceBuffer(*record, width, height)) return GL_FALSE;
  // With no port, aglUpdateContext leaves the buffer at the size chosen here.
  record->port = nullptr;
  record->onFullScreen = true;
  return GL_TRUE;
}

GLboolean aglUpdateContext(AGLContext context) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr) return GL_FALSE;
  if (record->port == nullptr) return GL_TRUE;
  if (!IsValidPort(record->port)) {  // disposed of while attached
    record->port = nullptr;
    // The context becomes a detached one, which counts as success; it can be given another
    // drawable later.
    return ReplaceBuffer(*record, 0, 0) ? GL_TRUE : GL_FALSE;
  }
  const auto [width, height] = PortSize(record->port);
  // An unchanged size keeps the buffer and what is drawn in it, so calling this often costs
  // little.
  if (width == record->width && height == record->height) return GL_TRUE;
  return ReplaceBuffer(*record, width, height) ? GL_TRUE : GL_FALSE;
}

void aglSwapBuffers(AGLContext context) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr || record->buffer == EGL_NO_SURFACE) return;
  aglhost::StUseContext use(record);
  if (!use.Succeeded()) return;
  // Asked at every swap, because a port can be disposed of without the context being told.
  const bool toPort = record->port != nullptr && IsValidPort(record->port);
  std::vector<std::uint32_t> frame;
  // Reading back makes the program wait for the driver, so it is done only when a port or a
  // texture takes the frame.
  if (toPort || !record->surfaceTextures.empty()) frame = ReadFrame(record->width, record->height);
  FillSurfaceTextures(*record, frame);
  if (toPort) {
    // aglSetInteger stores the rectangle and aglEnable turns it on, in either order; while the
    // option is off the stored values are kept but not used.
    aglhost::PresentFrame(record->port, frame.data(), record->width, record->height,
                          record->bufferRectOn ? record->bufferRect : nullptr);
    QDFlushPortBuffer(record->port, nullptr);  // a window's port shows the frame on the screen now
  } else {
    glFinish();
    // The port (with its window) went away under the context: the frame
    // has nowhere to go.
    if (record->port != nullptr) aglhost::SetError(AGL_BAD_DRAWABLE);
  }
}

void aglSurfaceTexture(AGLContext context, GLenum target, GLenum internalFormat, AGLContext surfaceContext) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr) return;
  AGLContextRecord* surface = nullptr;
  if (surfaceContext != nullptr && (surface = aglhost::LiveContext(surfaceContext)) == nullptr) return;
  if ((target != GL_TEXTURE_2D && target != GL_TEXTURE_RECTANGLE_EXT) ||
      (internalFormat != GL_RGBA && internalFormat != GL_RGB)) {
    aglhost::SetError(AGL_BAD_ENUM);
    return;
  }
  if (surface != nullptr && surface->shareGroup != record->shareGroup) {
    aglhost::SetError(AGL_BAD_MATCH);
    return;
  }
  GLint name = 0;
  {
    // The binding can only be asked of the context that holds it. The block ends the switch before
    // the surface's context is needed. If the switch fails, name stays 0 and the call ends with
    // AGL_BAD_VALUE.
    aglhost::StUseContext use(record);
    if (use.Succeeded()) glGetIntegerv(TextureBinding(target), &name);
  }
  if (name == 0) {
    aglhost::SetError(AGL_BAD_VALUE);
    return;
  }
  // Detaching first keeps the texture to one drawable and prevents a second entry when the same
  // drawable is attached again. For a null surfaceContext this is the whole job.
  DetachSurfaceTexture(record->shareGroup, target, static_cast<GLuint>(name));
  if (surface == nullptr) return;
  surface->surfaceTextures.push_back({target, static_cast<GLuint>(name), internalFormat, 0, 0});
  if (surface->buffer == EGL_NO_SURFACE) return;  // no image yet: the first swap gives one
  aglhost::StUseContext use(surface);
  // Takes the buffer as it stands now, which can be a frame still being drawn; the next swap
  // replaces it.
  if (use.Succeeded()) FillSurfaceTextures(*surface, ReadFrame(surface->width, surface->height));
}

namespace {

// The live context's flag of that option; null (with the error) otherwise.
bool* OptionFlag(AGLContext context, GLenum option) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr) return nullptr;
  if (option == AGL_FS_CAPTURE_SINGLE) return &record->captureSingle;
  if (option == AGL_BUFFER_RECT) return &record->bufferRectOn;
  aglhost::SetError(AGL_BAD_ENUM);
  return nullptr;
}

}  // namespace

GLboolean aglEnable(AGLContext context, GLenum option) {
  bool* flag = OptionFlag(context, option);
  if (flag != nullptr) *flag = true;
  return flag != nullptr ? GL_TRUE : GL_FALSE;
}

GLboolean aglDisable(AGLContext context, GLenum option) {
  bool* flag = OptionFlag(context, option);
  if (flag != nullptr) *flag = false;
  return flag != nullptr ? GL_TRUE : GL_FALSE;
}

GLboolean aglIsEnabled(AGLContext context, GLenum option) {
  bool* flag = OptionFlag(context, option);
  // False means either off or failed; aglGetError tells the two apart.
  return flag != nullptr && *flag ? GL_TRUE : GL_FALSE;
}

GLboolean aglSetInteger(AGLContext context, GLenum parameter, const GLint* value) {
  AGLContextRecord* record = aglhost::LiveContext(context);
  if (record == nullptr) return GL_FALSE;
  // Only width and height are checked. x and y may be negative, and a size of 0 is accepted. An
  // unknown parameter gives AGL_BAD_ENUM even when value is null.
  if (parameter != AGL_BUFFER_RECT || value == nullptr || value[2] < 0 || value[3] < 0) {
    aglhost::SetError(parameter != AGL_BUFFER_RECT ? AGL_BAD_ENUM : AGL_BAD_VALUE);
    return GL_FALSE;
  }
  std::copy(value, value + 4, record->bufferRect);
  return GL_TRUE;
}

GLboolean aglGetInteger(AGLContext context, GLenum, GLint*) {
  if (aglhost::LiveContext(context) != nullptr) aglhost::SetError(AGL_BAD_ENUM);
  return GL_FALSE;
}

GLenum aglGetError() { return std::exchange(TheState().error, AGL_NO_ERROR); }
