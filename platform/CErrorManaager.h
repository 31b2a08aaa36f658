// The numbered error alerts of the application, and the check that its
// required files exist.
//
// An error is a major number, which names an error table (the resource
// "Err#" of that id), and a minor number, an entry of the table (from 1).
// The entry names, by string list ('STR#') and index, the alert's message,
// explanation and button texts, and optionally a web address that the
// third button opens. "%s" placeholders of the texts take the caller's
// arguments; the texts are never used as a format.
#pragma once

#include "CString.h"
#include "MacTypes.h"

class CErrorManaager {
 public:
  // A string of a string list: its 'STR#' id and index.
  struct StringRef {
    SInt16 listID;
    SInt16 index;
  };
  // One entry of an error table: thirteen big-endian 16-bit words.
  struct ErrorEntry {
    SInt16 alertType;  // 0 stop, 1 note, 2 caution, 3 plain
    StringRef message;
    StringRef explanation;
    // A button index of -1: the button's standard text; 0: no text (no
    // button, for the cancel and other buttons).
    StringRef defaultButton;
    StringRef cancelButton;
    StringRef otherButton;
    StringRef webAddress;  // used only when both numbers are not 0
  };
  static constexpr long kEntrySize = 26;

  // The error table's entry count (its first word); 0 for a table shorter
  // than that word.
  static SInt16 CountEntries(const unsigned char* table, long size);
  // The entry of the minor number; false when the number is below 1, above
  // the count, or the entry does not lie wholly within the table.
  static bool ReadEntry(const unsigned char* table, long size, SInt16 minor, ErrorEntry& entry);

  // Shows the alert of the error, each "%s" of the message and of the
  // explanation (found ignoring case) taking the next argument of its list
  // in turn; opens the web address when the third button is pressed.
  // Returns the pressed button's number (1 default, 2 cancel, 3 other), or
  // 0 without an alert when the table or the entry is missing.
  static int DoErrorDialog(unsigned long major, unsigned long minor, const CStringList& messageArguments,
                           const CStringList& explanationArguments);
  // Shows every entry of the table in turn, with arguments that name
  // themselves; stops when Option is held as an alert closes.
  static void TestErrorDialogs(unsigned long major);
  // The lists are 'STR#' ids ending with 0, each string a path with one
  // "%s" for the base folder ("%%" for a percent sign), Windows-style.
  // True when every file exists; else false with the first missing path
  // (the base folder filled in, not translated) in `missingFile`. No lists,
  // or a list whose first string is empty, ends the check with true.
  static bool CheckForFiles(short* stringListIDs, CString& missingFile, const CString& baseFolder);
  // Always 0 (no change): no partition is checked on this system.
  static int CheckForPartitionChange(unsigned long major, unsigned long minor);

  // The text with each "%s" (ignoring case) in turn replaced by the next
  // argument: an argument's own "%s" takes the next one; placeholders left
  // over stay as they are.
  static CString FillPlaceholders(CString text, const CStringList& arguments);
  // The path format with its first "%s" replaced by the folder and "%%" by
  // "%"; every other "%" sequence stays as it stands.
  static CString FillFolder(const CString& format, const CString& folder);
};
