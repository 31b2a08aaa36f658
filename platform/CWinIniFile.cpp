#include "CWinIniFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CFileUtilities.h"

namespace {

constexpr int kLineBufferSize = 1024;
constexpr OSType kUnknownCreator = 0x3F3F3F3F;  // '????'
constexpr OSType kTextType = 0x54455854;        // 'TEXT'

CString TrimSet() { return CString(" \t\r\n"); }

CString Trimmed(CString const& text) {
  CString trimmed = text;
  trimmed.TrimAll(TrimSet());
  return trimmed;
}

unsigned long IniEncoding() { return CTextUtilities::GetDefaultTextEncoding(); }

void AppendNarrow(std::string& out, CString const& text) { out += text.GetNarrow(IniEncoding()); }

// The file as the writer writes the sections.
std::string FileText(std::list<WinIniSection> const& sections) {
  std::string text;
  for (const WinIniSection& section : sections) {
    if (section.keys.empty()) continue;
    text += "[";
    AppendNarrow(text, section.name);
    text += "]\n";
    for (const WinIniKeyValue& pair : section.keys) {
      if (pair.value.IsEmpty()) continue;
      AppendNarrow(text, pair.key);
      text += "=";
      AppendNarrow(text, pair.value);
      text += "\n";
    }
    text += "\n";
  }
  return text;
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
    return fnfErr;
  }
  // The date before reading: a change made while reading shows at the
  // next check.
  const CDateTime date = mFile.GetModificationDate();
  if (!(date != mDate)) return noErr;
  mDate = date;
  FILE* file = CFileUtilities::OpenStdioFile(mFile, "r");
  if (file == nullptr) return permErr;
  ReadSections(file);
  std::fclose(file);
  return noErr;
}

void CWinIniFile::ReadSections(FILE* file) {
  mSections.clear();
  WinIniSection* current = nullptr;
  char line[kLineBufferSize];
  while (CFileUtilities::ReadLine(line, kLineBufferSize, file) != nullptr) {
    if (line[0] != '[') {
      ReadKeyLine(line, current);
      continue;
    }
    const char* end = std::strchr(line + 1, ']');
    const long length = end != nullptr ? end - (line + 1) : static_cast<long>(std::strlen(line + 1));
    current = AddSection(CString(line + 1, length, IniEncoding()));
  }
}

void CWinIniFile::ReadKeyLine(char const* line, WinIniSection* section) {
  CString text(line, -1, IniEncoding());
  const int comment = text.Find(CString(";"));
  if (comment >= 0) text = text.Left(static_cast<unsigned long>(comment));
  const int equals = text.Find(CString("="));
  if (equals < 0) return;
  const CString key = text.Left(static_cast<unsigned long>(equals));
  const CString value = text.Mid(static_cast<unsigned long>(equals) + 1);
  // A value part holding only the line's end still makes a pair.
  if (key.IsNotEmpty() && value.IsNotEmpty()) AddKeyValue(section, key, value);
}

OSStatus CWinIniFile::Flush(bool force) {
  if (mFile.GetModificationDate() != mDate && !force) {
    Update();
    return fBsyErr;
  }
  if (!mDirty) return noErr;
  const bool existed = mFile.FileExists();
  const std::string text = FileText(mSections);
  CMemBuffer buffer;
  if (!buffer.SetBufferSize(text.size(), false)) return memFullErr;
  if (!text.empty()) std::memcpy(buffer.GetBufferData(), text.data(), text.size());
  const OSStatus written = CFileUtilities::WriteData(mFile, buffer);
  if (written != noErr) return written;
  const OSStatus result = existed ? OSStatus{noErr} : mFile.SetFileCreatorAndType(kUnknownCreator, kTextType);
  mDate = mFile.GetModificationDate();
  mDirty = false;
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
