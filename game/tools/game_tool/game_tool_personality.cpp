// game_tool personality: makes a new personality file, shows one, and
// builds the shipped personalities from their tables.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_files.h"
#include "game_services.h"
#include "game_text.h"
#include "game_tool.h"
#include "personality.h"
#include "personality_editor.h"
#include "personality_table.h"

namespace {

constexpr char kUsage[] =
    "  game_tool personality new NAME FOLDER [--type N] [--rating N] [--sex N] [--ages N] [--md N]\n"
    "                           [--benchmark N]\n"
    "      writes FOLDER/NAME.QVP with a new personality's defaults, the fields given changed\n"
    "      (--ages: the age-group bits, --md: the search depth)\n"
    "  game_tool personality show FILE [--benchmark B]\n"
    "      prints each field of the personality file and its rating corrected for a machine\n"
    "      of benchmark score B (0: unknown)\n"
    "  game_tool personality build TABLE TEXTS FOLDER\n"
    "      writes FOLDER/NAME.QVP for each row of the personalities table TABLE with its texts\n"
    "      from TEXTS (both tab-separated UTF-8, see game/data/personalities/)\n";

// One line per field, in UTF-8: line ends and other control characters
// are escaped.
void printText(const char* field, const char* gameText) {
  // Keeps a text on one output line, so a script can read the fields line by line. A tab, byte 9,
  // comes out as \x09.
  std::printf("%s ", field);
  const std::string text = utf8OfGameText(gameText);
  for (const char* c = text.c_str(); *c != '\0'; ++c) {
    // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be negative, fall
    // below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(*c);
    if (byte == '\n') std::printf("\\n");
    else if (byte == '\r') std::printf("\\r");
    else if (byte < 0x20) std::printf("\\x%02x", byte);
    else std::putchar(byte);
  }
  std::putchar('\n');
}

// long long holds signed and unsigned 32-bit fields alike without changing their value.
void printNumber(const char* field, long long value) { std::printf("%s %lld\n", field, value); }

// Accepts a whole decimal number from 0 to 4294967295 and leaves benchmark alone when it returns
// false.
bool parseBenchmark(const char* text, std::uint32_t& benchmark) {
  // strtoull sets errno on overflow but does not clear it, so an older error would otherwise look
  // like a bad number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // strtoull takes a minus sign and wraps the value: with 64 bits, "-18446744073709551615" would
  // come out as 1 and pass the range test.
  if (errno != 0 || end == text || *end != '\0' || value > UINT32_MAX || text[0] == '-') return false;
  benchmark = static_cast<std::uint32_t>(value);
  return true;
}

// The length is counted in bytes: 30 pass, 31 do not.
bool isPersonalityName(const std::string& name) { return name.size() < 31 && isValidPersonalityFileName(name); }

// Writes value only on success, so a refused number leaves the record's field as it was. Text
// after the digits, as in "12x", is refused because end must reach the terminator.
bool parseSigned(const char* text, std::int32_t& value) {
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<std::int32_t>(parsed);
  return true;
}

// The fields "new" may set, by option.
std::int32_t* fieldOfOption(tag_PERSONALITY& record, const char* option) {
  if (std::strcmp(option, "--type") == 0) return &record.type;
  if (std::strcmp(option, "--rating") == 0) return &record.rating;
  if (std::strcmp(option, "--sex") == 0) return &record.sex;
  // The cast gives the age bits the same pointer type as the other fields, so parseSigned can fill
  // them. It stores the bit pattern: -1 sets all 32 bits.
  if (std::strcmp(option, "--ages") == 0) return reinterpret_cast<std::int32_t*>(&record.ageGroups);
  if (std::strcmp(option, "--md") == 0) return &record.params[kPersonalitySearchDepth];
  if (std::strcmp(option, "--benchmark") == 0) return &record.benchmark;
  return nullptr;
}

// Sets the fields of the options (pairs of option and number); false after
// saying which one is wrong.
bool applyOptions(tag_PERSONALITY& record, int argc, char** argv) {
  // When an option is given twice the later number wins, and no options at all is fine. Pairs
  // before a wrong one have already changed the record, so the caller must drop it on false.
  for (int i = 0; i < argc; i += 2) {
    std::int32_t* field = fieldOfOption(record, argv[i]);
    // The order of the tests matters: argv[i + 1] is read only once the option is known and a
    // value is there.
    if (field == nullptr || i + 1 >= argc || !parseSigned(argv[i + 1], *field)) {
      std::fprintf(stderr, "game_tool: \"%s\" is not an option with a number\n", argv[i]);
      return false;
    }
  }
  return true;
}

// Writes a personality with the defaults and the given options, then prints the host path of the
// file. Returns 2 for bad options and 1 for a bad name, a missing folder or a failed save.
int makeNewPersonality(const std::string& name, const std::string& folder, int optionCount, char** options) {
  if (!isPersonalityName(name)) {
    std::fprintf(stderr,
                 "game_tool: \"%s\" cannot name a personality (1 to 30 characters, no \\ / : or .., no device name)\n",
                 name.c_str());
    return 1;
  }
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "game_tool: no folder %s\n", folder.c_str());
    return 1;
  }
  ConfigurableGameServices services;
  services.personalities = gameFolderForHostFolder(folder);
  // Installed before savePersonality and personalityFilePath so that both work with the user's
  // folder. Being declared after services, it is also destroyed first, while services still
  // exists.
  ScopedGameServices installed(services);
  tag_PERSONALITY record;
  initNewPersonality(record);
  // Comes after initNewPersonality, which would otherwise overwrite the user's numbers with
  // defaults, and before the save, so bad options write no file.
  if (!applyOptions(record, optionCount, options)) return 2;
  const std::string gameName = gameTextOf(name);
  if (!savePersonality(gameName.c_str(), record)) return 1;
  std::printf("%s\n", gameHostPath(personalityFilePath(gameName.c_str())).c_str());
  return 0;
}

