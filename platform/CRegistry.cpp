/*
 * Reads an XML file into a tree of CRegistryKey objects and writes that tree back as text. Both
 * Open methods set mFile and end in ReadRegistry, which makes the root and lets ParseTree fill it,
 * one key element inside another. WriteRegistry builds the whole text in memory through
 * WriteRegistryKey and AppendValue before it touches the file. Names and strings are escaped on
 * the way out and unescaped on the way in, so the two directions must stay in step. A null mRoot
 * means that no tree is held, and a false mMutable stops all writing.
 */
#include "CRegistry.h"

#include <charconv>
#include <cstring>
#include <new>
#include <string_view>

#include "CFileUtilities.h"
#include "CTextUtilities.h"

namespace {

// The deepest key's values lie inside the "registry" element and every key
// element above them: the parser must take that nesting.
static_assert(CRegistryKey::kMostDepth + 1 < kCFXMLParserMostElementDepth);

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr unsigned long kIndentPerLevel = 4;
constexpr char kHexDigits[] = "0123456789abcdef";

// Marks a UTF-16 unit that XML cannot carry; a noncharacter, which Unicode
// leaves to a program's internal use.
constexpr char16_t kEscapeUnit = 0xFDD0;
constexpr size_t kEscapedDigits = 4;

// Where the text will stand. A parser turns raw tabs and line feeds in an attribute into spaces,
// so those need references there but not in element text.
enum class Placement { kAttribute, kText };

std::u16string UnitsOf(CString const& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.GetWide()), text.GetLength());
}

CString StringOf(std::u16string_view units) {
  return CString(reinterpret_cast<const unsigned short*>(units.data()), static_cast<long>(units.size()));
}

// The size is asked for in UTF-8 bytes, since one UTF-16 unit can take up to three of them.
void AppendUtf8(std::string& out, CString const& text) {
  out.append(text.GetUTF8(), text.GetSizeForEncoding(kCFStringEncodingUTF8));
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Units that an XML 1.0 document cannot hold in any form, the surrogates
// (when unpaired) and the escape unit itself.
bool NeedsEscape(char16_t unit) {
  // Tab, line feed and carriage return are the only units below 0x20 that XML 1.0 allows.
  const bool control = unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r';
  return control || unit == 0xFFFE || unit == 0xFFFF || unit == kEscapeUnit || IsHighSurrogate(unit) ||
         IsLowSurrogate(unit);
}

// A valid surrogate pair is tested for first and copied whole, since NeedsEscape would accept
// either half for escaping. The unit 0x0001 becomes U+FDD0 followed by "0001", and U+FDD0 itself
// becomes U+FDD0 followed by "fdd0", which keeps the decoding unambiguous.
std::u16string EscapeUnits(std::u16string_view units) {
  std::u16string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      out += unit;
      out += units[++i];
    } else if (NeedsEscape(unit)) {
      out += kEscapeUnit;
      // Shifts of 12, 8, 4 and 0 give the digits from the highest down, so 0x001F is written
      // "001f".
      for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<char16_t>(kHexDigits[(unit >> shift) & 0xF]);
    } else {
      out += unit;
    }
  }
  return out;
}

int HexValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// The unit escaped at `at` (just after an escape unit), or -1.
long EscapedUnitAt(std::u16string_view units, size_t at) {
  // The caller passes at most units.size() as the position, so this subtraction cannot wrap below
  // zero.
  if (units.size() - at < kEscapedDigits) return -1;
  long value = 0;
  for (size_t i = at; i < at + kEscapedDigits; ++i) {
    const int digit = HexValue(units[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// An escape unit without four hexadecimal digits after it is copied as it stands, so nothing is
// dropped from such a text.
std::u16string UnescapeUnits(std::u16string_view units) {
  std::u16string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const long escaped = units[i] == kEscapeUnit ? EscapedUnitAt(units, i + 1) : -1;
    if (escaped < 0) {
      out += units[i];
    } else {
      out += static_cast<char16_t>(escaped);
      // Skips the four digits; the loop's own step passes the escape unit. From i = 0 this gives
      // 4, and the next unit read is 5.
      i += kEscapedDigits;
    }
  }
  return out;
}

bool IsXMLWhiteSpace(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r'; }

// A name or string as the file writes it.
CString EncodeForFile(CString const& text, Placement placement) {
  // Escaping comes before the XML encoding, which then meets only characters that XML can carry.
  // The numeric references are added afterwards, because encoding them would turn their ampersand
  // into an entity.
  const std::u16string encoded = UnitsOf(CTextUtilities::XMLEncodeString(StringOf(EscapeUnits(UnitsOf(text)))));
  // An empty text does not count as white space and stays empty. A text of one space is written as
  // "&#32;".
  bool onlyWhiteSpace = placement == Placement::kText && !encoded.empty();
  for (char16_t unit : encoded) onlyWhiteSpace = onlyWhiteSpace && IsXMLWhiteSpace(unit);
  std::u16string out;
  out.reserve(encoded.size());
  for (char16_t unit : encoded) {
    // A raw carriage return would be read back as a line feed, so it becomes a reference in both
    // placements.
    const bool reference = unit == u'\r' || onlyWhiteSpace ||
                           (placement == Placement::kAttribute && (unit == u'\t' || unit == u'\n'));
    if (!reference) {
      out += unit;
      continue;
    }
    out += u"&#";
    for (char c : std::to_string(static_cast<int>(unit))) out += static_cast<char16_t>(c);
    out += u';';
  }
  return StringOf(out);
}

// A name or string as the parser gives it (references decoded) back to
// what was written.
CString DecodeFromFile(CString const& text) { return StringOf(UnescapeUnits(UnitsOf(text))); }

// Compares the bits because == treats 0.0 and -0.0 as equal, and the sign of zero would then be
// lost.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Six decimals when they read back to the same number, else the shortest
// text that does; never depends on the locale.
std::string DoubleText(double value) {
  // The longest fixed form fits: a sign, 309 digits, the point and six decimals make 317
  // characters.
  char buffer[400];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  double readBack = 0.0;
  std::from_chars(buffer, written.ptr, readBack);
  // 0.5 reads back exactly and stays "0.500000". 1e-9 prints as "0.000000", which reads back as 0,
  // so the shortest form "1e-09" is used. A NaN never equals itself, hence the separate test that
  // both are NaN.
  if (written.ec == std::errc() && (SameBits(readBack, value) || (value != value && readBack != readBack))) {
    return std::string(buffer, written.ptr);
  }
  written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

// The type word, the closing quote and bracket, and the text of one value.
void AppendTypeAndText(std::string& out, CRegistryKey* key, CString const& name, UInt32 type) {
  // A type outside the switch keeps this word and an empty text, and ReadValue sets nothing for
  // it.
  const char* word = CRegistry::kTypeUnknown;
  std::string text;
  switch (type) {
    case CRegistryValue::kTypeBoolean:
      word = CRegistry::kTypeBoolean;
      text = key->GetBoolean(name, 0) != 0 ? CRegistry::kValueTrue : CRegistry::kValueFalse;
      break;
    case CRegistryValue::kTypeInteger:
      word = CRegistry::kTypeInteger;
      text = std::to_string(key->GetInteger(name, 0));
      break;
    case CRegistryValue::kTypeDouble:
      word = CRegistry::kTypeDouble;
      text = DoubleText(key->GetDouble(name, 0.0));
      break;
    case CRegistryValue::kTypeString:
      word = CRegistry::kTypeString;
      AppendUtf8(text, CRegistry::EncodeStringKey(key, name));
      break;
    case CRegistryValue::kTypeBinary:
      word = CRegistry::kTypeBinary;
      AppendUtf8(text, CRegistry::EncodeBinaryKey(key, name));
      break;
    default: break;
  }
  out += word;
  out += "\">";
  out += text;
}

void AppendValue(std::string& out, CRegistryKey* key, unsigned long index, unsigned long depth) {
  const CString name = key->GetValueNameByIndex(index);
  // Values stand one level deeper than their key: at depth 2 that is 8 + 4 = 12 spaces.
  out.append(kIndentPerLevel * depth + kIndentPerLevel, ' ');
  out += "<value name=\"";
  AppendUtf8(out, EncodeForFile(name, Placement::kAttribute));
  out += "\" type=\"";
  AppendTypeAndText(out, key, name, key->GetValueTypeByIndex(index));
  out += "</value>\n";
}

// The type word decides how the text is read, and a word that matches none of the five sets no
// value.
void ReadValue(CCFXMLTree& node, CRegistryKey* key) {
  const CString text = DecodeFromFile(node.GetElementEnclosedText());
  const CString type = node.GetElementAttribute(CString(CRegistry::kAttributeType));
  const CString name = DecodeFromFile(node.GetElementAttribute(CString(CRegistry::kAttributeName)));
  if (type == CString(CRegistry::kTypeBoolean)) {
    // Whatever is not the word for true reads as 0.
    key->SetBoolean(name, text == CString(CRegistry::kValueTrue) ? 1 : 0);
  } else if (type == CString(CRegistry::kTypeInteger)) {
    key->SetInteger(name, text.GetSInt32Value());
  } else if (type == CString(CRegistry::kTypeDouble)) {
    key->SetDouble(name, text.GetDoubleValue());
  } else if (type == CString(CRegistry::kTypeString)) {
    key->SetString(name, text);
  } else if (type == CString(CRegistry::kTypeBinary)) {
    CMemBuffer bytes;
    CRegistry::ParseBinary(text, &bytes);
    // A text that gives no bytes sets no value.
    if (bytes.GetBufferSize() > 0) key->SetBinary(name, bytes.GetBufferSize(), bytes.GetBufferData());
  }
}

}  // namespace

CRegistry::CRegistry() = default;

// Closing writes the tree, so changes made since the last Flush reach the file here.
CRegistry::~CRegistry() { Close(); }

OSStatus CRegistry::Open(CFile const& file) {
  mFile = file;
  return ReadRegistry();
}

OSStatus CRegistry::Open(CString const& path, short volume, unsigned long folderType, unsigned long creator,
                         unsigned long type) {
  // Kept for WriteRegistry, which applies them after each successful write of the file.
  mCreator = static_cast<OSType>(creator);
  mType = static_cast<OSType>(type);
  const CFile base = CFileUtilities::FindFolder(volume, static_cast<OSType>(folderType), true, CString(""));
  if (!base.DirectoryExists()) return dirNFErr;
  const CString leaf = CFileUtilities::GetFileNameFromPath(path, kCFURLHFSPathStyle);
  // The folder part keeps its trailing colon: "Prefs:App:data" has 14 characters and the leaf 4,
  // which leaves the 10 of "Prefs:App:".
  const CString folderPart = path.Left(path.GetLength() - leaf.GetLength());
  CFile folder;
  const OSStatus made =
      CFileUtilities::CreateNewDirectoryFromPath(base, folderPart, folder, nullptr, kCFURLHFSPathStyle);
  if (made != noErr) return made;
  mFile = folder.GetChild(leaf);
  return ReadRegistry();
}

OSStatus CRegistry::ReadRegistry() {
  // The root is made before the file is looked at, so GetRoot has a tree to give after each return
  // below, even when reading fails.
  mRoot = std::make_unique<CRegistryKey>(nullptr, CString(kRootKeyName));
  if (!mFile.FileExists()) return noErr;
  CCFXMLTree document;
  const OSStatus parsed = document.ParseTree(mFile);
  if (!document.IsValid()) {
    KeepFileAside();
    return parsed;
  }
  CCFXMLTree registry = document.GetChildElement(CString(kRootKeyName));
  if (!registry.IsValid()) {
    // Some other document: kept, since the next write would replace it.
    KeepFileAside();
    return parsed;
  }
  // The root is the context for the top level; ParseTree goes down into key elements itself and
  // passes the matching sub-key on.
  registry.ProcessTree(&ParseTree, false, mRoot.get());
  return parsed;
}

void CRegistry::KeepFileAside() {
  // With writing turned off the file is in no danger of being replaced, so it keeps its name.
  if (!mMutable) return;
  const CString name = mFile.GetFileName();
  const CFile folder = mFile.GetParent();
  const CFile aside = CFileUtilities::GenerateUniqueName(folder, name + CString(kUnreadableSuffix), false, false);
  // The rename is done through a copy of mFile. Afterwards mFile is built again from the folder
  // and the old name, so the next write goes to the original place and not to the file set aside.
  CFile unreadable = mFile;
  if (!aside.IsSpecified() || unreadable.Rename(aside.GetFileName(), false) != noErr) {
    // Writing stays off until SetMutable turns it on again; changes to the tree then live in
    // memory only.
    mMutable = false;
    return;
  }
  mFile = folder.GetChild(name);
}

OSStatus CRegistry::WriteRegistry() {
  if (!mMutable || !mRoot) return noErr;
  // An empty tree and a missing file mean the same, since ReadRegistry starts empty without a
  // file. The result of the deletion is not passed on.
  if (mRoot->GetSubKeyCount() == 0 && mRoot->GetValueCount() == 0) {
    mFile.Delete(false);
    return noErr;
  }
  // The text is complete before WriteData is called, so running out of memory while building it
  // leaves the file as it was.
  try {
    std::string text(kDeclaration);
    WriteRegistryKey(text, mRoot.get(), 0);
    CMemBuffer buffer;
    if (!buffer.SetBufferSize(text.size(), false)) return memFullErr;
    std::memcpy(buffer.GetBufferData(), text.data(), text.size());
    const OSStatus written = CFileUtilities::WriteData(mFile, buffer);
    if (written != noErr) return written;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  // Reached only after a successful write. One non-zero code is enough for both to be set.
  if (mCreator == 0 && mType == 0) return noErr;
  return mFile.SetFileCreatorAndType(mCreator, mType);
}

OSStatus CRegistry::WriteRegistryKey(std::string& text, CRegistryKey* key, unsigned long depth) {
  // Compares the pointer and not the name, so a sub-key that happens to be called "registry" is
  // still written as a key element.
  const bool isRoot = key == mRoot.get();
  if (isRoot) {
    text += "<registry>\n";
  } else {
    text.append(kIndentPerLevel * depth, ' ');
    text += "<key name=\"";
    AppendUtf8(text, EncodeForFile(key->GetName(), Placement::kAttribute));
    text += "\">\n";
  }
  for (unsigned long i = 0; i < key->GetValueCount(); ++i) AppendValue(text, key, i, depth);
  // The root is at depth 0 and its sub-keys get depth 1, which indents them by 4 spaces.
  for (unsigned long i = 0; i < key->GetSubKeyCount(); ++i) WriteRegistryKey(text, key->GetSubKeyByIndex(i), depth + 1);
  if (isRoot) {
    text += "</registry>\n";
  } else {
    text.append(kIndentPerLevel * depth, ' ');
    text += "</key>\n";
  }
  return noErr;
}

CString CRegistry::EncodeStringKey(CRegistryKey* key, CString const& name) {
  return EncodeForFile(key->GetString(name, CString("")), Placement::kText);
}

CString CRegistry::EncodeBinaryKey(CRegistryKey* key, CString const& name) {
  // The size is 0 when there is no such value, so the loop below never reads through a null
  // pointer.
  unsigned long size = 0;
  const auto* bytes = static_cast<const UInt8*>(key->GetBinary(name, size));
  std::string hex(size * 2, '0');
  for (unsigned long i = 0; i < size; ++i) {
    // The high half of a byte comes first: 0x3F gives "3f".
    hex[2 * i] = kHexDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
  }
  return CString(hex.data(), static_cast<long>(hex.size()), kCFStringEncodingASCII);
}

void CRegistry::ParseBinary(CString const& text, CMemBuffer* bytes) {
  // Integer division drops an unpaired last character: "3fA" has one pair and gives the single
  // byte 0x3F.
  const unsigned long count = text.GetLength() / 2;
  if (bytes == nullptr || count == 0 || !bytes->SetBufferSize(count, false)) return;
  auto* out = static_cast<UInt8*>(bytes->GetBufferData());
  for (unsigned long i = 0; i < count; ++i) {
    const int high = HexValue(static_cast<char16_t>(text.GetAt(2 * i)));
    const int low = HexValue(static_cast<char16_t>(text.GetAt(2 * i + 1)));
    // A bad pair still fills its place, so the bytes after it keep their positions: "zz3f" gives
    // 0x00, 0x3F.
    out[i] = high >= 0 && low >= 0 ? static_cast<UInt8>(high << 4 | low) : 0;
  }
}

// The callback for ProcessTree. The context must point to a CRegistryKey, as it is used without a
// check. Nodes that are not elements, such as the white space of the indentation, are skipped.
void CRegistry::ParseTree(CCFXMLTree& node, unsigned long, void* key) {
  auto* target = static_cast<CRegistryKey*>(key);
  if (node.GetType() != CCFXMLTree::kNodeElement) return;
  const CString element = node.GetData();
  if (element == CString(kElementValue)) {
    ReadValue(node, target);
  } else if (element == CString(kElementKey)) {
    // Key elements repeated under one name fill the same sub-key, because CreateSubKey returns the
    // one already there; later values then replace earlier ones.
    const CString name = DecodeFromFile(node.GetElementAttribute(CString(kAttributeName)));
    // A key deeper than a tree may hold is left out with its content.
    if (CRegistryKey* subKey = target->CreateSubKey(name)) node.ProcessTree(&ParseTree, false, subKey);
  }
}

OSStatus CRegistry::Flush() { return mRoot ? WriteRegistry() : OSStatus{noErr}; }

// The tree is let go even when the write fails, so the returned status is the only sign of lost
// changes. A second call finds no tree and writes nothing, which lets the destructor follow an
// explicit Close.
OSStatus CRegistry::Close() {
  if (!mRoot) return noErr;
  const OSStatus written = WriteRegistry();
  mRoot.reset();
  return written;
}
