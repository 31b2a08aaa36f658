// Font families by name over fontconfig, and font files activated as
// fontconfig application fonts.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ATSFont.h"
#include "CFString.h"
#include "fonts_internal.h"

namespace {

// Turns font names into family numbers, numbers into fontconfig families and those into font
// files, and adds or drops application fonts for the process. A name passes through the alias
// table, must be listed by fontconfig, and only then gets a number; going back, a number gives a
// family name that fontconfig matches to a file and face index. Listing counts are cached, so
// activation and deactivation must clear them whenever the set of fonts changes. Family numbers
// outlive both.
constexpr const char* kSystemFamily = "Liberation Sans";  // the window system's control font
constexpr const char* kApplicationFamily = "DejaVu Sans";
// Numbers from here to 32766 are handed out in order of first lookup, well clear of the fixed
// families 0 and 1.
constexpr FMFontFamily kFirstLookedUpFamily = 1024;

// Faces the programs name, and the faces that stand in for them.
struct Alias {
  // Must be in lower case, since it is compared with a lowered name.
  const char* name;
  const char* family;
};
constexpr Alias kAliases[] = {
    {"arial", "Liberation Sans"},          {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},  {"microsoft sans serif", "Liberation Sans"},
    {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},    {"courier", "Liberation Mono"},
    {"tahoma", "DejaVu Sans"},             {"verdana", "DejaVu Sans"},
    {"geneva", "DejaVu Sans"},             {"lucida grande", "DejaVu Sans"},
    {"monaco", "DejaVu Sans Mono"},        {"new york", "DejaVu Serif"},
    {"quorvin", "DejaVu Sans"},  // until the game's own font file is activated
};

std::string Lowered(std::string text) {
  // The parameter is an unsigned char because tolower is undefined for negative values, which
  // bytes of UTF-8 text can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}


using PatternPointer = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
using FontSetPointer = std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)>;
using ObjectSetPointer = std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)>;

// The counts asked before: every text drawn looks its face up, and a
// fontconfig listing costs far more than the drawing. The application
// fonts are the only ones that change while the program runs; adding or
// removing one forgets the counts.
std::map<std::pair<std::string, std::string>, int>& CountedFonts() {
  static std::map<std::pair<std::string, std::string>, int> counted;
  return counted;
}

int ListFonts(const char* object, const std::string& value);

// How many fonts fontconfig lists for the property (FC_FAMILY, FC_FILE).
int CountFonts(const char* object, const std::string& value) {
  const auto key = std::make_pair(std::string(object), value);
  const auto found = CountedFonts().find(key);
  // A count of zero is remembered too, so a font that was absent stays absent here until the
  // counts are cleared.
  if (found != CountedFonts().end()) return found->second;
  const int count = ListFonts(object, value);
  CountedFonts().emplace(key, count);
  return count;
}

int ListFonts(const char* object, const std::string& value) {
  PatternPointer pattern(FcPatternCreate(), &FcPatternDestroy);
  // Only the family is asked for, and fontconfig merges equal results, so several faces of one
  // family may count once. Callers only compare the count with zero.
  ObjectSetPointer objects(FcObjectSetBuild(FC_FAMILY, nullptr), &FcObjectSetDestroy);
  if (!pattern || !objects) return 0;
  FcPatternAddString(pattern.get(), object, reinterpret_cast<const FcChar8*>(value.c_str()));
  FontSetPointer fonts(FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  return fonts ? fonts->nfont : 0;
}

struct FamilyTable {
  // Both maps gain their entries together and never lose them, which is why a number keeps its
  // meaning after its font is deactivated.
  std::map<std::string, FMFontFamily> byName;  // lower-cased fontconfig family
  std::map<FMFontFamily, std::string> names;
  FMFontFamily next = kFirstLookedUpFamily;
};

FamilyTable& Families() {
  static FamilyTable table;
  return table;
}

FMFontFamily FamilyNumberOf(const std::string& fontconfigName) {
  FamilyTable& table = Families();
  const std::string key = Lowered(fontconfigName);
  // The two fixed families are recognised before the table is searched: "Arial" becomes Liberation
  // Sans and so 0, "Tahoma" becomes DejaVu Sans and so 1.
  if (key == Lowered(kSystemFamily)) return kSystemFontFamily;
  if (key == Lowered(kApplicationFamily)) return kApplicationFontFamily;
  const auto found = table.byName.find(key);
  if (found != table.byName.end()) return found->second;
  // Stops before the increment below could push the 16-bit counter past its range.
  if (table.next == INT16_MAX) return kInvalidFontFamily;
  const FMFontFamily family = table.next++;
  table.byName.emplace(key, family);
  // Keeps the spelling of the first lookup; later spellings that differ only in case share the
  // number.
  table.names.emplace(family, fontconfigName);
  return family;
}

// The files activated for the process, by container.
struct Activations {
  // One path may stand under two containers; dropping one still leaves the other to be added
  // again.
  std::map<ATSFontContainerRef, std::string> files;
  ATSFontContainerRef next = 1;
};

Activations& Activated() {
  static Activations activations;
  return activations;
}

}  // namespace

