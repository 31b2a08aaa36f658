// What the renderer of a display can do.
#include <algorithm>
#include <cstring>

#include "CDisplayManager.h"
#include "COpenGLUtilities.h"
#include "CSystemUtilities.h"

namespace {

// ATI's anti-aliasing parameter of a context.
constexpr GLenum kATIAntialiasingParameter = 510;

// glGetString gives null when no context is current or the query fails, so a caller has to check
// the result or hand it to code that accepts null, as ParseGLVersion does.
const char* GLText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

// A piece of renderer text and the card code it stands for; tables of these are searched from the
// top and the first match wins.
struct CardRule {
  const char* contains;
  std::uint32_t code;
};

const CardRule kGeForceRules[] = {
    {"geforce2", kGraphicsCardGeForce2},
    {"geforce3", kGraphicsCardGeForce3},
};

// The last entry catches the renderer text without a model number. A Radeon matching no entry at
// all becomes kGraphicsCardRadeon in RadeonCardType.
const CardRule kRadeonRules[] = {
    {"7000", kGraphicsCardRadeon7000},       {"8500", kGraphicsCardRadeon8500},
    {"9000", kGraphicsCardRadeon9000},       {"9200", kGraphicsCardRadeon9200},
    {"9600", kGraphicsCardRadeon9600},       {"9700", kGraphicsCardRadeon9700},
    {"9800", kGraphicsCardRadeon9800},       {"X800 XT", kGraphicsCardRadeonX800XT},
    {"2600", kGraphicsCardRadeon2600},       {"ATI Radeon OpenGL Engine", kGraphicsCardRadeonGeneric},
};

constexpr std::uint32_t kRadeon9600MobileDeviceID = 0x4E50;

// The false argument asks for a comparison without regard to case. That matters because
// GetGraphicsCardType passes lower-case text while parts such as "X800 XT" hold capitals and could
// otherwise not match.
bool Has(const CString& text, const char* part) { return text.Contains(CString(part), false); }

// Goes from specific to general: "nvidia geforce4 mx opengl engine" passes the table, matches
// "geforce4", then "mx", and gives kGraphicsCardGeForce4MX. A model not known here still gives
// kGraphicsCardNVIDIA, so the vendor byte stays 1.
std::uint32_t NVIDIACardType(const CString& name) {
  for (const CardRule& rule : kGeForceRules) {
    if (Has(name, rule.contains)) return rule.code;
  }
  if (Has(name, "geforce4")) return Has(name, "mx") ? kGraphicsCardGeForce4MX : kGraphicsCardGeForce4;
  if (Has(name, "geforce fx")) return Has(name, "5200 ultra") ? kGraphicsCardGeForceFX5200Ultra : kGraphicsCardGeForceFX;
  if (Has(name, "NVIDIA NV34MAP OpenGL Engine")) return kGraphicsCardGeForceFX;
  return kGraphicsCardNVIDIA;
}

// Asks the screen display's device, whichever display the renderer text came from.
bool ScreenCardIsRadeon9600Mobile() {
  DeviceInfo info;
  CDisplayManager::GetDeviceinfo(CDisplayManager::GetScreenDevice(), info);
  return info.deviceID == kRadeon9600MobileDeviceID;
}

std::uint32_t RadeonCardType(const CString& name) {
  for (const CardRule& rule : kRadeonRules) {
    if (!Has(name, rule.contains)) continue;
    // The renderer text does not separate the mobile 9600 from the desktop one, so the device ID
    // decides. The device is queried for this one code and for no other.
    if (rule.code == kGraphicsCardRadeon9600 && ScreenCardIsRadeon9600Mobile()) return kGraphicsCardRadeon9600Mobile;
    return rule.code;
  }
  return kGraphicsCardRadeon;
}

bool IsAnyOf(std::uint32_t card, std::initializer_list<std::uint32_t> cards) {
  return std::find(cards.begin(), cards.end(), card) != cards.end();
}

bool IsGeForceFX(std::uint32_t card) {
  return IsAnyOf(card, {kGraphicsCardGeForceFX, kGraphicsCardGeForceFX5200Ultra});
}

}  // namespace

