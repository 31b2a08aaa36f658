#include "CWinIniFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "CFileUtilities.h"

namespace {

constexpr int kLineBufferSize = 1024;
// The largest ini file read: settings files stay far below it, and a larger
// file is refused (and so never written over) before any of it is read.
constexpr unsigned long long kLargestIniFile = 64ULL << 20;
constexpr OSType kUnknownCreator = 0x3F3F3F3F;  // '????'
constexpr OSType kTextType = 0x54455854;        // 'TEXT'
constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUTF16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUTF16BigEndianMark = "\xFE\xFF";

CString TrimSet() { return CString(" \t\r\n"); }

CString Trimmed(CString const& text) {
  CString trimmed = text;
  trimmed.TrimAll(TrimSet());
  return trimmed;
}

unsigned long IniEncoding() { return CTextUtilities::GetDefaultTextEncoding(); }

// The file as the writer writes the sections, in the encoding.
std::string FileText(std::list<WinIniSection> const& sections, unsigned long encoding) {
  std::string text;
  const auto append = [&text, encoding](CString const& part) { text += part.GetNarrow(encoding); };
  for (const WinIniSection& section : sections) {
    if (section.keys.empty()) continue;
    text += "[";
    append(section.name);
    text += "]\n";
    for (const WinIniKeyValue& pair : section.keys) {
      if (pair.value.IsEmpty()) continue;
      append(pair.key);
      text += "=";
      append(pair.value);
      text += "\n";
    }
    text += "\n";
  }
  return text;
}

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool HasLoneSurrogate(std::u16string_view units) {
  for (size_t i = 0; i < units.size(); ++i) {
    if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      ++i;
    } else if (IsSurrogate(units[i])) {
      return true;
    }
  }
  return false;
}

// UTF-16 bytes in the byte order to UTF-8; false when they are no whole
// UTF-16 text (an odd byte at the end, an unpaired surrogate).
bool UTF16ToUTF8(std::string_view bytes, bool bigEndian, std::string& utf8) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]), second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  const CString text(reinterpret_cast<const unsigned short*>(units.data()), static_cast<long>(units.size()));
  utf8.assign(text.GetUTF8(), text.GetSizeForEncoding(kCFStringEncodingUTF8));
  return bytes.size() % 2 == 0 && !HasLoneSurrogate(units);
}

