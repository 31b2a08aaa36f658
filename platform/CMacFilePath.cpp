// Windows path translation. The work is done on UTF-16 text, with a
// lower-cased copy for the comparisons, so that a translation costs string
// operations only.
#include "CMacFilePath.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "CFileUtilities.h"

namespace {

using Text = std::u16string;
using TextView = std::u16string_view;

constexpr char16_t kColon = u':';
// The prefixes are compared with folded text, so they must be written in lower case.
constexpr TextView kVolumesPrefix = u"\\volumes\\";
constexpr TextView kBundleResourcesPrefix = u".app:contents:resources:";
constexpr size_t kLeafLengthAlwaysMapped = 32;

Text TextOf(CString const& string) {
  return Text(reinterpret_cast<const char16_t*>(string.GetWide()), string.GetLength());
}

CString StringOf(TextView text) {
  return CString(reinterpret_cast<const unsigned short*>(text.data()), static_cast<long>(text.size()));
}

// The text with case folded away: ASCII directly, other text through the
// string class's lower-casing (kept only when it keeps every unit in place).
Text Fold(TextView text) {
  // Callers find an offset in the folded text and cut the unfolded text there, so both must have
  // the same length. A lower-casing that changes the length is given up for the ASCII folding.
  Text folded(text);
  bool ascii = true;
  for (char16_t& unit : folded) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 32);
    ascii = ascii && unit < 0x80;
  }
  if (ascii) return folded;
  Text lowered = TextOf(StringOf(text).GetLower());
  return lowered.size() == text.size() ? lowered : folded;
}

bool StartsWith(TextView foldedText, TextView foldedPrefix) {
  return foldedText.size() >= foldedPrefix.size() && foldedText.compare(0, foldedPrefix.size(), foldedPrefix) == 0;
}

// Whether the text begins with the folder path as whole components: the
// prefix is followed by a separator or by nothing.
bool StartsWithFolder(TextView foldedText, TextView foldedFolder) {
  // With the folder "disk:app", the texts "disk:app" and "disk:app:x" match and "disk:apple" does
  // not. An empty folder matches nothing, so an unset app folder has no effect.
  if (foldedFolder.empty() || !StartsWith(foldedText, foldedFolder)) return false;
  return foldedFolder.back() == kColon || foldedText.size() == foldedFolder.size() ||
         foldedText[foldedFolder.size()] == kColon;
}

void ReplaceEvery(Text& text, TextView what, TextView with, size_t start) {
  // The search resumes at the replacement itself, so the new text must not contain the old one, or
  // the loop would not end.
  for (size_t found = text.find(what, start); found != Text::npos; found = text.find(what, found)) {
    text.replace(found, what.size(), with);
  }
}

// The normalisation of the translation (see NormalisePath).
Text Normalise(Text path, size_t start, bool trailingColon) {
  start = std::min(start, path.size());
  // In a Mac path "::" climbs one folder, so it is spelled out as ".." before the other separators
  // become ":". Done later, the "//" of "a//bc" would also turn into a climb instead of a single
  // separator.
  ReplaceEvery(path, u"::", u"/../", start);
  ReplaceEvery(path, u"/", u":", start);
  ReplaceEvery(path, u"\\", u":", start);
  Text output;
  output.reserve(path.size() + 1);
  // A full path begins with its volume's name, above which ".." never
  // climbs; a relative path begins with ":".
  const bool relativePath = path.empty() || path[0] == kColon;
  const auto endsComponent = [&](size_t i) { return i >= path.size() || path[i] == kColon; };
  for (size_t i = 0; i < path.size();) {
    // The rules look at a separator and the two units after it, so the
    // last two units are copied as they are: a final ":." or "::" stays.
    if (path[i] != kColon || i + 2 >= path.size()) {
      output += path[i++];
    } else if (path[i + 1] == u'.' && path[i + 2] == u'.' && endsComponent(i + 3)) {
      // Cuts the last component off the output: "disk:a:b::c" arrives here as "disk:a:b:..:c" and
      // ends as "disk:a:c". With no ":" left in the output, a volume name stays, so "disk:..:x"
      // gives "disk:x".
      const size_t last = output.rfind(kColon);
      if (last != Text::npos && last > 0) {
        output.resize(last);
      } else if (last == 0 || relativePath) {
        output.clear();
      }
      // Skips the separator and the two dots; the separator after them is left to begin the next
      // component.
      i += 3;
    } else if (path[i + 1] == u'.' && path[i + 2] != u'.') {
      // A "." after a separator is dropped with it: "dir:.:x" gives
      // "dir:x", and "dir:.x" gives "dirx".
      i += 2;
    } else if (path[i + 1] == kColon) {
      // A doubled separator counts as one here, since the climbing "::" has already been rewritten
      // from start onwards.
      output += kColon;
      i += 2;
    } else {
      output += path[i++];
    }
  }
  if (trailingColon && (output.empty() || output.back() != kColon)) output += kColon;
  return output;
}

