/*
 * Notes the names of GL setters in the order they are called, between Start and Stop. The wrappers
 * at the end pass each call through Record and then on to the GL library, whether or not logging
 * is on, so rendering is unaffected. Arguments are not kept. The flag and the list are shared
 * without a lock, so the logged calls should come from one thread.
 */
#include "gl_call_log.h"

#include "OpenGL.h"

namespace gllog {
namespace {

bool sLogging = false;
std::vector<std::string> sCalls;

void Record(const char* name) {
  if (sLogging) sCalls.emplace_back(name);
}

}  // namespace

void Start() {
  // Drops names left by a run that was never stopped, and resets the list after Stop has moved
  // from it.
  sCalls.clear();
  sLogging = true;
}

std::vector<std::string> Stop() {
  sLogging = false;
  // The list is a global, so without the move it would be copied and its names would stay behind.
  return std::move(sCalls);
}

}  // namespace gllog

// Each wrapped entry point: the linker sends every call of NAME to
// __wrap_NAME, and __real_NAME reaches the GL library.
#define QUORVIN_LOGGED_GL(name, parameters, arguments) \
  extern "C" void __real_##name parameters;            \
  extern "C" void __wrap_##name parameters {           \
    gllog::Record(#name);                              \
    __real_##name arguments;                           \
  }

// Parameters and arguments each need their own parentheses, since they contain commas, and must
// agree in order. The macro suits functions that return nothing. A name added here also needs the
// linker's wrap option, or its __real_ symbol stays undefined.
QUORVIN_LOGGED_GL(glEnable, (GLenum cap), (cap))
QUORVIN_LOGGED_GL(glDisable, (GLenum cap), (cap))
QUORVIN_LOGGED_GL(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
QUORVIN_LOGGED_GL(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
QUORVIN_LOGGED_GL(glDepthRange, (GLclampd n, GLclampd f), (n, f))
QUORVIN_LOGGED_GL(glMaterialfv, (GLenum face, GLenum name, const GLfloat* values), (face, name, values))
QUORVIN_LOGGED_GL(glMateriali, (GLenum face, GLenum name, GLint value), (face, name, value))
QUORVIN_LOGGED_GL(glDepthFunc, (GLenum function), (function))
QUORVIN_LOGGED_GL(glDepthMask, (GLboolean flag), (flag))
QUORVIN_LOGGED_GL(glBlendFunc, (GLenum source, GLenum destination), (source, destination))
QUORVIN_LOGGED_GL(glAlphaFunc, (GLenum function, GLclampf reference), (function, reference))
QUORVIN_LOGGED_GL(glPolygonMode, (GLenum face, GLenum mode), (face, mode))
QUORVIN_LOGGED_GL(glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
QUORVIN_LOGGED_GL(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
QUORVIN_LOGGED_GL(glStencilFunc, (GLenum function, GLint reference, GLuint mask), (function, reference, mask))
QUORVIN_LOGGED_GL(glStencilMask, (GLuint mask), (mask))
QUORVIN_LOGGED_GL(glFogf, (GLenum name, GLfloat value), (name, value))
QUORVIN_LOGGED_GL(glFogi, (GLenum name, GLint value), (name, value))
QUORVIN_LOGGED_GL(glFogfv, (GLenum name, const GLfloat* values), (name, values))
QUORVIN_LOGGED_GL(glLightfv, (GLenum light, GLenum name, const GLfloat* values), (light, name, values))
QUORVIN_LOGGED_GL(glTexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value))
QUORVIN_LOGGED_GL(glTexEnvf, (GLenum target, GLenum name, GLfloat value), (target, name, value))
QUORVIN_LOGGED_GL(glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value))
QUORVIN_LOGGED_GL(glActiveTextureARB, (GLenum unit), (unit))