void printPersonality(const tag_PERSONALITY& record, int correctedRating) {
  printText("banner", record.banner);
  printNumber("signature", record.signature);
  printNumber("version", record.version);
  printNumber("type", record.type);
  printNumber("ponder", record.ponder);
  printNumber("hashExponent", record.hashExponent);
  printNumber("useEndgameTables", record.useEndgameTables);
  printNumber("rating", record.rating);
  printNumber("benchmark", record.benchmark);
  // Names and values share one index, so kPersonalityParamNames must keep the order of the
  // record's params.
  for (int word = 0; word < kPersonalityParamCount; ++word) printNumber(kPersonalityParamNames[word], record.params[word]);
  printNumber("sex", record.sex);
  printNumber("ageGroups", record.ageGroups);
  printText("bookName", record.bookName);
  printText("pictureName", record.pictureName);
  printText("tagline", record.tagline);
  printText("biography", record.biography);
  printText("styleText", record.styleText);
  printText("enginePath", record.enginePath);
  printText("engineAux", record.engineAux);
  printNumber("correctedRating", correctedRating);
  printNumber("transpositionTableBytes", getPersonalityTranspositionTableSize(&record));
}

// Completes the sentence "game_tool: FILE ..." that showPersonality prints; the default branch
// covers kRead, for which no message is printed.
const char* statusText(PersonalityFileStatus status) {
  switch (status) {
    case PersonalityFileStatus::kMissing: return "cannot be read";
    case PersonalityFileStatus::kShort: return "is shorter than a personality (3104 bytes)";
    case PersonalityFileStatus::kWrongVersion: return "is not of version 9";
    default: return "was read";
  }
}

