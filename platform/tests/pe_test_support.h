// Helpers of the PE resource tests: little-endian byte writing for modules
// laid out by hand, and running Debian's MinGW tools and wrestool, which
// build real modules and read them independently of our reader.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace petest {

// Bytes written field by field in little-endian order.
class LittleEndianBytes {
 public:
  LittleEndianBytes& U16(uint16_t value) {
    mBytes.push_back(static_cast<char>(value & 0xFF));
    mBytes.push_back(static_cast<char>(value >> 8));
    return *this;
  }
  LittleEndianBytes& U32(uint32_t value) { return U16(value & 0xFFFF).U16(static_cast<uint16_t>(value >> 16)); }
  LittleEndianBytes& Text(const std::string& bytes) {
    mBytes += bytes;
    return *this;
  }
  // Zero bytes up to the size.
  LittleEndianBytes& PadTo(size_t size) {
    if (mBytes.size() < size) mBytes.resize(size, '\0');
    return *this;
  }
  size_t Size() const { return mBytes.size(); }
  const std::string& Bytes() const { return mBytes; }

 private:
  std::string mBytes;
};

// Overwrites bytes at the offset with a little-endian number.
inline void Put16(std::string& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}
inline void Put32(std::string& bytes, size_t offset, uint32_t value) {
  Put16(bytes, offset, value & 0xFFFF);
  Put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// Runs the program found on the PATH with the arguments, its standard
// output gathered into `output` when given. The exit status, or -1 when it
// could not be run.
inline int Run(const std::vector<std::string>& arguments, std::string* output = nullptr) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string gathered;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) gathered.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  if (output != nullptr) *output = gathered;
  return WEXITSTATUS(status);
}

enum class Machine { k32Bit, k64Bit };

// The folder of the test modules' resource scripts, named by the build (a
// compiler cache may make __FILE__ relative to the build folder).
#ifndef QUORVIN_PE_MODULE_SOURCES
#error "test programs that build PE modules define QUORVIN_PE_MODULE_SOURCES"
#endif
inline std::string ModuleSources() { return QUORVIN_PE_MODULE_SOURCES; }

// Builds a resource-only DLL from the resource script `name`.rc of the
// test modules into the folder: the script is compiled by windres
// (preprocessed by the host's cpp, files it names found beside it) and
// linked by ld without an entry point. The module's path, or "" when a tool
// failed.
inline std::string BuildModule(const std::string& name, const std::string& folder,
                               Machine machine = Machine::k32Bit) {
  const std::string prefix = machine == Machine::k32Bit ? "i686-w64-mingw32-" : "x86_64-w64-mingw32-";
  const std::string object = folder + "/" + name + ".o";
  const std::string module = folder + "/" + name + ".dll";
  if (Run({prefix + "windres", "--preprocessor=cpp", "--include-dir=" + ModuleSources(),
           ModuleSources() + "/" + name + ".rc", "-O", "coff", "-o", object}) != 0) {
    return "";
  }
  if (Run({prefix + "ld", "--dll", "-e", "0", "-s", "-o", module, object}) != 0) return "";
  return module;
}

}  // namespace petest