// Uses a CFString as the converter and releases it once the units are copied out; gives an empty
// string when none can be made.
std::u16string fonthost::UnitsOfMacRoman(const uint8_t* bytes, size_t length) {
  CFStringRef text = CFStringCreateWithBytes(bytes, static_cast<CFIndex>(length), kCFStringEncodingMacRoman, false);
  if (text == nullptr) return {};
  std::u16string units(static_cast<size_t>(CFStringGetLength(text)), u'\0');
  CFStringGetCharacters(text, CFRangeMake(0, static_cast<CFIndex>(units.size())), reinterpret_cast<UniChar*>(units.data()));
  CFRelease(text);
  return units;
}

std::string fonthost::Utf8OfMacRoman(const uint8_t* bytes, size_t length) {
  CFStringRef text = CFStringCreateWithBytes(bytes, static_cast<CFIndex>(length), kCFStringEncodingMacRoman, false);
  if (text == nullptr) return {};
  const CFRange all = CFRangeMake(0, CFStringGetLength(text));
  // A Mac Roman character takes at most three bytes in UTF-8, as the bullet does, so this is
  // always room enough; the string is cut to the bytes used afterwards.
  std::string utf8(length * 3, '\0');
  CFIndex used = 0;
  CFStringGetBytes(text, all, kCFStringEncodingUTF8, 0, false, reinterpret_cast<UInt8*>(utf8.data()),
                   static_cast<CFIndex>(utf8.size()), &used);
  CFRelease(text);
  utf8.resize(static_cast<size_t>(used));
  return utf8;
}

std::string fonthost::FontconfigFamilyOf(FMFontFamily family) {
  if (family == kSystemFontFamily) return kSystemFamily;
  const auto found = Families().names.find(family);
  // Family 1 is never in the table, so it takes this fallback too, as do kInvalidFontFamily and
  // numbers not handed out.
  return found != Families().names.end() ? found->second : kApplicationFamily;
}

// The family fontconfig knows the name by: the stand-in of a face the
// programs name, except for the game's own face once its file is active.
std::string FontconfigNameOf(const std::string& name) {
  const std::string lowered = Lowered(name);
  if (lowered == "quorvin" && CountFonts(FC_FAMILY, "Quorvin") > 0) return "Quorvin";
  for (const Alias& alias : kAliases) {
    if (lowered == alias.name) return alias.family;
  }
  return name;
}

FMFontFamily FMGetFontFamilyFromName(ConstStr255Param name) {
  if (name == nullptr || name[0] == 0) return kInvalidFontFamily;
  const std::string utf8 = fonthost::Utf8OfMacRoman(name + 1, name[0]);
  if (utf8.empty()) return kInvalidFontFamily;
  const std::string family = FontconfigNameOf(utf8);
  // Matching a file later accepts any name and picks the nearest face, so a missing family must be
  // caught here. It also keeps unlisted names from using up numbers.
  if (CountFonts(FC_FAMILY, family) == 0) return kInvalidFontFamily;
  return FamilyNumberOf(family);
}

bool fonthost::FontFileOf(FMFontFamily family, Style style, std::string& file, int& index) {
  return FontFileOfFamilyName(FontconfigFamilyOf(family), style, file, index);
}

// Builds a pattern from family, weight and slant and takes fontconfig's best match. Style bits
// other than bold and italic play no part. On failure, file and index are left as they were.
bool fonthost::FontFileOfFamilyName(const std::string& name, Style style, std::string& file, int& index) {
  PatternPointer pattern(FcPatternCreate(), &FcPatternDestroy);
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, (style & bold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, (style & italic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // fontconfig expects both substitutions before a match: the first applies the configured rules,
  // the second fills in what is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPointer match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
  FcChar8* path = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) return false;
  // The path belongs to the match, so it is copied before the match is destroyed on return.
  file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return true;
}

OSStatus ATSFontActivateFromFileSpecification(const FSSpec* file, ATSFontContext context, ATSFontFormat, void*,
                                              ATSOptionFlags, ATSFontContainerRef* container) {
  if (file == nullptr || container == nullptr || context != kATSFontContextLocal) return paramErr;
  FSRef ref;
  if (const OSErr error = FSpMakeFSRef(file, &ref); error != noErr) return error;
  UInt8 path[4096];
  if (const OSStatus error = FSRefMakePath(&ref, path, sizeof path); error != noErr) return error;
  const std::string posixPath(reinterpret_cast<const char*>(path));
  // Cleared before the count below, which could otherwise return a zero remembered from before the
  // file was added.
  CountedFonts().clear();
  // Being added is not enough: the file must also show up in the listing. On failure the container
  // is not written.
  if (!FcConfigAppFontAddFile(nullptr, path) || CountFonts(FC_FILE, posixPath) == 0) return kATSInvalidFontAccess;
  Activations& activations = Activated();
  *container = activations.next++;
  // The path is kept because deactivating another container means adding this file again.
  activations.files.emplace(*container, posixPath);
  return noErr;
}

OSStatus ATSFontDeactivate(ATSFontContainerRef container, void*, ATSOptionFlags) {
  Activations& activations = Activated();
  // Erased first, so that the loop below adds back only the files still active.
  if (activations.files.erase(container) == 0) return paramErr;
  // fontconfig forgets application fonts only all together: the others
  // are added again.
  FcConfigAppFontClear(nullptr);
  CountedFonts().clear();
  for (const auto& [other, path] : activations.files) {
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
  }
  return noErr;
}
