// The personality editor: the object behind the editor's frame and its
// five pages. It loads a personality (or a new one's defaults), keeps the
// record the pages edit, names the user's copy of a built-in personality,
// converts the values between the record and the number boxes, and saves
// or deletes user-made personality files. The boxes and buttons of the
// frame are kept here as their texts and states; the window code shows
// them.
#pragma once

#include <cstdint>
#include <string>

#include "personality_record.h"

// Captions of the frame's button 2.
inline constexpr int kEditorCloseCaption = 63;
inline constexpr int kEditorCancelCaption = 1001;

// Whether a name can be a personality's file name: not empty, no path
// character ("\", "/", ":"), no "..", not a reserved device name, at most
// 259 characters.
bool isValidPersonalityFileName(const std::string& name);
// True for the reserved device names (CON, PRN, AUX, CLOCK$, NUL, COM1 to
// COM9, LPT1 to LPT9), in any case, with or without an extension.
bool isFileNameADOSDevice(const std::string& name);

// The name without characters outside "!" to "~" at either end.
std::string trimPersonalityName(const std::string& name);
// The name without an extension of exactly three characters.
std::string StripExt(const std::string& name);

// Value scales of the parameter rows.
int AdjustRawValue(const tag_PERSONALITY& record, int row);
int RawValueFromAdjusted(int row, int value);
int AdjustedValueFromText(int row, const std::string& text);
// "%s%d.%d": the sign, |value| / scale and |value| mod scale.
std::string SetTextFraction(int value, int scale);

// The largest table-size code (at most 10) whose table fits into the
// memory less 32 MB, and the text shown for a code.
int largestTableSizeCode(std::uint64_t physicalMemory);
std::string SetTTableSizeText(int code);

class PModObj {
 public:
  explicit PModObj(const char* name);

  // Loads the named file ("<name>.QVP" in the personalities folder) into
  // the target (null: the loaded record): 1 when it was a version-9
  // personality; else 0 and the target gets a new personality's
  // defaults. The editor's name becomes the name either way.
  int GetPersonalityFromName(const char* name, tag_PERSONALITY* target);

  // The frame opens: the working record becomes the loaded one and the
  // boxes and buttons show it.
  void openFrame();
  // A value of the working record changed (nameEdited false), or the user
  // typed a name (true, after the name was taken).
  void Dirty(bool nameEdited);
  // The user typed in the name box or the rating box.
  void typeName(const std::string& text);
  void typeRating(const std::string& text);
  // Another personality chosen to edit (button 2311): false after message
  // 308 when it did not load.
  bool choosePersonality(const std::string& name);
  int SavePersonality();
  int DeletePersonality();

  // The pages' number boxes: a style row (0, 1, 2, 4 to 7) or a material
  // word (18 to 27) typed by the user; the box's text afterwards.
  std::string typeStyleValue(int row, const std::string& text);
  std::string typeMaterialValue(int word, const std::string& text);
  // A positional row (8 to 17) typed: kept inside the row's range, else
  // the box shows the stored value again.
  std::string typePositionalValue(int row, const std::string& text);
  // A style row's track bar moved (the cfd row runs in shown units), or
  // the table-size track bar; the text beside it afterwards.
  std::string moveStyleTrackBar(int row, int position);
  std::string moveTableSizeTrackBar(int code);
  // The engine page's "use the book" box: the book depth becomes 99 (the
  // default book named when none is) or 0.
  void useBook(bool on);

  const std::string& name() const { return name_; }
  void rename(const std::string& name);
  bool dirty() const { return dirty_; }
  tag_PERSONALITY loaded{};
  tag_PERSONALITY working{};
  bool xboard = false;
  bool mayChoose = false;

  // The frame's controls.
  std::string nameBox;
  std::string bookBox;
  std::string ratingBox;
  bool ratingWritable = false;
  bool saveEnabled = false;
  bool deleteEnabled = false;
  int closeCaption = kEditorCloseCaption;

 private:
  void showRecord();
  void setClean();
  void disableSaveAndDelete();
  bool nameRefused(const std::string& name);
  std::string firstFreeCopyName(const std::string& base) const;

  std::string name_;
  bool dirty_ = false;
  int refreshDepth_ = 0;
};

// Runs the editor over a record (copied) or the named personality (null:
// the default one), or a new xboard engine: the caller's window code shows
// the frame around the editor it is given. The editor's final name goes
// back into name.
int editPersonality(const tag_PERSONALITY* record, std::string* name, bool xboardMode, bool mayChoose,
                    void (*runFrame)(PModObj& editor));
