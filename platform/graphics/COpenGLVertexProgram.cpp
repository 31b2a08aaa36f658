/*
 * Joins named pieces of program text into ARB vertex programs and submits them to OpenGL. The
 * fragment map is shared by the whole class: InitializePLVPManager fills it from files, each read
 * and parsed into sections, or from the built-in texts. A program object copies the sections it
 * appends, so later changes to the map do not reach it. Bind makes and binds the GL program and
 * compiles while no text has been accepted, so fragments are to be appended before the first Bind,
 * and Clear starts over.
 */
#include "COpenGLVertexProgram.h"

#include <cstring>

#include "COpenGLUtilities.h"
#include "CFileUtilities.h"
#include "Folders.h"
#include "OpenGL.h"

// OpenGL requires "!!ARBvp1.0" at the very start of the text, so a fragment's own preamble is
// appended after this one.
const char* const COpenGLVertexProgram::kVertexProgramPreamble =
    "!!ARBvp1.0\n"
    "# Assembled from vertex-program fragments\n";
const char* const COpenGLVertexProgram::kVertexProgramEnd = "END\n";

namespace {

// A section's tag and the marker that ends it.
struct SectionTags {
  const char* tag;
  const char* endMarker;
  // A pointer to member lets one loop reach the same section in a fragment and in a program.
  CString VertexProgramFragment::*section;
};

// Drives parsing, clearing and appending. A new section needs an entry here and a place in the sum
// in Compile.
constexpr SectionTags kSectionTags[] = {
    {"#pellory_preamble", "#pb!", &VertexProgramFragment::preamble},
    {"#pellory_attrib", "#pa!", &VertexProgramFragment::attrib},
    {"#pellory_param", "#pp!", &VertexProgramFragment::param},
    {"#pellory_temp", "#pt!", &VertexProgramFragment::temp},
    {"#pellory_output", "#po!", &VertexProgramFragment::output},
    {"#pellory_core", "#pc!", &VertexProgramFragment::core},
};

const CString kLineFeed("\n");

// The rest of the line after the first name tag; empty without one.
CString ReadName(const CString& text) {
  // The space belongs to the tag, 14 characters in all: in "#pellory_name Foo" the name starts at
  // 14. Blanks after the name stay part of it.
  const CString tag("#pellory_name ");
  const int tagAt = text.Find(tag);
  if (tagAt < 0) return CString("");
  const int start = tagAt + static_cast<int>(tag.GetLength());
  const int lineEnd = text.Find(kLineFeed, start);
  return lineEnd < 0 ? text.Mid(static_cast<unsigned long>(start))
                     : text.Mid(static_cast<unsigned long>(start), lineEnd - start);
}

// The lines after the tag's line up to the end marker; empty when the tag,
// the line feed after it or the marker is missing.
CString ReadSection(const CString& text, const SectionTags& tags) {
  const CString tag(tags.tag);
  const int tagAt = text.Find(tag);
  if (tagAt < 0) return CString("");
  // Anything else on the tag's line is skipped. The line feed before the end marker is kept, so
  // the next section appended starts on a line of its own.
  const int lineEnd = text.Find(kLineFeed, tagAt + static_cast<int>(tag.GetLength()));
  if (lineEnd < 0) return CString("");
  const int start = lineEnd + 1;
  const int end = text.Find(CString(tags.endMarker), start);
  if (end < 0) return CString("");
  return text.Mid(static_cast<unsigned long>(start), end - start);
}

}  // namespace

COpenGLVertexProgram::COpenGLVertexProgram() { Clear(); }

// Deleting the program is an OpenGL call, so a context must be current when a bound program is
// destroyed or cleared.
COpenGLVertexProgram::~COpenGLVertexProgram() {
  if (mProgramID != 0) glDeleteProgramsARB(1, &mProgramID);
}

void COpenGLVertexProgram::Clear() {
  if (mProgramID != 0) glDeleteProgramsARB(1, &mProgramID);
  mProgramID = 0;
  mCompiled = false;
  mProgramText = CString("");
  mSections = VertexProgramFragment{};
  mSections.preamble = CString(kVertexProgramPreamble);
  for (const SectionTags& tags : kSectionTags) {
    if (tags.section != &VertexProgramFragment::preamble) mSections.*tags.section = CString("");
  }
  mErrorString = CString("");
  mErrorPosition = -1;
}

void COpenGLVertexProgram::AppendPLVPFragment(const CString& name) {
  const VertexProgramFragment* fragment = FindFragment(name);
  if (fragment == nullptr) return;
  for (const SectionTags& tags : kSectionTags) {
    const CString& section = fragment->*tags.section;
    if (section.IsNotEmpty()) mSections.*tags.section += section;
  }
}