// Each digit fills the next lower nibble: "1.5.3 X" gives 0x100, then 0x50, then 3, so 0x153, and
// the space ends the scan. Missing digits leave zeros ("2.0" is 0x200), and null or text that
// starts with no digit gives 0.
std::uint32_t COpenGLUtilities::ParseGLVersion(const char* version) {
  std::uint32_t value = 0;
  int shift = 8;
  for (const char* character = version; character != nullptr && *character != '\0'; ++character) {
    if (*character == '.') continue;
    if (*character < '0' || *character > '9') break;
    // From the fourth digit on the shift is negative, which C++ leaves undefined, so those digits
    // are passed over.
    if (shift >= 0) value += static_cast<std::uint32_t>(*character - '0') << shift;
    shift -= 4;
  }
  return value;
}

std::uint32_t COpenGLUtilities::GetGLVersion() {
  // AGL is tested first, so without it no scratch context is asked for and there is nothing to
  // restore.
  if (!IsAGLAvailable() || !UseScratchContext(CDisplayManager::GetScreenDevice())) return 0;
  std::uint32_t version = ParseGLVersion(GLText(GL_VERSION));
  // With no readable version string the AGL version stands in, as two nibbles with the lowest left
  // 0: major 1 and minor 2 give 0x120.
  if (version == 0) {
    GLint major = 0, minor = 0;
    aglGetVersion(&major, &minor);
    version = (static_cast<std::uint32_t>(major) & 0xF) * 0x100 + (static_cast<std::uint32_t>(minor) & 0xF) * 0x10;
  }
  RestoreAfterScratchQuery();
  return version;
}

CString COpenGLUtilities::GetGraphicsCardRenderer(CDisplayRef display) {
  if (!UseScratchContext(display)) return CString();
  const char* renderer = GLText(GL_RENDERER);
  // Copied while the context is still current, because the characters belong to OpenGL and not to
  // the caller.
  CString name = renderer != nullptr ? CString(renderer) : CString();
  RestoreAfterScratchQuery();
  return name;
}

// The vendor is decided before the model. Empty text, as from an unreadable renderer, matches
// neither vendor and gives kGraphicsCardOther.
std::uint32_t COpenGLUtilities::GetGraphicsCardType(const CString& renderer) {
  const CString name = renderer.GetLower();
  if (Has(name, "nvidia")) return NVIDIACardType(name);
  if (Has(name, "radeon")) return RadeonCardType(name);
  return kGraphicsCardOther;
}

std::uint32_t COpenGLUtilities::GetGraphicsCardType(CDisplayRef display) {
  return GetGraphicsCardType(GetGraphicsCardRenderer(display));
}

// Compares the vendor byte alone, so it is also true for a maker that is neither NVIDIA nor ATI
// and for a renderer that could not be read, since kGraphicsCardOther is 0x002.
bool COpenGLUtilities::IsATICard(CDisplayRef display) { return (GetGraphicsCardType(display) & 0xFF) == 2; }

bool COpenGLUtilities::HasDriverBug(GLDriverBugs bug) {
  return HasDriverBug(bug, GetGraphicsCardType(CDisplayManager::GetScreenDevice()),
                      CSystemUtilities::GetSystemVersion());
}

