// make_resources: compiles the readable source of a resource file (see
// resource_source.h) into the resource file the Resource Manager reads.
//
//   make_resources <source> <resource file>
//
// The file is written beside its final name and renamed over it, so that
// a failed run leaves the previous file whole.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "RegularFiles.h"

#include "resource_source.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "make_resources: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: make_resources <source> <resource file>");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + argv[1]);
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const rmtool::ParseResult parsed = rmtool::ParseResourceSource(source);
  if (!parsed.error.empty()) return Fail(std::string(argv[1]) + ": " + parsed.error);
  const auto file = rmhost::BuildResourceFile(parsed.resources);
  if (!file) return Fail(std::string(argv[1]) + ": the resources do not fit a resource file");

  if (saveFileAtomically(argv[2], file->data(), file->size()) != FileSave::kSaved) {
    return Fail(std::string("cannot write ") + argv[2]);
  }
  return 0;
}
