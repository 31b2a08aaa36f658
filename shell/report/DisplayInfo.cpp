/*
 * Turns what the Display Manager, AGL and OpenGL answer about one screen device into report text.
 * GetInfoForDevice joins three blocks: the basic facts, the renderer list and the strings of a
 * live context. The constant tables drive the output, since they give the attribute numbers to ask
 * for, the way to print each value and the names of mode bits, and their order is the order of the
 * lines. The context block needs a current OpenGL context, which WithDeviceContext makes for the
 * length of one query before it restores the context that was current.
 */
#include "DisplayInfo.h"

#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>

#include "AGL.h"
#include "AGLRenderer.h"
#include "COpenGLContext.h"
#include "COpenGLUtilities.h"
#include "CSystemUtilities.h"
#include "OpenGL.h"

namespace {

using NamedBit = std::pair<std::uint32_t, const char*>;

// NamedBits walks the table from top to bottom, so the rows must stay in increasing bit order. A
// set bit without a row, such as 0x1000000, adds no line.
constexpr std::array<NamedBit, 26> kColorModeBits = {{
    {0x1, "AGL_RGB8_BIT"},           {0x2, "AGL_RGB8_A8_BIT"},        {0x4, "AGL_BGR233_BIT"},
    {0x8, "AGL_BGR233_A8_BIT"},      {0x10, "AGL_RGB332_BIT"},        {0x20, "AGL_RGB332_A8_BIT"},
    {0x40, "AGL_RGB444_BIT"},        {0x80, "AGL_ARGB4444_BIT"},      {0x100, "AGL_RGB444_A8_BIT"},
    {0x200, "AGL_RGB555_BIT"},       {0x400, "AGL_ARGB1555_BIT"},     {0x800, "AGL_RGB555_A8_BIT"},
    {0x1000, "AGL_RGB565_BIT"},      {0x2000, "AGL_RGB565_A8_BIT"},   {0x4000, "AGL_RGB888_BIT"},
    {0x8000, "AGL_ARGB8888_BIT"},    {0x10000, "AGL_RGB888_A8_BIT"},  {0x20000, "AGL_RGB101010_BIT"},
    {0x40000, "AGL_ARGB2101010_BIT"}, {0x80000, "AGL_RGB101010_A8_BIT"}, {0x100000, "AGL_RGB121212_BIT"},
    {0x200000, "AGL_ARGB12121212_BIT"}, {0x400000, "AGL_RGB161616_BIT"}, {0x800000, "AGL_ARGB16161616_BIT"},
    {0x20000000, "AGL_INDEX8_BIT"},  {0x40000000, "AGL_INDEX16_BIT"},
}};

constexpr std::array<NamedBit, 17> kBitModeBits = {{
    {0x1, "AGL_0_BIT"},     {0x2, "AGL_1_BIT"},     {0x4, "AGL_2_BIT"},      {0x8, "AGL_3_BIT"},
    {0x10, "AGL_4_BIT"},    {0x20, "AGL_5_BIT"},    {0x40, "AGL_6_BIT"},     {0x80, "AGL_8_BIT"},
    {0x100, "AGL_10_BIT"},  {0x200, "AGL_12_BIT"},  {0x400, "AGL_16_BIT"},   {0x800, "AGL_24_BIT"},
    {0x1000, "AGL_32_BIT"}, {0x2000, "AGL_48_BIT"}, {0x4000, "AGL_64_BIT"},  {0x8000, "AGL_96_BIT"},
    {0x10000, "AGL_128_BIT"},
}};

constexpr std::array<NamedBit, 4> kBufferModeBits = {{
    {0x1, "AGL_MONOSCOPIC_BIT"}, {0x2, "AGL_STEREOSCOPIC_BIT"}, {0x4, "AGL_SINGLEBUFFER_BIT"},
    {0x8, "AGL_DOUBLEBUFFER_BIT"},
}};

constexpr GLint kDepthModes = 105;
// The same bits as AGL_16_BIT and AGL_32_BIT in kBitModeBits. A renderer that offers just
// AGL_24_BIT (0x800) does not make a display valid.
constexpr GLint kDepth16Bit = 0x400;
constexpr GLint kDepth32Bit = 0x1000;
constexpr unsigned long kFirstVertexProgramSystem = 0x1020;

enum class Shown { kHex, kBoolean, kDecimal };
enum class BitNames { kNone, kBuffer, kColor, kDepth };

// One line of a renderer's block: the number to ask for, the label, the way to print the answer,
// and the table that names its bits, if it has one.
struct RendererAttribute {
  GLint attribute;
  const char* name;
  Shown shown;
  BitNames bits;
};

// The accumulation modes share the color names, and the stencil modes share the bit-count names of
// the depth modes.
constexpr std::array<RendererAttribute, 20> kRendererAttributes = {{
    {70, "AGL_RENDERER_ID", Shown::kHex, BitNames::kNone},
    {53, "AGL_OFFSCREEN", Shown::kBoolean, BitNames::kNone},
    {54, "AGL_FULLSCREEN", Shown::kBoolean, BitNames::kNone},
    {80, "AGL_WINDOW", Shown::kBoolean, BitNames::kNone},
    {73, "AGL_ACCELERATED", Shown::kBoolean, BitNames::kNone},
    {75, "AGL_ROBUST", Shown::kBoolean, BitNames::kNone},
    {76, "AGL_BACKING_STORE", Shown::kBoolean, BitNames::kNone},
    {78, "AGL_MP_SAFE", Shown::kBoolean, BitNames::kNone},
    {83, "AGL_COMPLIANT", Shown::kBoolean, BitNames::kNone},
    {81, "AGL_MULTISCREEN", Shown::kBoolean, BitNames::kNone},
    {100, "AGL_BUFFER_MODES", Shown::kHex, BitNames::kBuffer},
    {101, "AGL_MIN_LEVEL", Shown::kDecimal, BitNames::kNone},
    {102, "AGL_MAX_LEVEL", Shown::kDecimal, BitNames::kNone},
    {103, "AGL_COLOR_MODES", Shown::kHex, BitNames::kColor},
    {104, "AGL_ACCUM_MODES", Shown::kHex, BitNames::kColor},
    {105, "AGL_DEPTH_MODES", Shown::kHex, BitNames::kDepth},
    {106, "AGL_STENCIL_MODES", Shown::kHex, BitNames::kDepth},
    {107, "AGL_MAX_AUX_BUFFERS", Shown::kDecimal, BitNames::kNone},
    {120, "AGL_VIDEO_MEMORY", Shown::kDecimal, BitNames::kNone},
    {121, "AGL_TEXTURE_MEMORY", Shown::kDecimal, BitNames::kNone},
}};

struct ProgramLimit {
  GLenum parameter;
  const char* name;
};

constexpr std::array<ProgramLimit, 12> kProgramLimits = {{
    {GL_MAX_PROGRAM_INSTRUCTIONS_ARB, "GL_MAX_PROGRAM_INSTRUCTIONS_ARB"},
    {GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, "GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB"},
    {GL_MAX_PROGRAM_TEMPORARIES_ARB, "GL_MAX_PROGRAM_TEMPORARIES_ARB"},
    {GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB, "GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB"},
    {GL_MAX_PROGRAM_PARAMETERS_ARB, "GL_MAX_PROGRAM_PARAMETERS_ARB"},
    {GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB, "GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB"},
    {GL_MAX_PROGRAM_ATTRIBS_ARB, "GL_MAX_PROGRAM_ATTRIBS_ARB"},
    {GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB, "GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB"},
    {GL_MAX_PROGRAM_ADDRESS_REGISTERS_ARB, "GL_MAX_PROGRAM_ADDRESS_REGISTERS_ARB"},
    {GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, "GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB"},
    {GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, "GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB"},
    {GL_MAX_PROGRAM_ENV_PARAMETERS_ARB, "GL_MAX_PROGRAM_ENV_PARAMETERS_ARB"},
}};

// A query the renderer or driver does not answer shows this, never the
// value of the query before.
constexpr const char* kNotReported = "(not reported)";

CString Text(const std::string& text) { return CString(text.c_str(), -1, kCFStringEncodingUTF8); }

// The format must take exactly one long, as "%ld" and "0x%lX" do; an int format would read the
// argument wrongly.
std::string Printf(const char* format, long value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A name as long as the width or longer is kept whole and gets no space after it, so a new table
// row may need a wider column.
std::string Padded(const char* name, std::size_t width) {
  std::string text = name;
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

CString NamedBits(long modes, const NamedBit* bits, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // A GLint with its top bit set arrives sign-extended in a 64-bit long; the cast drops the
    // extension before the test.
    if ((static_cast<std::uint32_t>(modes) & bits[i].first) != 0) text += std::string(28, ' ') + bits[i].second + "\n";
  }
  return Text(text);
}

CString BitsOf(BitNames names, long modes) {
  switch (names) {
    case BitNames::kBuffer: return NamedBits(modes, kBufferModeBits.data(), kBufferModeBits.size());
    case BitNames::kColor: return ColorModes(modes);
    case BitNames::kDepth: return BitModes(modes);
    case BitNames::kNone: break;
  }
  return CString("");
}

std::string ValueText(Shown shown, GLint value) {
  switch (shown) {
    // Going through 32 unsigned bits first makes -1 print as 0xFFFFFFFF, not as sixteen F digits
    // where long has 64 bits.
    case Shown::kHex: return Printf("0x%lX", static_cast<long>(static_cast<std::uint32_t>(value)));
    case Shown::kBoolean: return value != 0 ? "GL_TRUE" : "GL_FALSE";
    case Shown::kDecimal: return Printf("%ld", value);
  }
  // Reached only if `shown` holds a value outside the enumeration.
  return kNotReported;
}

CString RendererBlock(AGLRendererInfo renderer, int number) {
  CString block = Text("Renderer #" + std::to_string(number) + ":\n\n");
  for (const RendererAttribute& entry : kRendererAttributes) {
    GLint value = 0;
    // aglDescribeRenderer returns false when it has no answer. Keeping that apart from the value
    // lets a true 0 print as 0 or GL_FALSE, while a missing answer prints as "(not reported)".
    const bool answered = aglDescribeRenderer(renderer, entry.attribute, &value) != 0;
    block += Text("    " + Padded(entry.name, 24) + (answered ? ValueText(entry.shown, value) : kNotReported) + "\n");
    if (answered) block += BitsOf(entry.bits, value);
  }
  block += CString("\n");
  return block;
}

std::string GLText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  // glGetString returns null on an error, and a std::string must not be built from null.
  return text != nullptr ? text : kNotReported;
}

std::string LimitLine(const char* name, GLint value, bool answered) {
  // The longest label, GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, has 43 characters, so a width
  // of 44 still leaves one space before the number.
  return "    " + Padded(name, 44) + (answered ? std::to_string(value) : std::string(kNotReported)) + "\n";
}

// Needs a current context, for the strings as well as for the limits.
std::string ContextStrings() {
  std::string text = "GL_VENDOR:\n" + GLText(GL_VENDOR) + "\n\nGL_RENDERER:\n" + GLText(GL_RENDERER) +
                     "\n\nGL_VERSION:\n" + GLText(GL_VERSION) + "\n\nGL_EXTENSIONS:\n" + GLText(GL_EXTENSIONS) + "\n\n";
  // An earlier system still gets the four strings; the vertex program queries are not made there
  // at all.
  if (CSystemUtilities::GetSystemVersion() < kFirstVertexProgramSystem) return text + "No vertex program support.\n\n";
  text += "Vertex programs supported.\n\n";
  // OpenGL keeps errors until they are read. Those left by earlier calls are drained here, or the
  // first limit would be marked as not reported for a fault that was not its own.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint value = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS_ARB, &value);
  // glGetError also clears the error it returns, so each limit's answer is judged by its own
  // query.
  text += LimitLine("GL_MAX_VERTEX_ATTRIBS_ARB", value, glGetError() == GL_NO_ERROR);
  for (const ProgramLimit& limit : kProgramLimits) {
    value = 0;
    glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, limit.parameter, &value);
    text += LimitLine(limit.name, value, glGetError() == GL_NO_ERROR);
  }
  return text + "\n";
}

}  // namespace

