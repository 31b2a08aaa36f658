// message_tool: compiles, reads and checks message units.
//
//   message_tool compile OUT_PREFIX SOURCE...         OUT_PREFIX.CEL and .STR
//   message_tool get UNIT_PREFIX ID SEL1 SEL2 [--seed N]
//   message_tool dump UNIT_PREFIX                      the unit as source
//   message_tool lint [--formats FILE] [--clips FILE] SOURCE...
//
// Exit status: 0 done (lint: nothing found), 1 errors or findings, 2 a
// wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RegularFiles.h"
#include "message_compiler.h"
#include "message_lint.h"
#include "message_source.h"
#include "message_units.h"
#include "teaching_services.h"
#include "text_source.h"
#include "windows1252.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage() {
  std::cerr << "usage: message_tool compile OUT_PREFIX SOURCE...\n"
               "       message_tool get UNIT_PREFIX ID SEL1 SEL2 [--seed N]\n"
               "       message_tool dump UNIT_PREFIX\n"
               "       message_tool lint [--formats FILE] [--clips FILE] SOURCE...\n";
  return kUsage;
}

// Unit files read from one folder of the file system, by POSIX path.
class FolderServices : public StandardTeachingServices {
 public:
  FolderServices(fs::path folder, std::uint32_t seed) : StandardTeachingServices(seed), folder_(std::move(folder)) {}
  explicit FolderServices(fs::path folder) : folder_(std::move(folder)) {}

 protected:
  CFile fileNamed(const char* name) override {
    // An empty folder_, as from a prefix without a slash, leaves the bare name, which fs::absolute
    // resolves from the working folder.
    const std::string path = fs::absolute(folder_ / name).string();
    return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
  }

 private:
  fs::path folder_;
};

std::optional<std::string> readText(const std::string& path) {
  // Binary mode hands the parsers the bytes as they are. An empty file gives an empty string, so
  // callers must test for nullopt, not for emptiness, to see a failure.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return text.str();
}

// Replaces the file through a temporary file in its folder, so that a failed
// write leaves the old one whole.
bool writeReplacing(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  return saveFileAtomically(path.c_str(), bytes.data(), bytes.size()) == FileSave::kSaved;
}

void report(const std::vector<SourceError>& errors) {
  for (const SourceError& error : errors) std::cerr << describeError(error) << "\n";
}

// Parses the sources; false after reporting what went wrong.
bool readSources(const std::vector<std::string>& paths, MessageSource& source) {
  // An unreadable file does not stop the loop: the remaining sources are still parsed, so one run
  // reports their errors too. Entries and errors of all the files gather in the one source.
  bool read = true;
  for (const std::string& path : paths) {
    const std::optional<std::string> text = readText(path);
    if (!text) {
      std::cerr << path << ": cannot be read\n";
      read = false;
      continue;
    }
    parseMessageSource(*text, path, source);
  }
  report(source.errors);
  return read && source.errors.empty();
}

int compile(const std::string& prefix, const std::vector<std::string>& paths) {
  MessageSource source;
  if (!readSources(paths, source)) return kFailed;
  std::vector<SourceError> errors;
  const std::optional<CompiledMessageUnit> unit = compileMessageUnit(source.entries, errors);
  // Reported before the result is tested, so messages appear even when a unit was produced;
  // whether there is a unit, not whether errors is empty, decides if files are written.
  report(errors);
  if (!unit) return kFailed;
  // Extensions are appended, not swapped: the prefix out/a.b gives out/a.b.STR. A failure on .STR
  // returns before .CEL is touched.
  for (const auto& [extension, bytes] : {std::pair{".STR", &unit->stringPool}, std::pair{".CEL", &unit->cellFile}}) {
    if (!writeReplacing(prefix + extension, *bytes)) {
      std::cerr << prefix << extension << ": cannot be written\n";
      return kFailed;
    }
  }
  return kDone;
}

// Loads the unit at prefix with the services installed; false after
// reporting.
bool loadUnit(const std::string& prefix, FolderServices& services) {
  // Has to come before LoadMessageUnit, so that the unit's files are looked for in the right
  // folder. A pointer is handed over and not withdrawn on return, so the caller must keep services
  // alive while it works with the unit.
  teachingInstallServices(&services);
  // The prefix is split: for units/LESSON the caller has already put the folder units into
  // services, and LESSON is the name that the length limit applies to.
  const std::string name = fs::path(prefix).filename().string();
  if (name.size() > kMessageUnitNameLength) {
    std::cerr << prefix << ": a unit name has at most " << kMessageUnitNameLength << " characters\n";
    return false;
  }
  if (LoadMessageUnit(name.c_str())) return true;
  std::cerr << prefix << ": no message unit (" << name << ".CEL and " << name << ".STR) can be loaded there\n";
  return false;
}