// The two vectors run in parallel: the same index gives a path as listed and its folded form.
// Adding through Add keeps them in step.
struct FoldedList {
  std::vector<CString> strings;
  std::vector<Text> folded;

  void Add(CString const& string) {
    strings.push_back(string);
    folded.push_back(Fold(TextOf(string)));
  }
};

// The folded source is for matching, while the Mac path goes into results with its case kept.
struct DirectoryMapping {
  CMacFilePath::DirNames names;
  Text foldedSource;
  Text macPath;
};

// The class-wide tables of the translation.
struct Tables {
  CString currentDir;
  Text currentDirText;
  std::vector<Text> foldedVolumes;
  FoldedList absolutePaths;
  FoldedList shieldedFolders;
  CMacFilePath::FileNameMap fileMap;
  std::unordered_map<Text, Text> foldedFileMap;
  std::vector<DirectoryMapping> directoryMappings;
  CString windowsAppFolder;
  CString macAppFolder;
  Text foldedWindowsAppFolder;
  Text foldedMacAppFolder;
  Text macAppFolderText;
  bool mapAllFilenames = false;
  bool libraryConvertsPaths = false;
};

// The tables are constructed at the first call, so even a call made during static initialisation
// finds them ready.
Tables& State() {
  static Tables tables;
  return tables;
}

// The position of the final ":" of the first listed prefix that the path
// (normalised, with a final ":") begins with; nothing when none does.
std::optional<size_t> FindPrefix(TextView path, std::vector<Text> const& foldedPrefixes) {
  // The added final ":" lets a folder match its own entry: "Disk:App" becomes "disk:app:", matches
  // the prefix "disk:app:" and gives 8, which is one past the end of the path as passed.
  const Text normalised = Fold(Normalise(Text(path), 0, true));
  for (const Text& prefix : foldedPrefixes) {
    if (!prefix.empty() && StartsWith(normalised, prefix)) return prefix.size() - 1;
  }
  return std::nullopt;
}

// Replaces the leading folder of a path inside the app folder by its mapped Mac path. Empty text
// stands for the app folder itself. The text is changed only when the result is true.
bool MapDirectory(Text& text) {
  Tables& state = State();
  if (text.empty()) {
    text = state.macAppFolderText;
    return true;
  }
  const size_t skip = text[0] == kColon ? 1 : 0;
  const Text folded = Fold(TextView(text).substr(skip));
  // The first match wins, which relies on SetDirectoryMappings keeping longer sources in front.
  for (const DirectoryMapping& mapping : state.directoryMappings) {
    if (!StartsWithFolder(folded, mapping.foldedSource)) continue;
    // Steps over the separator after the folder too. With "data" mapped to "Disk:Files:", the text
    // ":data:x" has its rest at 1 + 4 + 1 = 6 and gives "Disk:Files:x". No separator is inserted,
    // so the Mac path must bring its own.
    const size_t rest = skip + mapping.foldedSource.size() + 1;
    text = mapping.macPath + (rest < text.size() ? text.substr(rest) : Text());
    return true;
  }
  return false;
}

Text MapFile(Text const& leaf) {
  const auto& map = State().foldedFileMap;
  const auto found = map.find(Fold(leaf));
  return found == map.end() ? leaf : found->second;
}

