/*
 * Edits one personality record on behalf of a window and writes it to, or removes it from, the
 * personalities folder. openFrame copies the loaded record into the working one; the type, move
 * and useBook methods then change the working record and call Dirty, which on the first change
 * settles the copy's name and type and enables Save. SavePersonality takes its name from the name
 * box and builds a new record from the working one. While refreshDepth_ is above zero the boxes
 * are being filled by the editor itself, and changes reported meanwhile do not count as the
 * user's.
 */
#include "personality_editor.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "game_files.h"
#include "game_services.h"
#include "personality.h"
#include "personality_list.h"
#include "player_services.h"
#include "text_field.h"

namespace {

namespace editorstring {
constexpr int kNothingToDelete = 270;
constexpr int kBuiltIn = 271;
constexpr int kDeleteFailed = 272;
constexpr int kOverwrite = 273;
constexpr int kNoName = 279;
constexpr int kConfirmDelete = 280;
constexpr int kWriteFailed = 305;
constexpr int kLoadFailed = 308;
constexpr int kInvalidName = 356;
constexpr int kNoTable = 1259;
}  // namespace editorstring

constexpr char kExtension[] = ".QVP";
constexpr std::size_t kLongestName = 259;
// The search for a free copy name ends here; this number is used without asking whether its file
// exists.
constexpr int kLastCopyNumber = 9998;
// The one style row that typing and the track bar store multiplied by its raw scale and show as a
// fraction.
constexpr int kStyleRowCfd = 6;
// In tenths, as the record stores material values: 150 is shown as 15.0.
constexpr int kMaterialMaximum = 150;
constexpr int kMaterialScale = 10;
constexpr int kLargestTableCode = 10;
constexpr std::uint64_t kMemoryKeptFree = 32ull << 20;
constexpr char kUserPicture[] = "User_created.BMP";
constexpr char kXboardPicture[] = "Winboard.BMP";
constexpr char kNewXboardEngineName[] = "Winboard Engine";

// A field may fill its whole array without a terminator, so the length is bounded by the array's
// size.
std::string fieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// A type outside these four is neither built-in nor own-made, so one test is not the opposite of
// the other.
bool isBuiltIn(std::int32_t type) { return type == kPersonalityGrandmaster || type == kPersonalityCharacter; }
bool isOwnMade(std::int32_t type) { return type == kPersonalityUserMade || type == kPersonalityXboardEngine; }

std::string filePath(const std::string& name) { return gameServices().personalitiesFolder() + "\\" + name + kExtension; }

// The personality of that name, when its file holds one.
bool readPersonality(const std::string& name, tag_PERSONALITY& record) {
  // The name is checked before the path is formed, so one with path characters does not reach the
  // file system.
  return isValidPersonalityFileName(name) && readWholePersonalityFile(filePath(name), record);
}

int ask(int id, int style) { return gameServices().messageBox(playerText(id), style); }
void tell(const std::string& text) { gameServices().messageBox(text, kBoxOk); }

// The number at the start of a text, as the boxes read it.
double numberIn(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A new personality's defaults over the fields they cover; the others
// stay.
void setNewPersonalityDefaults(tag_PERSONALITY& record) {
  tag_PERSONALITY defaults;
  initNewPersonality(defaults);
  // Rating and benchmark start at 0 here whatever initNewPersonality put into them.
  record.rating = 0;
  record.type = defaults.type;
  record.signature = defaults.signature;
  record.version = defaults.version;
  record.benchmark = 0;
  record.hashExponent = defaults.hashExponent;
  record.ponder = defaults.ponder;
  // Only the words with a meaning are reset; words 28 and 29 keep what the record held.
  std::copy(defaults.params, defaults.params + kPersonalityMeaningfulParams, record.params);
  copyTextField(record.bookName, defaults.bookName);
  record.styleText[0] = '\0';
  record.pictureName[0] = '\0';
  record.biography[0] = '\0';
}

}  // namespace

bool isFileNameADOSDevice(const std::string& name) {
  // Only the part before the first dot counts, so "con.qvp" and "Con.a.b" are both the device CON.
  std::string stem = name.substr(0, name.find('.'));
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "CLOCK$", "NUL"};
  for (const char* device : kDevices)
    if (stem == device) return true;
  // COM and LPT need exactly one digit from 1 to 9 after them: "COM0" and "COM10" are ordinary
  // names.
  const bool numbered = stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0);
  return numbered && stem[3] >= '1' && stem[3] <= '9';
}