void COpenGLVertexProgram::Compile() {
  // Declarations come before the core because an ARB program must declare a name before using it.
  mProgramText = mSections.preamble + mSections.attrib + mSections.param + mSections.temp + mSections.output +
                 mSections.core + CString(kVertexProgramEnd);
  // An error left pending by earlier drawing must not count against this text.
  while (glGetError() != GL_NO_ERROR) {
  }
  const char* bytes = mProgramText.GetNarrow(CTextUtilities::GetDefaultTextEncoding());
  glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                     static_cast<GLsizei>(std::strlen(bytes)), bytes);
  // The error flag is the only sign of acceptance read here, so no other OpenGL call may come
  // between the submission and this test.
  mCompiled = glGetError() == GL_NO_ERROR;
  if (mCompiled) {
    mErrorString = CString("");
    mErrorPosition = -1;
  } else {
    RecordCompileError();
  }
}

void COpenGLVertexProgram::RecordCompileError() {
  // Stays -1 if OpenGL writes no position.
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  mErrorPosition = position;
  const auto* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
  mErrorString = CString(message != nullptr ? message : "");
}

void COpenGLVertexProgram::Bind() {
  if (mProgramID == 0) glGenProgramsARB(1, &mProgramID);
  if (mProgramID == 0) return;
  // Must precede Compile, since glProgramStringARB loads the text into the program bound at that
  // moment.
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, mProgramID);
  if (!mCompiled) Compile();
}

void COpenGLVertexProgram::InitializeSwitchFromRenderer() {
  if (mInitialized) return;
  mShoudlUsePLVP = COpenGLUtilities::HaveExtension(CString("GL_ARB_vertex_program"));
  mInitialized = true;
}

void COpenGLVertexProgram::SetShoudlUsePLVP(bool use) {
  // Runs first so that the renderer's answer, taken once, cannot overwrite the caller's choice
  // later.
  InitializeSwitchFromRenderer();
  mShoudlUsePLVP = use;
}

// The pointer leads into the map and dangles once InitializePLVPManager clears it, so use it at
// once.
const VertexProgramFragment* COpenGLVertexProgram::FindFragment(const CString& name) {
  if (name.IsEmpty()) return nullptr;
  const auto found = mVertexProgramFragmentMap.find(name);
  return found == mVertexProgramFragmentMap.end() ? nullptr : &found->second;
}

void COpenGLVertexProgram::LoadPLVPFromCString(const CString& text) {
  if (text.IsEmpty()) return;
  const CString name = ReadName(text);
  VertexProgramFragment fragment;
  bool anySection = false;
  for (const SectionTags& tags : kSectionTags) {
    fragment.*tags.section = ReadSection(text, tags);
    anySection = anySection || (fragment.*tags.section).IsNotEmpty();
  }
  // A fragment without a name could not be found again, and one without text would add nothing.
  if (name.IsEmpty() || !anySection) return;
  mVertexProgramFragmentMap.insert_or_assign(name, std::move(fragment));
}

void COpenGLVertexProgram::ReadPLVPFile(CFile& file) {
  if (!file.FileExists()) return;
  CString text = CFileUtilities::ReadText(file, 0);
  // Lines are split at line feeds alone. A CR LF pair becomes two line feeds, which adds just a
  // blank line.
  text.ReplaceAll(CString("\r"), kLineFeed);
  LoadPLVPFromCString(text);
}

void COpenGLVertexProgram::InitializePLVPManager() {
  static const char* const kFragmentFileNames[] = {
      "VertexPosition.plvp",         "VertexPosition4InvW.plvp", "VertexPrimaryColorARGB.plvp",
      "VertexSecondaryColorARGB.plvp", "VertexTexture1.plvp",      "VertexTexture2.plvp",
      "VertexTexture3.plvp",
  };
  mVertexProgramFragmentMap.clear();
  CFile library = CFileUtilities::FindFolder(kUserDomain, kApplicationSupportFolderType, false, CString("Pellory"));
  if (library.DirectoryExists()) {
    CFile folder = library.GetChild(CString("PLVP"));
    if (folder.DirectoryExists()) {
      for (const char* fileName : kFragmentFileNames) {
        CFile file = folder.GetChild(CString(fileName));
        ReadPLVPFile(file);
      }
    }
  }
  // The built-in texts replace the files as a whole: a single fragment loaded from a file is
  // enough to leave them out.
  if (mVertexProgramFragmentMap.empty()) LoadBuiltInPLVPs();
  if (mVertexProgramFragmentMap.empty()) {
    // Settles the one-time renderer check first, so that it cannot turn the switch on again after
    // this.
    InitializeSwitchFromRenderer();
    mShoudlUsePLVP = false;
  }
}