// Maps the leaf name first and then the folder, so a renamed leaf is carried along into the mapped
// folder.
Text ApplyMappings(Text const& path, TextView separator) {
  Tables& state = State();
  const size_t lastSeparator = path.rfind(separator);
  const size_t leafStart = lastSeparator == Text::npos ? 0 : lastSeparator + separator.size();
  Text result = path;
  // Shorter leaves are looked up only when all file names are to be mapped.
  if (path.size() - leafStart >= kLeafLengthAlwaysMapped || state.mapAllFilenames) {
    result = path.substr(0, leafStart) + MapFile(path.substr(leafStart));
  }
  const Text folded = Fold(result);
  // The part below the app folder, with its leading separator. A path equal to either app folder
  // leaves an empty part, which MapDirectory turns into the Mac app folder. If no folder mapping
  // applies, the full path is kept.
  std::optional<Text> folderPart;
  if (StartsWith(folded, Fold(separator))) {
    folderPart = result;
  } else if (StartsWithFolder(folded, state.foldedMacAppFolder)) {
    folderPart = result.substr(state.foldedMacAppFolder.size());
  } else if (StartsWithFolder(folded, state.foldedWindowsAppFolder)) {
    folderPart = result.substr(state.foldedWindowsAppFolder.size());
  }
  if (folderPart && MapDirectory(*folderPart)) result = *folderPart;
  const Text foldedResult = Fold(result);
  if (!state.foldedMacAppFolder.empty() && StartsWith(foldedResult, kBundleResourcesPrefix) &&
      !StartsWith(foldedResult, state.foldedMacAppFolder)) {
    if (StartsWith(foldedResult, state.foldedWindowsAppFolder) && !state.foldedWindowsAppFolder.empty()) {
      result = state.macAppFolderText + result.substr(state.foldedWindowsAppFolder.size());
    } else if (StartsWith(foldedResult, Fold(separator))) {
      result = state.macAppFolderText + result;
    }
  }
  return result;
}

// The name must come folded, as the volume names are stored that way.
bool IsMountedVolume(TextView foldedName) {
  const auto& volumes = State().foldedVolumes;
  return std::find(volumes.begin(), volumes.end(), foldedName) != volumes.end();
}

// The first component of a path that is neither relative nor a Mac path:
// up to its first ":", or "\", or "/"; nothing without a separator.
std::optional<TextView> FirstComponent(TextView path) {
  for (char16_t separator : {kColon, u'\\', u'/'}) {
    const size_t found = path.find(separator);
    if (found != TextView::npos) return path.substr(0, found);
  }
  return std::nullopt;
}

// Decides whether the input is absolute or relative to the current folder, then normalises and
// maps it. The start marks the end of a leading part whose separators are already right.
Text Translate(Text const& input) {
  Tables& state = State();
  const Text folded = Fold(input);
  Text path = input;
  size_t start = 0;
  bool relative = false;
  // The path after this prefix begins with a volume name: "\Volumes\Disk\a" is cut to "Disk\a" and
  // normalised to "Disk:a".
  if (StartsWith(folded, kVolumesPrefix)) {
    path = input.substr(kVolumesPrefix.size());
  } else if (!state.absolutePaths.folded.empty()) {
    const std::optional<size_t> prefix = FindPrefix(input, state.absolutePaths.folded);
    relative = !prefix;
    start = prefix.value_or(0);
  } else {
    const size_t shield = FindPrefix(input, state.shieldedFolders.folded).value_or(0);
    // The shield position comes from a path with an added final ":", so it may lie past the end of
    // the input; substr would throw there.
    const TextView rest = TextView(input).substr(std::min(shield, input.size()));
    const bool macPath = rest.find(kColon) != TextView::npos && rest.find(u'\\') == TextView::npos &&
                         rest.find(u'/') == TextView::npos;
    // Input that has ":" and no slash of either kind after the shielded part is returned
    // unchanged, without normalisation or mappings.
    if (macPath) return input;
    if (shield > 0) {
      start = shield;
    } else if (input.empty() || input[0] == u'.' || input[0] == kColon) {
      relative = true;
    } else {
      const std::optional<TextView> first = FirstComponent(folded);
      // With a volume "Disk" mounted, "Disk/a" is absolute, while "data/a" and a bare "a" belong
      // to the current folder.
      relative = !first || !IsMountedVolume(*first);
    }
  }
  if (relative) {
    // The joint gets a ":" unless the input brings one. From "Disk:Game", "data/a" gives
    // "Disk:Game:data/a" with start 9, so the folder's own text escapes the replacements. The
    // input "::x" climbs from there to "Disk:x".
    path = state.currentDirText + (!input.empty() && input[0] == kColon ? Text() : Text(1, kColon)) + input;
    start = state.currentDirText.size();
  }
  return ApplyMappings(Normalise(path, start, false), u":");
}

}  // namespace