// A pure table of card and system version, without OpenGL calls. The version bounds are inclusive:
// case 3 ends at 0x102F, directly below the 0x1030 where cases 2, 5 and 6 set their lower bound. A
// GeForce FX on 0x1035 fails case 0 but meets cases 6 and 7.
bool COpenGLUtilities::HasDriverBug(GLDriverBugs bug, std::uint32_t card, unsigned long system) {
  switch (bug) {
    case 0:
      return (IsAnyOf(card, {kGraphicsCardGeForce3, kGraphicsCardGeForce4}) || IsGeForceFX(card)) && system <= 0x1033;
    case 1: return IsAnyOf(card, {kGraphicsCardGeForce4, kGraphicsCardGeForce3}) && system <= 0x1033;
    case 2: return card == kGraphicsCardGeForce4 && system >= 0x1030 && system <= 0x1033;
    case 3:
      return system <= 0x102F && IsAnyOf(card, {kGraphicsCardGeForce4, kGraphicsCardGeForce3, kGraphicsCardGeForce4MX,
                                                kGraphicsCardGeForce2});
    // The mobile 9600 has a code of its own and is not covered here.
    case 4: return card == kGraphicsCardRadeon9600;
    case 5: return card == kGraphicsCardGeForceFX5200Ultra && system >= 0x1030 && system <= 0x1034;
    case 6: return (card == kGraphicsCardGeForce4 && system >= 0x1030) || (IsGeForceFX(card) && system <= 0x1035);
    case 7: return card == kGraphicsCardGeForce4 || (IsGeForceFX(card) && system <= 0x1035);
    default: return false;
  }
}

bool COpenGLUtilities::HaveExtension(const CString& name) {
  // A current context answers for itself, and the scratch record is left alone.
  // GetGLMaxTextureUnits relies on this: its nested call finds the scratch context current and so
  // does not restore too early.
  if (COpenGLContext* current = GetCurrentContext()) return current->HaveExtension(name);
  COpenGLContext* scratch = GetScratchContext(CDisplayManager::GetScreenDevice());
  const bool present = scratch != nullptr && scratch->HaveExtension(name);
  RestoreAfterScratchQuery();
  return present;
}

std::uint32_t COpenGLUtilities::GetGLMaxTextureUnits() {
  const bool useScratch = GetCurrentContext() == nullptr;
  if (useScratch && !UseScratchContext(CDisplayManager::GetScreenDevice())) return 0;
  std::uint32_t units = 0;
  // The limit is asked for only with the extension present, as GL_MAX_TEXTURE_UNITS_ARB belongs to
  // it; otherwise the result stays 0.
  if ((glGetString(GL_EXTENSIONS) != nullptr || useScratch) && HaveExtension(CString("GL_ARB_multitexture"))) {
    GLint count = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &count);
    units = glGetError() == GL_NO_ERROR ? static_cast<std::uint32_t>(count) : 0;
  }
  if (useScratch) RestoreAfterScratchQuery();
  return units;
}

bool COpenGLUtilities::CanDoFSAA(const CDisplayRef& display, FSAAMode mode) {
  if (!UseScratchContext(display)) return false;
  const unsigned long system = CSystemUtilities::GetSystemVersion();
  bool possible = false;
  // Multisampling is tried before the ATI parameter, so kFSAAModeAny settles for it when both
  // exist. 0x11F is the highest value that begins with 1.1, so the version test passes from 1.2
  // (0x120) on.
  if ((mode == kFSAAModeAny || mode == kFSAAModeMultisample) && system >= 0x1010) {
    const char* extensions = GLText(GL_EXTENSIONS);
    possible = (extensions != nullptr && std::strstr(extensions, "GL_ARB_multisample") != nullptr) ||
               GetGLVersion() > 0x11F;
  }
  if (!possible && (mode == kFSAAModeAny || mode == kFSAAModeATI)) {
    const char* renderer = GLText(GL_RENDERER);
    const CString name = CString(renderer != nullptr ? renderer : "").GetLower();
    // Find gives a position, so 0, a match at the very start, counts as found. The second text
    // covers a renderer whose name lacks the word "radeon".
    if (name.Find(CString("radeon")) >= 0 || name.Find(CString("ati r-200 opengl engine")) >= 0) {
      // Possible when the driver offers the parameter: it answers the query.
      COpenGLContext* scratch = GetScratchContext(display);
      // Receives the parameter's setting, which is ignored; what counts is whether the query
      // succeeds.
      GLint value = 0;
      possible = scratch != nullptr && scratch->GetAGLContext() != nullptr &&
                 aglGetInteger(scratch->GetAGLContext(), kATIAntialiasingParameter, &value) == GL_TRUE;
    }
  }
  RestoreAfterScratchQuery();
  return possible;
}