int showPersonality(const std::string& file, std::uint32_t benchmark) {
  // Made absolute so that a bare file name has a parent folder too: "a.qvp" in /tmp gives /tmp,
  // while its own parent_path would be empty.
  const std::filesystem::path path = std::filesystem::absolute(file);
  ConfigurableGameServices services;
  services.personalities = gameFolderForHostFolder(path.parent_path().string());
  services.benchmark = benchmark;
  ScopedGameServices installed(services);
  std::uint8_t bytes[kPersonalityFileSize];
  std::size_t got = 0;
  // The file is read under the game's form of its name, with a backslash between folder and file,
  // not under the host path.
  const std::string gamePath = services.personalities + "\\" + gameTextOf(path.filename().string());
  tag_PERSONALITY record;
  // Starts as kMissing, so a failed read is reported without a decode; record is used only after
  // the status is kRead.
  PersonalityFileStatus status = PersonalityFileStatus::kMissing;
  if (gameReadFileStart(gamePath, bytes, sizeof bytes, got)) status = decodePersonalityFile(bytes, got, record);
  if (status != PersonalityFileStatus::kRead) {
    std::fprintf(stderr, "game_tool: %s %s\n", file.c_str(), statusText(status));
    return 1;
  }
  // As loading does: the teacher's child personalities keep their rating.
  const bool keepsRating = path.stem().string().find(kTeacherChildMark) != std::string::npos;
  // Only the correctedRating line depends on this choice; the rating line shows the stored number
  // in both cases.
  printPersonality(record, keepsRating ? record.rating : getPersonalityRatingAdjustedForCPU(&record));
  return 0;
}

bool readWholeText(const std::string& path, std::string& text) {
  // Binary mode keeps the bytes as they are, line ends included.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  text = read.str();
  // Tests the input stream, not the string stream: a file that did not open leaves in failed and
  // gives false.
  return static_cast<bool>(in);
}

// Both tables are read and parsed before the folder is made, so a bad table leaves nothing behind
// on disk.
int buildPersonalities(const std::string& table, const std::string& textsFile, const std::string& folder) {
  std::string numbers, texts, error;
  // Each pair joins a path with the string its content goes into. Pointers let the loop fill
  // numbers and texts themselves instead of copies.
  for (const auto& [path, text] : {std::pair{&table, &numbers}, std::pair{&textsFile, &texts}}) {
    if (!readWholeText(*path, *text)) {
      std::fprintf(stderr, "game_tool: %s cannot be read\n", path->c_str());
      return 1;
    }
  }
  std::vector<PersonalityTableRow> rows;
  if (!readPersonalityTables(numbers, texts, rows, error)) {
    std::fprintf(stderr, "game_tool: %s\n", error.c_str());
    return 1;
  }
  std::error_code made;
  // The error code only keeps this call from throwing. Whether the folder can be used is decided
  // by is_directory below, which also accepts one that existed before.
  std::filesystem::create_directories(folder, made);
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "game_tool: no folder %s\n", folder.c_str());
    return 1;
  }
  ConfigurableGameServices services;
  services.personalities = gameFolderForHostFolder(std::filesystem::absolute(folder).string());
  ScopedGameServices installed(services);
  // Stops at the first failed save; the files of the earlier rows stay in the folder.
  for (const PersonalityTableRow& row : rows)
    if (!savePersonality(row.name.c_str(), row.record)) return 1;
  std::printf("%zu personalities written to %s\n", rows.size(), folder.c_str());
  return 0;
}

int runPersonality(int argc, char** argv) {
  // The options start behind NAME and FOLDER: "new A out --rating 1500" has argc 5, so two words
  // go on as one pair.
  if (argc >= 3 && std::strcmp(argv[0], "new") == 0) return makeNewPersonality(argv[1], argv[2], argc - 3, argv + 3);
  if (argc == 4 && std::strcmp(argv[0], "build") == 0) return buildPersonalities(argv[1], argv[2], argv[3]);
  std::uint32_t benchmark = 0;
  // Without --benchmark the score stays 0, which stands for an unknown machine.
  if (argc == 2 && std::strcmp(argv[0], "show") == 0) return showPersonality(argv[1], benchmark);
  if (argc == 4 && std::strcmp(argv[0], "show") == 0 && std::strcmp(argv[2], "--benchmark") == 0) {
    if (parseBenchmark(argv[3], benchmark)) return showPersonality(argv[1], benchmark);
    std::fprintf(stderr, "game_tool: \"%s\" is not a benchmark score\n", argv[3]);
    return 2;
  }
  // Reached for an unknown action and also for a known one with the wrong number of arguments,
  // such as "build" with two paths.
  std::fprintf(stderr, "usage:\n%s", kUsage);
  return 2;
}

const GameToolRegistration registration({"personality", kUsage, runPersonality});

}  // namespace
