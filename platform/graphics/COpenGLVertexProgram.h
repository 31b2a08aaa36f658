// ARB vertex programs assembled from named text fragments. A fragment gives
// up to six sections of program text (preamble, attributes, parameters,
// temporaries, outputs, core); appending fragments by name puts each section
// after the same section of the fragments appended before. Fragments come
// from the seven built-in texts or from ".plvp" files in the folder
// "Pellory/PLVP" of the user's Application Support folder.
//
// Fragment text: a name line "#pellory_name <name>" and the sections, each
// begun by its tag ("#pellory_preamble", "#pellory_attrib", "#pellory_param",
// "#pellory_temp", "#pellory_output", "#pellory_core") and ended by its
// marker ("#pb!", "#pa!", "#pp!", "#pt!", "#po!", "#pc!"); a section's text
// is the lines after the tag's line up to the marker. Tags and markers are
// found without regard to case. Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "CFile.h"
#include "CString.h"

struct VertexProgramFragment {
  CString preamble;
  CString attrib;
  CString param;
  CString temp;
  CString output;
  CString core;
};

class COpenGLVertexProgram {
 public:
  // "!!ARBvp1.0" and a comment line; "END". Both end with a line feed.
  static const char* const kVertexProgramPreamble;
  static const char* const kVertexProgramEnd;

  COpenGLVertexProgram();
  ~COpenGLVertexProgram();
  COpenGLVertexProgram(const COpenGLVertexProgram&) = delete;
  COpenGLVertexProgram& operator=(const COpenGLVertexProgram&) = delete;

  // Starts a new program: no text, the preamble alone, not compiled; the GL
  // program name is given up (deleted), so the next Bind makes a new one.
  void Clear();
  // Appends each non-empty section of the named fragment to the same section
  // of this program; nothing for an empty or unknown name.
  void AppendPLVPFragment(const CString& name);
  // Submits the assembled text to OpenGL; compiled when OpenGL accepts it.
  void Compile();
  // Makes a GL program name when there is none, binds it, and compiles when
  // not compiled yet (a rejected text is submitted again at every bind).
  void Bind();

  bool IsCompiled() const { return mCompiled; }
  std::uint32_t GetProgramID() const { return mProgramID; }
  const CString& GetProgramText() const { return mProgramText; }
  // The sections assembled so far.
  const VertexProgramFragment& GetSections() const { return mSections; }
  // OpenGL's message for the last rejected text, and the character position
  // it names (-1 when the text was accepted).
  const CString& GetErrorString() const { return mErrorString; }
  int GetErrorPosition() const { return mErrorPosition; }

  // The switch: false until SetShoudlUsePLVP(true); the first call of
  // SetShoudlUsePLVP or InitializePLVPManager sets it from the renderer's
  // GL_ARB_vertex_program first.
  static bool UsePLVP() { return mShoudlUsePLVP; }
  static void SetShoudlUsePLVP(bool use);
  // Parses one fragment text and registers it under its name (replacing a
  // fragment of that name) when the name is not empty and a section is not
  // empty.
  static void LoadPLVPFromCString(const CString& text);
  static void LoadBuiltInPLVPs();
  // Reads a fragment file (carriage returns become line feeds); nothing when
  // it does not exist.
  static void ReadPLVPFile(CFile& file);
  // Rebuilds the fragment map: the seven files of the fragment folder, else
  // the built-in texts; with no fragment at all the switch goes off.
  static void InitializePLVPManager();
  // The registered fragment of that name; null when there is none.
  static const VertexProgramFragment* FindFragment(const CString& name);
  static std::size_t GetFragmentCount() { return mVertexProgramFragmentMap.size(); }

 private:
  static void InitializeSwitchFromRenderer();
  void RecordCompileError();

  CString mProgramText;
  VertexProgramFragment mSections;
  std::uint32_t mProgramID = 0;
  bool mCompiled = false;
  CString mErrorString;
  int mErrorPosition = -1;

  static inline bool mShoudlUsePLVP = false;
  static inline bool mInitialized = false;
  // Ordered by the case-sensitive CString order. A fragment registered again
  // under its name replaces the old one, which no program holds on to.
  static inline std::map<CString, VertexProgramFragment> mVertexProgramFragmentMap;
};