// Call it before drawing a frame, because the colour and depth buffers are cleared. True means
// that the request was passed on, not that the driver accepted it.
bool COpenGLUtilities::EnableRadeonFSAA(std::uint32_t samples) {
  COpenGLContext* current = GetCurrentContext();
  if (CSystemUtilities::GetSystemVersion() < 0x1020 || current == nullptr) return false;
  const GLint value = static_cast<GLint>(samples);
  aglSetInteger(current->GetAGLContext(), kATIAntialiasingParameter, &value);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

void* COpenGLUtilities::GetExtensionProc(const CString& name) {
  return CSystemUtilities::GetFrameworkFunction(CString("OpenGL.framework"), name);
}

namespace {

// The entry point of that name, looked up while the slot is still empty.
template <typename Function>
Function EntryPoint(Function& slot, const char* name) {
  // The slot is a reference to the class's static pointer, so a successful lookup is kept for
  // later calls. A failed one leaves null and is repeated at the next call.
  if (slot == nullptr) slot = reinterpret_cast<Function>(COpenGLUtilities::GetExtensionProc(CString(name)));
  return slot;
}

}  // namespace

void COpenGLUtilities::glBindBufferARB(GLenum target, GLuint buffer) {
  if (auto function = EntryPoint(mach_glBindBufferARB, "glBindBufferARB")) function(target, buffer);
}

// Without the entry point the names are not written, so a caller that set them to 0 beforehand can
// tell; COpenGLPooledBuffer::Bind depends on that.
void COpenGLUtilities::glGenBuffersARB(GLsizei count, GLuint* buffers) {
  if (auto function = EntryPoint(mach_glGenBuffersARB, "glGenBuffersARB")) function(count, buffers);
}

void COpenGLUtilities::glBufferDataARB(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) {
  if (auto function = EntryPoint(mach_glBufferDataARB, "glBufferDataARB")) function(target, size, data, usage);
}

void* COpenGLUtilities::glMapBufferARB(GLenum target, GLenum access) {
  auto function = EntryPoint(mach_glMapBufferARB, "glMapBufferARB");
  return function != nullptr ? function(target, access) : nullptr;
}

GLboolean COpenGLUtilities::glUnmapBufferARB(GLenum target) {
  auto function = EntryPoint(mach_glUnmapBufferARB, "glUnmapBufferARB");
  return function != nullptr ? function(target) : GL_FALSE;
}

// The leading :: picks the system's function. Without it the name would find this member and call
// itself without end. Unlike the buffer calls, this one is linked directly and has no lookup that
// could fail.
void COpenGLUtilities::glCompressedTexImage2DARB(GLenum target, GLint level, GLenum format, GLsizei width,
                                                 GLsizei height, GLint border, GLsizei size, const void* data) {
  ::glCompressedTexImage2DARB(target, level, format, width, height, border, size, data);
}

void COpenGLUtilities::glCompressedTexSubImage2DARB(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                                    GLsizei height, GLenum format, GLsizei size, const void* data) {
  ::glCompressedTexSubImage2DARB(target, level, x, y, width, height, format, size, data);
}

bool COpenGLUtilities::SetAllowRectangleTextures(bool allow) {
  const bool previous = mAllowRectangleTextures;
  mAllowRectangleTextures = allow;
  return previous;
}

void COpenGLUtilities::CheckForError() {
  if (!IsAGLAvailable() || GetCurrentContext() == nullptr) return;
  // Reading an error also clears it. The OpenGL error is read just when AGL reports none, and one
  // call takes off one recorded error.
  if (aglGetError() == AGL_NO_ERROR) glGetError();
}

namespace {

// The display modules ask OpenGL whether a display can anti-alias.
const bool kFSAAQueryInstalled = (CDMModule::SetFSAAQuery(&COpenGLUtilities::CanDoFSAA), true);

}  // namespace
