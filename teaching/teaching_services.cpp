/*
 * Gives the teaching library its random numbers, files, clock and texts through one replaceable
 * object, and fills the fields of its format texts. Calls go through teachingServices(), which
 * gives the installed object or, while there is none, a default one built on first use. A class
 * derived directly from TeachingServices must supply random and readFile itself; the clock, texts,
 * user name and curriculum report have fallbacks here.
 */
#include "teaching_services.h"

#include <chrono>
#include <cstdlib>
#include <map>

#include "CMacFilePath.h"

namespace {

TeachingServices* installed = nullptr;

// The largest file read whole: message units and the other teaching data
// stay far below it, and a larger file is refused before it is read.
constexpr long long kLargestDataFile = 64LL << 20;

std::uint32_t clockSeed() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

StandardTeachingServices& standardServices() {
  static StandardTeachingServices standard;
  return standard;
}

}  // namespace

StandardTeachingServices::StandardTeachingServices() : generator_(clockSeed()) {}

StandardTeachingServices::StandardTeachingServices(std::uint32_t seed) : generator_(seed) {}

void StandardTeachingServices::reseed(std::uint32_t seed) { generator_.seed(seed); }

int StandardTeachingServices::random(int n) {
  if (n < 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(generator_);
}

std::optional<std::vector<std::uint8_t>> StandardTeachingServices::readFile(const char* name) {
  CFile file = fileNamed(name);
  if (!file.FileExists()) return std::nullopt;
  StOpenDataFile open(file, fsRdPerm);
  if (!file.IsForkOpen(kDataFork)) return std::nullopt;
  const long long size = file.GetForkSize(kDataFork);
  if (size < 0 || size > kLargestDataFile) return std::nullopt;
  std::vector<std::uint8_t> contents(static_cast<std::size_t>(size));
  long long count = size;
  // count goes in as the bytes wanted and is compared afterwards, so a short read fails too. An
  // empty file skips the read and gives an empty vector, not nullopt.
  if (size > 0 && (file.ReadData(contents.data(), &count, 0, fsFromStart) != noErr || count != size))
    return std::nullopt;
  return contents;
}

CFile StandardTeachingServices::fileNamed(const char* name) {
  return CMacFilePath(CString(name), CMacFilePath::kConvertPath).GetFile();
}

TeachingServices& teachingServices() { return installed ? *installed : standardServices(); }

void teachingInstallServices(TeachingServices* services) { installed = services; }

int zul_random(int n) { return teachingServices().random(n); }

// Reseeds the default object even while another is installed; zul_random then draws from the
// installed one and is unaffected.
void zul_randomize() { standardServices().reseed(clockSeed()); }

namespace {

// The English texts of the string ids the teaching library shows, for a
// program that installs no resource texts of its own.
const std::map<int, std::string>& englishTexts() {
  static const std::map<int, std::string> texts = {
      {162, "King"},   {163, "Queen"},  {164, "Rook"},         {165, "Bishop"},
      {166, "Knight"}, {167, "Pawn"},   {171, "Time"},         {172, "Your time"},
      {201, "Mate in %d"},              {227, "Draw"},
      {430, "Well done: the position is right."},
      {435, "%c%c should be empty."},   {436, "%s %s on %c%c is missing or wrong."},
      {437, "%s was to move."},         {438, "The position is not right:"},
      {1093, "Position %d of %d"},      {1094, "A new best time!"},
      {1097, "Waiting for the next position..."},
      {1402, " (%d wrong moves)"},      {10105, "White"}, {10106, "Black"},
  };
  return texts;
}

}  // namespace

std::uint32_t TeachingServices::milliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the value wraps after about 49.7 days; an unsigned
  // difference of two readings stays right across one wrap.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string TeachingServices::text(int id) {
  const auto found = englishTexts().find(id);
  return found == englishTexts().end() ? std::string() : found->second;
}

std::string TeachingServices::currentUserName() {
  const char* user = std::getenv("USER");
  return user && *user ? user : "Player";
}

void TeachingServices::reportToCurriculum(int) {}

std::string formatText(const std::string& format, std::initializer_list<TextArgument> arguments) {
  std::string out;
  auto next = arguments.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    std::size_t at = i + 1;
    const bool twoDigits = format.compare(at, 2, "02") == 0;
    if (twoDigits) at += 2;
    const char conversion = at < format.size() ? format[at] : '\0';
    if (conversion == '%') {
      out += '%';
    } else if ((conversion == 'd' || conversion == 's' || conversion == 'c') && next != arguments.end()) {
      out += next->render(conversion, twoDigits);
      ++next;
    } else {
      // Only the percent sign is copied and i stays on it, so the characters after it are scanned
      // in turn: "%5d" comes out unchanged and uses up no value.
      out += format[i];  // not a field: copied as it stands
      continue;
    }
    // Moves to the conversion character, which the loop's own step then passes: in "%02d:" i goes
    // from 0 to 3 and scanning resumes at the colon. Inserted values are not scanned for fields.
    i = at;
  }
  return out;
}

std::string TextArgument::render(char conversion, bool twoDigits) const {
  if (const int* number = std::get_if<int>(&value)) {
    if (conversion == 'c') return std::string(1, static_cast<char>(*number));
    std::string digits = std::to_string(*number);
    // Pads 7 to "07" but leaves 12 and -5 as they are.
    if (twoDigits && *number >= 0 && digits.size() < 2) digits.insert(0, 1, '0');
    return digits;
  }
  // The stored kind decides, not the conversion: a text comes out whole even under %d or %c.
  return std::get<std::string>(value);
}