bool isValidPersonalityFileName(const std::string& name) {
  // The length counts the bare name, without the folder and extension that filePath adds.
  if (name.empty() || name.size() > kLongestName || isFileNameADOSDevice(name)) return false;
  return name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

// Blanks and 8-bit characters are cut at the ends but kept inside the name. A name with no
// character from "!" to "~" comes back empty, which callers treat as no name.
std::string trimPersonalityName(const std::string& name) {
  const auto printable = [](char c) { return static_cast<unsigned char>(c) >= '!' && static_cast<unsigned char>(c) <= '~'; };
  std::size_t first = 0;
  while (first < name.size() && !printable(name[first])) ++first;
  std::size_t last = name.size();
  while (last > first && !printable(name[last - 1])) --last;
  return name.substr(first, last - first);
}

std::string StripExt(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // The count of 4 includes the dot: "Foo.QVP" has size 7 and its dot at 3, giving "Foo". Any
  // three characters after the last dot go, not just the personality extension.
  if (dot != std::string::npos && name.size() - dot == 4) return name.substr(0, dot);
  return name;
}

// Uses the row as the parameter word too, which holds for rows 0 to 17 only; later rows each
// describe a pair of words. The division drops any remainder, and the clamp brings a stored value
// outside the row's range back into it.
int AdjustRawValue(const tag_PERSONALITY& record, int row) {
  const PersonalityParamRange& range = PModValues[row];
  const int raw = record.params[row];
  const int adjusted = range.rawScale != 0 ? raw / range.rawScale : raw;
  return std::clamp(adjusted, range.minimum, range.maximum);
}

// Does not clamp; the callers here bring the value into the row's range first.
int RawValueFromAdjusted(int row, int value) {
  const int scale = PModValues[row].rawScale;
  return scale != 0 ? value * scale : value;
}

int AdjustedValueFromText(int row, const std::string& text) {
  const double number = numberIn(text);
  const int scale = PModValues[row].textScale;
  const double scaled = std::trunc(scale != 0 ? number * scale : number);
  // Clamped while still a double, because converting a double too large for int is undefined. With
  // a text scale of 10, "1.57" becomes 15.7 and is cut to 15.
  return static_cast<int>(std::clamp(scaled, -1e9, 1e9));
}

std::string SetTextFraction(int value, int scale) {
  const int magnitude = std::abs(value);
  char text[32];
  // The sign is written on its own because -5 / 10 is 0 and would lose it; this way -5 at scale 10
  // gives "-0.5". The remainder is not padded with zeros, so the text is a true decimal only for a
  // scale of 10.
  std::snprintf(text, sizeof text, "%s%d.%d", value < 0 ? "-" : "", magnitude / scale, magnitude % scale);
  return text;
}

int largestTableSizeCode(std::uint64_t physicalMemory) {
  // Tested before the subtraction, which would wrap round to a huge unsigned value on a small
  // machine.
  if (physicalMemory <= kMemoryKeptFree) return 0;
  const std::uint64_t room = physicalMemory - kMemoryKeptFree;
  int code = 0;
  // Code n stands for 2^(n + 18) bytes. With 64 MB of memory 32 MB remain, which is 2^25, so the
  // answer is 7; with less than 512 KB left it stays 0.
  for (int n = 1; n <= kLargestTableCode; ++n)
    if ((std::uint64_t{1} << (n + 18)) <= room) code = n;
  return code;
}

std::string SetTTableSizeText(int code) {
  if (code <= 0) return playerText(editorstring::kNoTable);
  if (code == 1) return "512 KB";
  // Codes from 2 upwards are whole megabytes: code 2 gives 1 MB and code 7 gives 1 << 5, or 32 MB.
  return std::to_string(1 << (code - 2)) + " MB";
}

// The result is not needed: when the file does not load, the loaded record holds a new
// personality's defaults.
PModObj::PModObj(const char* name) { GetPersonalityFromName(name, nullptr); }

int PModObj::GetPersonalityFromName(const char* name, tag_PERSONALITY* target) {
  tag_PERSONALITY& record = target != nullptr ? *target : loaded;
  const std::string given = name != nullptr ? name : "";
  // The editor's name is cut to the limit, but the file is looked up under the full name, so an
  // overlong name fails the check instead of loading a file with a shortened name.
  name_ = given.substr(0, kLongestName);
  // Read into a record of its own, so the target is replaced only by a complete personality.
  tag_PERSONALITY read;
  if (readPersonality(given, read)) {
    record = read;
    return 1;
  }
  // A failed load still changes the target. Callers that must keep their working record therefore
  // pass a copy of it.
  setNewPersonalityDefaults(record);
  return 0;
}

void PModObj::showRecord() {
  // Calls of typeName or typeRating that arrive while the boxes are filled only store the text;
  // without this, showing a record would make it dirty.
  ++refreshDepth_;
  nameBox = name_;
  bookBox = StripExt(fieldText(working.bookName, sizeof working.bookName));
  // Shown unsigned to match typeRating, which reads the text as an unsigned number.
  ratingBox = std::to_string(static_cast<std::uint32_t>(working.rating));
  ratingWritable = isOwnMade(working.type);
  --refreshDepth_;
}

// Leaves the Delete button alone, since whether a personality may be deleted depends on its type;
// callers set that afterwards.
void PModObj::setClean() {
  saveEnabled = false;
  closeCaption = kEditorCloseCaption;
  dirty_ = false;
}

// Leaves dirty_ alone; callers that need the next change to enable Save again clear it themselves.
void PModObj::disableSaveAndDelete() {
  saveEnabled = false;
  deleteEnabled = false;
  closeCaption = kEditorCloseCaption;
}

void PModObj::rename(const std::string& name) { name_ = name.substr(0, kLongestName); }

void PModObj::openFrame() {
  // From here on edits touch only the working record, and the loaded one stays as it was opened.
  working = loaded;
  showRecord();
  setClean();
  deleteEnabled = !isBuiltIn(working.type);
}

std::string PModObj::firstFreeCopyName(const std::string& base) const {
  // Numbering starts at 2, the original counting as the first. A file counts as existing when its
  // size is not negative.
  int number = 2;
  while (number < kLastCopyNumber && gameFileSize(filePath(base + " #" + std::to_string(number))) >= 0) ++number;
  return base + " #" + std::to_string(number);
}

// Does its full work only on the change from clean to dirty. A changed value in a built-in
// personality gives a numbered copy, such as "Name #2", while a typed name is taken as it stands.
void PModObj::Dirty(bool nameEdited) {
  if (refreshDepth_ > 0) return;
  const std::string trimmed = trimPersonalityName(nameBox);
  if (trimmed.empty()) {
    // Cleared so that the first change after a name is entered runs through the whole method again
    // and re-enables Save.
    dirty_ = false;
    working.type = xboard ? kPersonalityXboardEngine : kPersonalityUserMade;
    disableSaveAndDelete();
    return;
  }
  if (dirty_) return;
  // Must come before the type is replaced below, because afterwards the record no longer counts as
  // built-in and would keep the original's name.
  const std::string newName = !nameEdited && isBuiltIn(working.type) ? firstFreeCopyName(trimmed) : trimmed;
  name_ = StripExt(newName);
  working.type = xboard ? kPersonalityXboardEngine : kPersonalityUserMade;
  // After a value change the box must show the copy's new name; when the user is typing the name,
  // the box is left as typed.
  if (!nameEdited) {
    ++refreshDepth_;
    nameBox = name_;
    --refreshDepth_;
  }
  ratingWritable = true;
  saveEnabled = true;
  deleteEnabled = true;
  closeCaption = kEditorCancelCaption;
  dirty_ = true;
}

void PModObj::typeName(const std::string& text) {
  nameBox = text;
  if (refreshDepth_ > 0) return;
  // Taken at every change of the box, because Dirty returns early once the editor is dirty and
  // would not update the name.
  name_ = trimPersonalityName(text).substr(0, kLongestName);
  if (isBuiltIn(working.type)) working.type = kPersonalityUserMade;
  Dirty(true);
}

void PModObj::typeRating(const std::string& text) {
  ratingBox = text;
  if (refreshDepth_ > 0) return;
  // A text without a leading number gives 0. A value above the signed range is stored as a
  // negative number, and showRecord's cast turns it back into the number typed.
  working.rating = static_cast<std::int32_t>(std::strtoul(text.c_str(), nullptr, 10));
  Dirty(false);
}

bool PModObj::choosePersonality(const std::string& name) {
  // A copy takes the load, because a failed one writes defaults into its target; the working
  // record then keeps the user's edits.
  tag_PERSONALITY chosen = working;
  if (GetPersonalityFromName(name.c_str(), &chosen) != 1) {
    tell(playerText(editorstring::kLoadFailed));
    return false;
  }
  working = chosen;
  // Follows the type just loaded, so that a later Dirty gives the copy the matching type.
  xboard = working.type == kPersonalityXboardEngine;
  showRecord();
  setClean();
  deleteEnabled = !isBuiltIn(working.type);
  return true;
}

// True when the name was refused and the user has been told, so the caller only has to stop.
bool PModObj::nameRefused(const std::string& name) {
  if (isValidPersonalityFileName(name)) return false;
  playerServices().beep();
  disableSaveAndDelete();
  // Nothing can be saved under this name: the editor is clean as its
  // buttons say, so that the next change or name enables Save again.
  dirty_ = false;
  if (name.empty()) tell(playerText(editorstring::kNoName));
  else tell(playerTextFormatted(editorstring::kInvalidName, name.substr(0, 1024)));
  return true;
}

// Returns 1 only once the file is written. The checks run from the name to the file already there,
// and the user is asked about overwriting only when nothing else forbids it.
int PModObj::SavePersonality() {
  const std::string name = StripExt(trimPersonalityName(nameBox));
  // The default personality's name is refused in any letter case, whether or not its file exists.
  if (strcasecmp(name.c_str(), kDefaultPersonalityName) == 0) {
    tell(playerText(editorstring::kBuiltIn));
    return 0;
  }
  if (nameRefused(name)) return 0;
  name_ = name;
  const std::string path = filePath(name);
  if (gameFileSize(path) >= 0) {
    // Built-in personalities are never overwritten, whatever the copy is.
    tag_PERSONALITY existing;
    // A file that holds no readable personality does not count as built-in, so it goes on to the
    // overwrite question.
    const bool builtInFile = readPersonality(name, existing) && isBuiltIn(existing.type);
    if (!isOwnMade(working.type) || builtInFile) {
      tell(playerText(editorstring::kBuiltIn));
      return 0;
    }
    if (ask(editorstring::kOverwrite, kBoxOkCancel) != kAnswerOk) return 0;
  }
  // Built field by field instead of copied, so fields not named below, such as sex, age groups and
  // benchmark, do not carry over from the personality the copy started from.
  tag_PERSONALITY record{};
  tag_PERSONALITY fresh;
  initNewPersonality(fresh);
  copyTextField(record.banner, fresh.banner);
  record.signature = working.signature;
  record.version = working.version;
  record.type = working.type;
  record.ponder = working.ponder;
  record.hashExponent = working.hashExponent;
  record.useEndgameTables = working.useEndgameTables;
  record.rating = working.rating;
  std::copy(std::begin(working.params), std::end(working.params), record.params);
  copyTextField(record.bookName, working.bookName);
  copyTextField(record.pictureName, working.pictureName);
  copyTextField(record.tagline, working.tagline);
  copyTextField(record.biography, working.biography);
  copyTextField(record.styleText, working.styleText);
  // Comes after the general copy of the picture name so that it wins: a user-made copy does not
  // keep the picture of its original.
  if (record.type == kPersonalityUserMade) copyTextField(record.pictureName, kUserPicture);
  if (record.type == kPersonalityXboardEngine) {
    copyTextField(record.pictureName, kXboardPicture);
    // The engine's paths are saved only with this type; other types get none.
    copyTextField(record.enginePath, working.enginePath);
    copyTextField(record.engineAux, working.engineAux);
  }
  saveEnabled = false;
  closeCaption = kEditorCloseCaption;
  std::uint8_t bytes[kPersonalityFileSize];
  writePersonalityRecord(record, bytes);
  if (!gameWriteFileWhole(path, bytes, sizeof bytes)) {
    tell(playerText(editorstring::kWriteFailed));
    return 0;
  }
  dirty_ = false;
  return 1;
}

int PModObj::DeletePersonality() {
  const std::string name = trimPersonalityName(nameBox);
  if (name.empty()) {
    disableSaveAndDelete();
    playerServices().beep();
    return 0;
  }
  if (nameRefused(name)) return 0;
  // A scratch copy, since a failed load would write defaults over the working record.
  tag_PERSONALITY scratch = working;
  if (GetPersonalityFromName(name.c_str(), &scratch) != 1) {
    deleteEnabled = false;
    tell(playerText(editorstring::kNothingToDelete));
    return 0;
  }
  // The type in the file decides here, not that of the working record, which Dirty may already
  // have turned into the user's own.
  if (!isOwnMade(scratch.type)) {
    disableSaveAndDelete();
    tell(playerText(editorstring::kBuiltIn));
    return 0;
  }
  if (ask(editorstring::kConfirmDelete, kBoxYesNo) != kAnswerYes) return 0;
  std::error_code error;
  // remove also returns false when there was no such file, so that case is reported as a failure
  // too.
  if (!std::filesystem::remove(gameHostPath(filePath(name)), error)) {
    deleteEnabled = false;
    tell(playerText(editorstring::kDeleteFailed));
    return 0;
  }
  // The editor stays open on a new personality's defaults under the name still held in name_. With
  // dirty_ cleared, the next change enables Save again.
  setNewPersonalityDefaults(working);
  disableSaveAndDelete();
  dirty_ = false;
  showRecord();
  return 1;
}

std::string PModObj::typeStyleValue(int row, const std::string& text) {
  const PersonalityParamRange& range = PModValues[row];
  // Only the first three characters are evaluated, which is room for "1.5" or "100".
  const std::string read = text.substr(0, 3);
  const bool letter = !read.empty() && std::isalpha(static_cast<unsigned char>(read[0]));
  int value = letter ? range.maximum : AdjustedValueFromText(row, read);
  const int clamped = std::clamp(value, range.minimum, range.maximum);
  // A letter stands for the maximum, and the box says so.
  std::string shown = clamped != value || letter ? std::to_string(clamped) : text;
  value = clamped;
  if (row == kStyleRowCfd) {
    shown = SetTextFraction(value, PModValues[row].textScale);
    // The record takes the scaled value while the box shows the fraction; the other style rows
    // store the number as shown.
    working.params[row] = RawValueFromAdjusted(row, value);
  } else {
    working.params[row] = value;
  }
  Dirty(false);
  return shown;
}

std::string PModObj::typeMaterialValue(int word, const std::string& text) {
  // A text that holds no number is no value: it does not become 0.
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // Cut to whole tenths before the range test: "3.25" is stored as 32, "15.05" still passes as
  // 150, and "16" is refused as 160. A refused text is replaced by the stored value, 30 being
  // shown as "3.0".
  const double tenths = std::trunc(number * kMaterialScale);
  if (end == text.c_str() || tenths < 0 || tenths > kMaterialMaximum)
    return SetTextFraction(working.params[word], kMaterialScale);
  working.params[word] = static_cast<int>(tenths);
  Dirty(false);
  return text;
}

std::string PModObj::typePositionalValue(int row, const std::string& text) {
  const PersonalityParamRange& range = PModValues[row];
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Out-of-range numbers are refused here, not clamped as in typeStyleValue, and the stored value
  // is shown again. An empty text leaves end at the start and is refused too.
  if (end == text.c_str() || value < range.minimum || value > range.maximum) return std::to_string(working.params[row]);
  working.params[row] = static_cast<int>(value);
  Dirty(false);
  return text;
}

std::string PModObj::moveStyleTrackBar(int row, int position) {
  const PersonalityParamRange& range = PModValues[row];
  const int value = std::clamp(position, range.minimum, range.maximum);
  // The bar moves in shown units, so this row is converted to its raw value before it is stored.
  working.params[row] = row == kStyleRowCfd ? RawValueFromAdjusted(row, value) : value;
  Dirty(false);
  return row == kStyleRowCfd ? SetTextFraction(value, range.textScale) : std::to_string(value);
}

std::string PModObj::moveTableSizeTrackBar(int code) {
  // Limited by this machine's memory as well as by the highest code; with 32 MB or less only code
  // 0, no table, remains.
  working.hashExponent = std::clamp(code, 0, largestTableSizeCode(playerServices().physicalMemory()));
  Dirty(false);
  return SetTTableSizeText(working.hashExponent);
}

void PModObj::useBook(bool on) {
  constexpr int kWholeBook = 99;
  // Switching the book off sets only the depth to 0; the book's name stays in the record and the
  // box for when it is switched on again.
  working.params[kPersonalityBookDepth] = on ? kWholeBook : 0;
  if (on && bookBox.empty()) {
    bookBox = StripExt(kDefaultOpeningBook);
    copyTextField(working.bookName, kDefaultOpeningBook);
  }
  Dirty(false);
}

int editPersonality(const tag_PERSONALITY* record, std::string* name, bool xboardMode, bool mayChoose,
                    void (*runFrame)(PModObj& editor)) {
  // Starts from the default personality, which also supplies the values of a new xboard engine
  // below.
  PModObj editor(kDefaultPersonalityName);
  if (record != nullptr) {
    editor.loaded = *record;
  } else if (xboardMode) {
    editor.loaded.type = kPersonalityXboardEngine;
    // The name must be set before openFrame, which copies it into the name box that saving reads.
    editor.rename(kNewXboardEngineName);
  } else {
    const std::string wanted = name != nullptr && !name->empty() ? *name : kDefaultPersonalityName;
    editor.GetPersonalityFromName(wanted.c_str(), nullptr);
  }
  // An outside engine stays one whoever opens it, so that its program is
  // saved with it.
  editor.xboard = xboardMode || editor.loaded.type == kPersonalityXboardEngine;
  editor.mayChoose = mayChoose;
  editor.openFrame();
  if (runFrame != nullptr) runFrame(editor);
  if (name != nullptr) *name = editor.name();
  // The result is 1 whether or not anything was saved.
  return 1;
}