CString ColorModes(long modes) { return NamedBits(modes, kColorModeBits.data(), kColorModeBits.size()); }

// BitModes(0x1400) gives two lines, AGL_16_BIT and then AGL_32_BIT.
CString BitModes(long modes) { return NamedBits(modes, kBitModeBits.data(), kBitModeBits.size()); }

int CountDisplays() {
  int count = 0;
  for (GDHandle device = DMGetFirstScreenDevice(true); device != nullptr; device = DMGetNextScreenDevice(device, true)) {
    ++count;
  }
  return count;
}

CString BasicInfoForDevice(GDHandle device) {
  DisplayIDType displayID = 0;
  // The last argument, false, keeps the Display Manager from answering with the main display's ID
  // when the device has none.
  DMGetDisplayIDByGDevice(device, &displayID, false);
  // The identifier is made up from the display ID: the letters "dmid", the ID with its high byte
  // first, then eight zero bytes. ID 0x01020304 prints as 646d6964010203040000000000000000.
  const std::uint8_t guid[16] = {'d', 'm', 'i', 'd', static_cast<std::uint8_t>(displayID >> 24),
                                 static_cast<std::uint8_t>(displayID >> 16), static_cast<std::uint8_t>(displayID >> 8),
                                 static_cast<std::uint8_t>(displayID)};
  std::string text = "Display GUID:        ";
  for (std::uint8_t byte : guid) text += Printf("%.2lx", byte);
  // A QuickDraw Rect runs top, left, bottom, right, and the first two lines keep that order, while
  // the last gives width before height. A 1024 by 768 main screen shows [0, 0], [768, 1024] and
  // [1024, 768].
  const Rect bounds = (*device)->gdRect;
  char lines[256];
  std::snprintf(lines, sizeof lines,
                "\nBounds:     t/l:    [%d, %d]\n            b/r:    [%d, %d]\n            w/h:    [%d, %d]\n",
                bounds.top, bounds.left, bounds.bottom, bounds.right, bounds.right - bounds.left,
                bounds.bottom - bounds.top);
  text += lines;
  bool valid = false;
  AGLRendererInfo first = aglQueryRendererInfo(&device, 1);
  // One fitting renderer is enough, so the loop ends at the first.
  for (AGLRendererInfo renderer = first; renderer != nullptr && !valid; renderer = aglNextRendererInfo(renderer)) {
    GLint accelerated = 0;
    GLint depthModes = 0;
    // The same renderer must be accelerated and have the depth buffer. The chain stops at the
    // first unanswered query, so a value that was not filled in is never judged.
    valid = aglDescribeRenderer(renderer, AGL_ACCELERATED, &accelerated) && accelerated == 1 &&
            aglDescribeRenderer(renderer, kDepthModes, &depthModes) &&
            (depthModes & (kDepth16Bit | kDepth32Bit)) != 0;
  }
  if (first != nullptr) aglDestroyRendererInfo(first);
  text += std::string("Valid:              ") + (valid ? "Yes" : "No") + "\n";
  text += std::string("Main:               ") + (device == GetMainDevice() ? "Yes" : "No") + "\n\n";
  return Text(text);
}