// A decimal number from `lowest` to `highest`.
bool parseInteger(const std::string& text, long long lowest, long long highest, long long& value) {
  char* end = nullptr;
  // strtoll reports overflow through errno but does not clear it, so it is set to 0 first. Empty
  // text needs its own test, since end then already points at the terminator; "12x" fails because
  // end stops at the x. value is written even when the result is false.
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && errno == 0 && value >= lowest && value <= highest;
}

int get(const std::vector<std::string>& arguments) {
  constexpr long long kLowestInt = std::numeric_limits<int>::min();
  constexpr long long kHighestInt = std::numeric_limits<int>::max();
  long long id = 0;
  long long selector1 = 0;
  long long selector2 = 0;
  long long seed = 0;
  // The accepted shapes are four arguments, or six with --seed in fifth place; five arguments end
  // in usage.
  const bool seeded = arguments.size() == 6 && arguments[4] == "--seed";
  // Selectors may be negative and must fit an int, while the identifier and the seed must fit 32
  // unsigned bits; within these ranges the casts below lose nothing.
  if ((arguments.size() != 4 && !seeded) || !parseInteger(arguments[1], 0, 0xFFFFFFFF, id) ||
      !parseInteger(arguments[2], kLowestInt, kHighestInt, selector1) ||
      !parseInteger(arguments[3], kLowestInt, kHighestInt, selector2) ||
      (seeded && !parseInteger(arguments[5], 0, 0xFFFFFFFF, seed)))
    return usage();
  const fs::path folder = fs::path(arguments[0]).parent_path();
  FolderServices services = seeded ? FolderServices(folder, static_cast<std::uint32_t>(seed)) : FolderServices(folder);
  if (!loadUnit(arguments[0], services)) return kFailed;
  char phrase[kMessageTextSize];
  get_message(static_cast<unsigned>(id), static_cast<int>(selector1), static_cast<int>(selector2), phrase);
  std::cout << windows1252ToUtf8(phrase) << "\n";
  return kDone;
}

int dump(const std::string& prefix) {
  FolderServices services(fs::path(prefix).parent_path());
  if (!loadUnit(prefix, services)) return kFailed;
  // The pointer is dereferenced without a test, which relies on loadUnit having succeeded.
  std::cout << dumpMessageUnit(*CurrentMessageUnit());
  return kDone;
}

// The lint options in front of the sources: a formats table and a clip list.
struct LintOptions {
  MessageFormats formats;
  VoiceClips clips;
  // The flags keep an option given with an empty file apart from one not given, for which lint
  // passes a null pointer.
  bool withFormats = false;
  bool withClips = false;
};

enum class OptionsRead { kRead, kFailed, kUsage };

// Reads the options off the front of the arguments; a failure is reported.
OptionsRead readLintOptions(std::vector<std::string>& arguments, LintOptions& options) {
  // Options are taken only in front: after the first other word the rest counts as sources, so in
  // a.txt --clips b.txt even --clips is read as a file name. A repeated option is parsed into the
  // same table again.
  while (!arguments.empty() && (arguments[0] == "--formats" || arguments[0] == "--clips")) {
    if (arguments.size() < 2) return OptionsRead::kUsage;
    const std::optional<std::string> text = readText(arguments[1]);
    if (!text) {
      std::cerr << arguments[1] << ": cannot be read\n";
      return OptionsRead::kFailed;
    }
    if (arguments[0] == "--clips") {
      parseVoiceClips(*text, options.clips);
      options.withClips = true;
    } else {
      std::vector<SourceError> errors;
      parseMessageFormats(*text, arguments[1], options.formats, errors);
      report(errors);
      if (!errors.empty()) return OptionsRead::kFailed;
      options.withFormats = true;
    }
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  return OptionsRead::kRead;
}

int lint(std::vector<std::string> arguments) {
  LintOptions options;
  const OptionsRead read = readLintOptions(arguments, options);
  if (read == OptionsRead::kUsage) return usage();
  if (read == OptionsRead::kFailed) return kFailed;
  // Tested once the options are removed, as lint --clips FILE without a source is a wrong command
  // line too.
  if (arguments.empty()) return usage();
  MessageSource source;
  if (!readSources(arguments, source)) return kFailed;
  const std::vector<SourceError> findings =
      lintMessageSource(source.entries, options.withFormats ? &options.formats : nullptr,
                        options.withClips ? &options.clips : nullptr);
  report(findings);
  return findings.empty() ? kDone : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  // The argument counts of compile and dump are tested here, while get and lint test their own; a
  // known command with a wrong count falls through to usage.
  if (command == "compile" && arguments.size() >= 2)
    return compile(arguments[0], std::vector<std::string>(arguments.begin() + 1, arguments.end()));
  if (command == "get") return get(arguments);
  if (command == "dump" && arguments.size() == 1) return dump(arguments[0]);
  if (command == "lint") return lint(arguments);
  return usage();
}
