// A Windows-style ini file held in memory: its sections in file order, each
// with its keys and values in file order.
//
// The file is 8-bit text in the library's default text encoding, or, when
// it begins with a byte-order mark, UTF-8 or UTF-16 (either byte order),
// written back in the same form. A line
// starting with "[" opens a section (its name runs to the first "]");
// other lines are cut at their first ";" and split at their first "=" into
// a key and a value; lines without "=", and key lines before the first
// section, are skipped. Lines end with CR, LF, CR LF or LF CR and are read
// whole, however long (a file is read only up to 64 MB). The writer writes each
// section that has keys as "[name]", then "key=value" for each key whose
// value is not empty, then an empty line, every line ending with LF.
//
// Names and values are stored trimmed of spaces, tabs, carriage returns and
// line feeds; lookups ignore case and take the first match in order.
//
// The file is read again whenever its modification date has changed since
// the last read or write: the sections read then replace those held, so
// that changes not yet written give way to the file. It is written whole to
// a new file beside it that then replaces it, so a failed write leaves the
// previous file; write errors are reported. A file that exists but was not
// read whole (it could not be opened or read, is no regular file, or holds
// text that cannot be decoded or a NUL) is never written over. Results are
// Mac OS status codes. An ini object is used by one thread at a time.
#pragma once

#include <list>
#include <string>

#include "CDateTime.h"
#include "CFile.h"
#include "CMemBuffer.h"
#include "CString.h"

struct WinIniKeyValue {
  CString key;
  CString value;
};

struct WinIniSection {
  CString name;
  std::list<WinIniKeyValue> keys;
};

class CWinIniFile {
 public:
  // Takes the file and reads it (Update); afterwards, with autoFlush, every
  // marked change writes the file at once.
  CWinIniFile(CFile const& file, bool autoFlush);
  CWinIniFile(CWinIniFile const&) = delete;
  CWinIniFile& operator=(CWinIniFile const&) = delete;
  // Writes the file when it has unwritten marked changes (Flush(true)).
  virtual ~CWinIniFile();

  // Reads the file when its modification date differs from the one last
  // stored: 0; -43 when the file does not exist (the sections stay);
  // -54 when it cannot be opened or read (the sections stay) or was not
  // read whole (the sections are those that were read). The date is
  // stored either way, so the file is not tried again until it changes.
  OSStatus Update();
  // Writes the file when there are marked changes: 0, or the write's
  // status (the changes then stay marked); -54, writing nothing, while the
  // file exists but was not read whole. Without force, a file changed on
  // disk since the last read or write is read instead (Update) and -47
  // returned, the changes staying marked.
  OSStatus Flush(bool force);

  // Update, then the value of the first matching key of the first matching
  // section; empty when there is none.
  CString GetString(CString const& section, CString const& key);
  // GetString as a number (CString::GetSInt32Value); 0 when absent.
  SInt32 GetSInt32Value(CString const& section, CString const& key);
  // These answer from what is held, without Update.
  bool HasKey(CString const& section, CString const& key) const;
  // The key names of the first matching section, in order.
  CStringList GetKeys(CString const& section) const;
  // Every section name in order, repeats included.
  CStringList GetSections() const;

  // Sets the trimmed value of the trimmed key in the first section of the
  // trimmed name (appending the section or the key when missing). With
  // mark the change is written (at once with autoFlush, else at the next
  // Flush); without it, only with a later marked change.
  void SetString(CString const& section, CString const& key, CString const& value, bool mark);
  // Removes every section of that name; true when one was removed. With
  // mark, as SetString.
  bool RemoveSection(CString const& section, bool mark);

  WinIniSection* FindSection(CString const& section);
  WinIniSection const* FindSection(CString const& section) const;
  WinIniKeyValue* FindKeyValue(CString const& section, CString const& key);
  WinIniKeyValue const* FindKeyValue(CString const& section, CString const& key) const;
  // Appends a section with the trimmed name and no keys (even when one of
  // that name exists).
  WinIniSection* AddSection(CString const& name);
  // Appends the trimmed pair to the section; null, adding nothing, for a
  // null section.
  WinIniKeyValue* AddKeyValue(WinIniSection* section, CString const& key, CString const& value);

 private:
  // How the file's text is stored.
  enum class TextForm { kDefaultEncoding, kUTF8, kUTF16LittleEndian, kUTF16BigEndian };

  // Replaces the held sections by those of the file's bytes; false when
  // some of the text could not be read.
  bool ReadSections(CMemBuffer const& bytes);
  // Reads the lines of 8-bit text in the encoding; false as above.
  bool ReadLines(std::string const& text, unsigned long encoding);
  // False when the line cannot be decoded.
  bool ReadKeyLine(char const* line, unsigned long encoding, WinIniSection* section);
  // The file's bytes as the writer writes the sections, in the file's form.
  std::string FileBytes() const;
  // Sets dirty and, with autoFlush, writes the file.
  void MarkChanged();

  std::list<WinIniSection> mSections;
  CFile mFile;
  CDateTime mDate;
  bool mDirty = false;
  bool mAutoFlush = false;
  TextForm mForm = TextForm::kDefaultEncoding;
  // The file exists but its last read did not take it whole.
  bool mNotReadWhole = false;
};