// Objects.

CMacFilePath::CMacFilePath(CString const& path, ConvertPathMode mode) { SetPath(path, mode); }

CMacFilePath::~CMacFilePath() = default;

void CMacFilePath::SetPath(CString const& path, ConvertPathMode mode) {
  // Translate checks names against the volume list, so the list must be filled before the
  // translation below.
  UpdateVolumeList(false);
  mConvert = mode == kConvertPath || (mode == kLibraryDefault && GetLibraryConvertsPaths());
  // An empty path stays empty; translated, it would count as relative and turn into the current
  // folder.
  mPath = path.IsEmpty() ? CString("") : TranslatePath(path);
}

char const* CMacFilePath::GetMacPath() const { return mPath.GetUTF8(); }

unsigned long CMacFilePath::GetPathEncoding() { return kCFStringEncodingUTF8; }

CFile CMacFilePath::GetFile() const {
  // The alias is resolved in a copy, so the object keeps the path as translated.
  CString path = mPath;
  CFileUtilities::ResolveAliasPath(path);
  return CFile(path, kCFURLHFSPathStyle);
}

OSStatus CMacFilePath::GetFSSpec(FSSpec* spec) const {
  if (spec == nullptr) return paramErr;
  return GetFile().GetFSSpec(*spec);
}

CString CMacFilePath::GetFilename() const { return GetFile().GetFileName(); }

bool CMacFilePath::IsADirectory() const { return GetFile().DirectoryExists(); }

CString CMacFilePath::TranslatePath(CString const& path) const {
  return mConvert ? StringOf(Translate(TextOf(path))) : path;
}

// The class-wide tables.

void CMacFilePath::SetLibraryConvertsPaths(bool converts) { State().libraryConvertsPaths = converts; }

bool CMacFilePath::GetLibraryConvertsPaths() { return State().libraryConvertsPaths; }

void CMacFilePath::SetMapAllFilenames(bool mapAll) { State().mapAllFilenames = mapAll; }

CString CMacFilePath::GetCurrentDir() { return State().currentDir; }

// A raw path is stored without translation or check. Any other must lead to an existing folder, or
// the old current folder stays.
bool CMacFilePath::SetCurrentDir(CString const& path, bool raw) {
  Tables& state = State();
  CString folder = path;
  if (!raw) {
    if (path == CString(".")) return true;
    const CMacFilePath translated(path, kConvertPath);
    if (!translated.IsADirectory()) return false;
    folder = translated.GetPath();
    // Translate puts its own ":" after the current folder; a second one would read as a climb.
    CFileUtilities::StripTrailingSeparator(folder, kCFURLHFSPathStyle);
  }
  // Both forms must change together: GetCurrentDir returns one and Translate uses the other.
  state.currentDir = folder;
  state.currentDirText = TextOf(folder);
  return true;
}

void CMacFilePath::SetAppFolderMapping(CString const& windowsFolder, CString const& macFolder) {
  Tables& state = State();
  state.windowsAppFolder = windowsFolder;
  state.macAppFolder = macFolder;
  CFileUtilities::StripTrailingSeparator(state.windowsAppFolder, kCFURLHFSPathStyle);
  CFileUtilities::StripTrailingSeparator(state.macAppFolder, kCFURLHFSPathStyle);
  state.foldedWindowsAppFolder = Fold(TextOf(state.windowsAppFolder));
  state.macAppFolderText = TextOf(state.macAppFolder);
  state.foldedMacAppFolder = Fold(state.macAppFolderText);
  // This makes the absolute list non-empty and so switches Translate to deciding by that list. A
  // second call adds the new folder and leaves the earlier one listed.
  if (state.macAppFolder.IsNotEmpty()) AddAbsolutePath(state.macAppFolder);
}

CString CMacFilePath::GetAppFolderMapsTo() { return State().macAppFolder; }

void CMacFilePath::AddAbsolutePath(CString const& path) {
  Tables& state = State();
  if (path.IsEmpty()) return;
  // Duplicates are recognised after normalising and folding, so "Disk/App" and "disk:app:" make
  // one entry.
  const CString normalised = NormalisePath(path, 0, true);
  const Text folded = Fold(TextOf(normalised));
  const auto& listed = state.absolutePaths.folded;
  if (std::find(listed.begin(), listed.end(), folded) != listed.end()) return;
  state.absolutePaths.Add(normalised);
}