CString RendererInfoForDevice(GDHandle device) {
  CString text("Renderers:\n\n");
  AGLRendererInfo first = aglQueryRendererInfo(&device, 1);
  // The heading stays in the text, so the report shows that the renderers were asked for and why
  // none follow.
  if (first == nullptr) return text + CString("Could not query renderer info.\n\n");
  int number = 1;
  for (AGLRendererInfo renderer = first; renderer != nullptr; renderer = aglNextRendererInfo(renderer)) {
    text += RendererBlock(renderer, number++);
  }
  // The whole list is released through its first entry, which is why the loop walks with a
  // separate variable. No renderer may be used after this.
  aglDestroyRendererInfo(first);
  return text;
}

namespace {

// Runs `query` with an accelerated context of the device current, and
// makes the context current before it current again. False, with the
// reason in `text`, when no context could be made current.
template <typename Query>
bool WithDeviceContext(GDHandle device, std::string& text, Query query) {
  const GLint attributes[] = {AGL_RGBA, AGL_ACCELERATED, AGL_NONE};
  AGLPixelFormat format = aglChoosePixelFormat(&device, 1, attributes);
  if (format == nullptr) {
    text += "Could not get pixel format for device; trying again with no device.\n";
    // With no device named, AGL may choose a format for a different display, so the strings can
    // come from another renderer. The line about the second try stays in `text` even when the
    // query then succeeds.
    format = aglChoosePixelFormat(nullptr, 0, attributes);
  }
  if (format == nullptr) {
    text += "Could not get pixel format.\n\n";
    return false;
  }
  AGLContext context = aglCreateContext(format, nullptr);
  // The context no longer needs the format once it has been created. Freeing it before the null
  // test covers both outcomes.
  aglDestroyPixelFormat(format);
  if (context == nullptr) {
    text += "Could not create context.\n\n";
    return false;
  }
  // Read before SetCurrentContext replaces it, since it is what must come back at the end.
  COpenGLContext* previous = COpenGLUtilities::GetCurrentContext();
  auto* wrapper = new COpenGLContext(CDisplayRef(device));
  wrapper->SetAGLContext(context);
  const bool current = COpenGLUtilities::SetCurrentContext(wrapper);
  if (current) {
    // The query must copy what it needs: the context is gone when this function returns.
    query();
  } else {
    text += "Could not set context.\n\n";
  }
  // The block's own context goes; the one current before comes back.
  COpenGLUtilities::SetCurrentContext(previous);
  COpenGLUtilities::DestroyContext(wrapper);  // deletes the wrapper and its context
  return current;
}

}  // namespace

CString OpenGLInfoForDevice(GDHandle device) {
  std::string text = "OpenGL:\n\n";
  // The result can be ignored, because on failure the reason is already in `text` and belongs in
  // the report.
  WithDeviceContext(device, text, [&text] { text += ContextStrings(); });
  return Text(text);
}

CString OpenGLRendererName(GDHandle device) {
  // Collects the reasons for a failure and is then dropped; the caller sees just an empty name.
  std::string failure;
  std::string name;
  WithDeviceContext(device, failure, [&name] { name = GLText(GL_RENDERER); });
  return Text(name);
}

CString GetInfoForDevice(GDHandle device) {
  return BasicInfoForDevice(device) + RendererInfoForDevice(device) + OpenGLInfoForDevice(device);
}
