// Feeds arbitrary bytes, read as a fragment file is read, to the fragment
// parser, then assembles a program from whatever got registered.
#include <cstddef>
#include <cstdint>

#include "COpenGLVertexProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CString text(reinterpret_cast<const char*>(data), static_cast<long>(size), CTextUtilities::GetDefaultTextEncoding());
  text.ReplaceAll(CString("\r"), CString("\n"));
  COpenGLVertexProgram::LoadPLVPFromCString(text);
  COpenGLVertexProgram program;
  program.AppendPLVPFragment(CString("VertexNormals"));
  program.AppendPLVPFragment(CString("VertexPosition"));
  return 0;
}