// Translate uses these folders only while no absolute path is listed.
void CMacFilePath::AddShieldedFolder(CString const& path) { State().shieldedFolders.Add(NormalisePath(path, 0, true)); }

void CMacFilePath::SetFileMappings(FileNameMap const& map) {
  Tables& state = State();
  state.fileMap = map;
  state.foldedFileMap.clear();
  // Of names that differ only in case, the first one met is kept, as emplace does not overwrite.
  for (const auto& [windowsName, macName] : map) state.foldedFileMap.emplace(Fold(TextOf(windowsName)), TextOf(macName));
}

void CMacFilePath::AppendToCurrentFileMappings(CString const& windowsName, CString const& macName) {
  Tables& state = State();
  // A Windows name that is already mapped keeps its earlier Mac name.
  if (state.fileMap.emplace(windowsName, macName).second) {
    state.foldedFileMap.emplace(Fold(TextOf(windowsName)), TextOf(macName));
  }
}

// Adds to the mappings already present, unlike SetFileMappings, which replaces them.
void CMacFilePath::SetDirectoryMappings(FileNameMap const& map) {
  Tables& state = State();
  for (const auto& [source, macPath] : map) {
    state.directoryMappings.push_back({{source, macPath}, Fold(TextOf(source)), TextOf(macPath)});
  }
  // Longer sources go first, so that "data:maps" is tried before "data", which would match the
  // same paths. Sources of equal length stay in the order they were added.
  std::stable_sort(state.directoryMappings.begin(), state.directoryMappings.end(),
                   [](DirectoryMapping const& a, DirectoryMapping const& b) { return CompareDirNames(a.names, b.names); });
  AddMappedPathsAsAbsolutePaths();
}

void CMacFilePath::AddMappedPathsAsAbsolutePaths() {
  // Listing the mapped targets makes a path that was already translated count as absolute when it
  // is translated again.
  for (const DirectoryMapping& mapping : State().directoryMappings) AddAbsolutePath(mapping.names.mMacPath);
}

void CMacFilePath::UpdateVolumeList(bool force) {
  Tables& state = State();
  if (force) state.foldedVolumes.clear();
  // A filled list is kept, so a volume mounted later is not noticed until a call with force.
  if (!state.foldedVolumes.empty()) return;
  CString name;
  short volume = 0;
  // Volume indexes start at 1, and the first error ends the list.
  for (short index = 1; CFileUtilities::GetIndVolume(index, name, volume) == noErr; ++index) {
    state.foldedVolumes.push_back(Fold(TextOf(name)));
  }
}

// The volume list is emptied as well; the next SetPath fills it again.
void CMacFilePath::ResetTables() { State() = Tables(); }

// The steps of the translation.

CString CMacFilePath::NormalisePath(CString const& path, long start, bool trailingColon) {
  return StringOf(Normalise(TextOf(path), static_cast<size_t>(std::max(0L, start)), trailingColon));
}

// Returns 0 when nothing matches. The listed prefixes are folded but not normalised here, so they
// should use ":" and end with it.
long CMacFilePath::FindPathInList(CString const& path, std::vector<CString> const& list) {
  std::vector<Text> folded;
  for (const CString& prefix : list) folded.push_back(Fold(TextOf(prefix)));
  return static_cast<long>(FindPrefix(TextOf(path), folded).value_or(0));
}

CString CMacFilePath::ApplyMappingsToPath(CString const& path, CString const& separator) {
  return StringOf(ApplyMappings(TextOf(path), TextOf(separator)));
}

bool CMacFilePath::MapDirectoryName(CString& text) {
  Text mapped = TextOf(text);
  if (!MapDirectory(mapped)) return false;
  text = StringOf(mapped);
  return true;
}

CString CMacFilePath::MapFileName(CString const& leaf) { return StringOf(MapFile(TextOf(leaf))); }

bool CMacFilePath::CompareDirNames(DirNames a, DirNames b) {
  // The comparison must be strict, because a sort requires that equal lengths order neither way.
  return a.mSourceName.GetLength() > b.mSourceName.GetLength();
}