// UTF-8 text as UTF-16 bytes in the byte order, after the byte-order mark.
std::string UTF16Bytes(std::string const& utf8, bool bigEndian) {
  const CString text(utf8.data(), static_cast<long>(utf8.size()), kCFStringEncodingUTF8);
  std::string bytes(bigEndian ? kUTF16BigEndianMark : kUTF16LittleEndianMark);
  const unsigned short* units = text.GetWide();
  for (unsigned long i = 0; i < text.GetLength(); ++i) {
    const char high = static_cast<char>(units[i] >> 8), low = static_cast<char>(units[i] & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

}  // namespace

CWinIniFile::CWinIniFile(CFile const& file, bool autoFlush) : mFile(file) {
  Update();
  mAutoFlush = autoFlush;
}

CWinIniFile::~CWinIniFile() {
  if (mDirty) Flush(true);
}

OSStatus CWinIniFile::Update() {
  if (!mFile.FileExists()) {
    mDate = mFile.GetModificationDate();
    mNotReadWhole = false;
    return fnfErr;
  }
  // The date before reading: a change made while reading shows at the
  // next check.
  const CDateTime date = mFile.GetModificationDate();
  if (!(date != mDate)) return noErr;
  mDate = date;
  CMemBuffer bytes;
  mNotReadWhole = CFileUtilities::ReadData(mFile, bytes, kLargestIniFile) != noErr || !ReadSections(bytes);
  return mNotReadWhole ? OSStatus{permErr} : OSStatus{noErr};
}

bool CWinIniFile::ReadSections(CMemBuffer const& bytes) {
  mSections.clear();
  const std::string_view text(static_cast<const char*>(bytes.GetBufferData()), bytes.GetBufferSize());
  const auto startsWith = [&text](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
  if (startsWith(kUTF8Mark)) {
    mForm = TextForm::kUTF8;
    return ReadLines(std::string(text.substr(kUTF8Mark.size())), kCFStringEncodingUTF8);
  }
  const bool bigEndian = startsWith(kUTF16BigEndianMark);
  if (bigEndian || startsWith(kUTF16LittleEndianMark)) {
    mForm = bigEndian ? TextForm::kUTF16BigEndian : TextForm::kUTF16LittleEndian;
    std::string utf8;
    const bool whole = UTF16ToUTF8(text.substr(kUTF16BigEndianMark.size()), bigEndian, utf8);
    return ReadLines(utf8, kCFStringEncodingUTF8) && whole;
  }
  mForm = TextForm::kDefaultEncoding;
  return ReadLines(std::string(text), IniEncoding());
}

bool CWinIniFile::ReadLines(std::string const& text, unsigned long encoding) {
  if (text.empty()) return true;
  FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (file == nullptr) return false;
  // A NUL byte ends the text of its line: such a line is not held whole.
  bool whole = text.find('\0') == std::string::npos;
  WinIniSection* current = nullptr;
  std::string line;
  char piece[kLineBufferSize];
  for (;;) {
    const bool more = CFileUtilities::ReadLine(piece, kLineBufferSize, file) != nullptr;
    if (more) line += piece;
    // A line longer than the buffer comes in pieces: it is held whole, so
    // that a long value is neither cut nor split into a second key, and is
    // written back as it was read.
    if (more && (line.empty() || line.back() != '\n')) continue;
    if (line.empty()) break;
    if (line[0] != '[') {
      whole = ReadKeyLine(line.c_str(), encoding, current) && whole;
    } else {
      const std::size_t end = line.find(']', 1);
      const std::string name = line.substr(1, end != std::string::npos ? end - 1 : line.size() - 1);
      const CString decoded(name.c_str(), static_cast<long>(name.size()), encoding);
      whole = whole && (name.empty() || decoded.IsNotEmpty());
      current = AddSection(decoded);
    }
    line.clear();
    if (!more) break;
  }
  std::fclose(file);
  return whole;
}

bool CWinIniFile::ReadKeyLine(char const* line, unsigned long encoding, WinIniSection* section) {
  CString text(line, -1, encoding);
  if (text.IsEmpty()) return line[0] == '\0';
  const int comment = text.Find(CString(";"));
  if (comment >= 0) text = text.Left(static_cast<unsigned long>(comment));
  const int equals = text.Find(CString("="));
  if (equals < 0) return true;
  const CString key = text.Left(static_cast<unsigned long>(equals));
  const CString value = text.Mid(static_cast<unsigned long>(equals) + 1);
  // A value part holding only the line's end still makes a pair.
  if (key.IsNotEmpty() && value.IsNotEmpty()) AddKeyValue(section, key, value);
  return true;
}

std::string CWinIniFile::FileBytes() const {
  switch (mForm) {
    case TextForm::kUTF8: return std::string(kUTF8Mark) + FileText(mSections, kCFStringEncodingUTF8);
    case TextForm::kUTF16LittleEndian: return UTF16Bytes(FileText(mSections, kCFStringEncodingUTF8), false);
    case TextForm::kUTF16BigEndian: return UTF16Bytes(FileText(mSections, kCFStringEncodingUTF8), true);
    case TextForm::kDefaultEncoding: break;
  }
  return FileText(mSections, IniEncoding());
}

OSStatus CWinIniFile::Flush(bool force) {
  if (mFile.GetModificationDate() != mDate && !force) {
    Update();
    return fBsyErr;
  }
  if (!mDirty) return noErr;
  const bool existed = mFile.FileExists();
  // What was not read would be lost: the file is left as it is.
  if (existed && mNotReadWhole) return permErr;
  const std::string text = FileBytes();
  CMemBuffer buffer;
  if (!buffer.SetBufferSize(text.size(), false)) return memFullErr;
  if (!text.empty()) std::memcpy(buffer.GetBufferData(), text.data(), text.size());
  const OSStatus written = CFileUtilities::WriteData(mFile, buffer);
  if (written != noErr) return written;
  const OSStatus result = existed ? OSStatus{noErr} : mFile.SetFileCreatorAndType(kUnknownCreator, kTextType);
  mDate = mFile.GetModificationDate();
  mDirty = false;
  mNotReadWhole = false;
  return result;
}

CString CWinIniFile::GetString(CString const& section, CString const& key) {
  Update();
  const WinIniKeyValue* pair = FindKeyValue(section, key);
  return pair != nullptr ? pair->value : CString("");
}

SInt32 CWinIniFile::GetSInt32Value(CString const& section, CString const& key) {
  return GetString(section, key).GetSInt32Value();
}

bool CWinIniFile::HasKey(CString const& section, CString const& key) const {
  return FindKeyValue(section, key) != nullptr;
}

CStringList CWinIniFile::GetKeys(CString const& section) const {
  CStringList keys;
  if (const WinIniSection* found = FindSection(section)) {
    for (const WinIniKeyValue& pair : found->keys) keys.push_back(pair.key);
  }
  return keys;
}

CStringList CWinIniFile::GetSections() const {
  CStringList names;
  for (const WinIniSection& section : mSections) names.push_back(section.name);
  return names;
}

void CWinIniFile::SetString(CString const& section, CString const& key, CString const& value, bool mark) {
  const CString sectionName = Trimmed(section);
  const CString keyName = Trimmed(key);
  if (WinIniKeyValue* pair = FindKeyValue(sectionName, keyName)) {
    pair->value = Trimmed(value);
  } else {
    WinIniSection* target = FindSection(sectionName);
    AddKeyValue(target != nullptr ? target : AddSection(sectionName), keyName, value);
  }
  if (mark) MarkChanged();
}

bool CWinIniFile::RemoveSection(CString const& section, bool mark) {
  const auto removed =
      mSections.remove_if([&section](const WinIniSection& candidate) { return candidate.name.EqualNoCase(section); });
  if (mark) MarkChanged();
  return removed > 0;
}

void CWinIniFile::MarkChanged() {
  mDirty = true;
  if (mAutoFlush) Flush(true);
}

WinIniSection* CWinIniFile::FindSection(CString const& section) {
  return const_cast<WinIniSection*>(static_cast<CWinIniFile const*>(this)->FindSection(section));
}

WinIniSection const* CWinIniFile::FindSection(CString const& section) const {
  for (const WinIniSection& candidate : mSections) {
    if (candidate.name.EqualNoCase(section)) return &candidate;
  }
  return nullptr;
}

WinIniKeyValue* CWinIniFile::FindKeyValue(CString const& section, CString const& key) {
  return const_cast<WinIniKeyValue*>(static_cast<CWinIniFile const*>(this)->FindKeyValue(section, key));
}

WinIniKeyValue const* CWinIniFile::FindKeyValue(CString const& section, CString const& key) const {
  const WinIniSection* found = FindSection(section);
  if (found == nullptr) return nullptr;
  for (const WinIniKeyValue& pair : found->keys) {
    if (pair.key.EqualNoCase(key)) return &pair;
  }
  return nullptr;
}

WinIniSection* CWinIniFile::AddSection(CString const& name) {
  mSections.push_back(WinIniSection{Trimmed(name), {}});
  return &mSections.back();
}

WinIniKeyValue* CWinIniFile::AddKeyValue(WinIniSection* section, CString const& key, CString const& value) {
  if (section == nullptr) return nullptr;
  section->keys.push_back(WinIniKeyValue{Trimmed(key), Trimmed(value)});
  return &section->keys.back();
}
