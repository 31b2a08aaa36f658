// Ini files: reading lines, looking up, changing and writing back, and the
// re-read when the file changed on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CWinIniFile.h"
#include "fifo_test_support.h"
#include "file_test_support.h"

using filetest::U;

namespace {

// Every section as "name{key=value,...}", in order; the keys of a repeated
// section are not reachable by name and show as "{}".
std::string Outline(CWinIniFile& ini) {
  std::string out;
  const CStringList names = ini.GetSections();
  for (size_t i = 0; i < names.size(); ++i) {
    out += std::string(names[i].GetUTF8()) + "{";
    bool repeated = false;
    // Names are compared without regard to case, as the lookup does. FindSection answers with the
    // first section of a name, so printing its result for a repeat would show the first one's keys
    // twice.
    for (size_t j = 0; j < i; ++j) repeated = repeated || names[j].EqualNoCase(names[i]);
    const WinIniSection* held = ini.FindSection(names[i]);
    if (!repeated && held != nullptr) {
      for (const WinIniKeyValue& pair : held->keys) {
        out += std::string(pair.key.GetUTF8()) + "=" + pair.value.GetUTF8() + ",";
      }
    }
    out += "}";
  }
  return out;
}

class IniFileTest : public filetest::ScratchTest {
 protected:
  CFile IniFile() const { return At("game.ini"); }
  // Moves the file's modification time by whole seconds, as another
  // program's later write would.
  void MoveModificationTime(int seconds) const {
    // The word struct is needed because a function has the same name as the type.
    struct stat status {};
    ASSERT_EQ(stat(Path("game.ini").c_str(), &status), 0);
    // utimensat sets both times, so the access time is passed back unchanged and just the second
    // element, the modification time, is moved.
    timespec times[2] = {status.st_atim, status.st_mtim};
    times[1].tv_sec += seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, Path("game.ini").c_str(), times, 0), 0);
  }
  void WriteByAnotherProgram(const std::string& text) const {
    Write("game.ini", text);
    // A rewrite straight after the last one could carry a time too close to it to count as a
    // change; ten seconds make the difference certain.
    MoveModificationTime(10);
  }
};

TEST_F(IniFileTest, ReadsSectionsAndKeysTrimmedAndLooksThemUpIgnoringCase) {
  // The comment is cut off first and the rest trimmed, so " 3 ; easy" becomes "3".
  Write("game.ini", "[Game]\nLevel = 3 ; easy\nName=Anna\n");
  CWinIniFile ini(IniFile(), false);
  EXPECT_EQ(Outline(ini), "Game{Level=3,Name=Anna,}");
  EXPECT_EQ(ini.GetSInt32Value(U("game"), U("LEVEL")), 3);
  EXPECT_EQ(ini.GetString(U("GAME"), U("name")), U("Anna"));
  // A missing key reads as an empty string and a missing section as 0, with no error to tell them
  // from stored values; HasKey makes that distinction.
  EXPECT_EQ(ini.GetString(U("Game"), U("Missing")), U(""));
  EXPECT_EQ(ini.GetSInt32Value(U("Other"), U("Level")), 0);
  EXPECT_TRUE(ini.HasKey(U("game"), U("NAME")));
  EXPECT_FALSE(ini.HasKey(U("Other"), U("Name")));
  const CStringList keys = ini.GetKeys(U("game"));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], U("Name"));
  EXPECT_TRUE(ini.GetKeys(U("Other")).empty());
}

// One input file and the text Outline must give for it.
struct LineCase {
  const char* name;
  std::string file;
  const char* outline;
};

class IniFileLines : public IniFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(IniFileLines, ReadsAsTheFormatSays) {
  Write("game.ini", GetParam().file);
  CWinIniFile ini(IniFile(), false);
  EXPECT_EQ(Outline(ini), GetParam().outline);
}

// A value that is empty because the line ends is kept, as in "a=", but one emptied by a comment
// ("b=;x") or by the end of the file is dropped with its key. The first "=" splits a line, so
// "k=v=w" has the value "v=w". A section name without its closing bracket runs to the end of the
// line. CR, LF, CR LF and LF CR each end a line. The lambda turns the case names into test names,
// which must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, IniFileLines,
    ::testing::Values(
        LineCase{"CommentCutsAValue", "[S]\nPath=a;b\n", "S{Path=a,}"},
        LineCase{"IndentedBracketIsNoSection", "[S]\n [Game]\nk=v\n", "S{k=v,}"},
        LineCase{"KeysBeforeTheFirstSectionAreSkipped", "k=v\n[S]\n", "S{}"},
        LineCase{"EmptyValueBeforeALineEnd", "[S]\na=\nb=;x\n", "S{a=,}"},
        LineCase{"EmptyValueAtTheEndOfTheFile", "[S]\na=", "S{}"},
        LineCase{"SpaceOnlyKey", "[S]\n  =v\n", "S{=v,}"},
        LineCase{"LinesWithoutEqualsAreSkipped", "[S]\njust text\n; comment=x\nk=v=w\n", "S{k=v=w,}"},
        LineCase{"SectionNameStopsAtTheBracket", "[ Game ] trailing\n[Open\nk=v\n", "Game{}Open{k=v,}"},
        LineCase{"EveryLineEnd", "[A]\r\na=1\rb=2\n\rc=3\r\n[B]\nd=4", "A{a=1,b=2,c=3,}B{d=4,}"},
        LineCase{"RepeatedSections", "[Game]\na=1\n[Other]\n[GAME]\na=2\nb=3\n", "Game{a=1,}Other{}GAME{}"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST_F(IniFileTest, ALongLineIsHeldWholeAndWrittenBackAsItWasRead) {
  // 2,000 characters with a "=" far into the value: one key, its whole
  // value, and no second key made of the line's tail.
  const std::string value = std::string(1100, 'x') + "more=" + std::string(893, 'y');
  // The value has 1,100 + 5 + 893 = 1,998 characters, and "k=" brings the line to 2,000.
  Write("game.ini", "[S]\nk=" + value + "\n");
  // With true as the second argument a marked SetString, one whose last argument is true, writes
  // the file at once. With false it waits for Flush or for the destructor.
  CWinIniFile ini(IniFile(), true);
  EXPECT_EQ(Outline(ini), "S{k=" + value + ",}");
  ini.SetString(U("S"), U("other"), U("1"), true);
  // A blank line is written after each section, which is why the expected text ends in two line
  // ends.
  EXPECT_EQ(Read("game.ini"), "[S]\nk=" + value + "\nother=1\n\n");
}

// An ini file larger than any settings file (2 GB here, taking no disk) is
// refused from its length before any of it is read, and never written over.
TEST_F(IniFileTest, AFileOverTheBoundIsRefusedUnreadAndNeverWrittenOver) {
  Write("game.ini", "[Game]\nLevel=3\n");
  // Extending the file leaves its first bytes in place, so the empty answer below comes from the
  // refusal and not from missing text. The shift is done in off_t because 2 << 30 does not fit a
  // 32-bit int.
  ASSERT_EQ(truncate(Path("game.ini").c_str(), off_t{2} << 30), 0);
  CWinIniFile ini(IniFile(), true);
  EXPECT_EQ(ini.GetString(U("Game"), U("Level")), U(""));
  ini.SetString(U("Game"), U("Level"), U("4"), true);
  // Force does not override the refusal, and the unchanged size afterwards shows that neither the
  // marked change nor this call wrote anything.
  EXPECT_EQ(ini.Flush(true), permErr);
  struct stat status {};
  ASSERT_EQ(stat(Path("game.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_size, off_t{2} << 30);
}

TEST_F(IniFileTest, RemoveSectionRemovesEveryRepeatAndWrites) {
  Write("game.ini", "[Game]\na=1\n[Other]\nx=y\n[GAME]\na=2\n");
  CWinIniFile ini(IniFile(), true);
  // With two sections of the same name the lookup answers from the first, so the value is 1 and
  // not 2.
  EXPECT_EQ(ini.GetString(U("game"), U("a")), U("1"));
  EXPECT_TRUE(ini.RemoveSection(U("game"), true));
  EXPECT_EQ(Read("game.ini"), "[Other]\nx=y\n\n");
  // False means that no section of that name was left to remove.
  EXPECT_FALSE(ini.RemoveSection(U("game"), true));
}

TEST_F(IniFileTest, SetStringTrimsAndAppendsSectionsAndKeys) {
  Write("game.ini", "[Game]\nLevel=3\n");
  CWinIniFile ini(IniFile(), true);
  ini.SetString(U("Game"), U("Level"), U(" 4 "), true);
  // The section name is trimmed and matched without regard to case, so this adds a key to "Game"
  // and does not start a new section.
  ini.SetString(U(" game "), U("Other"), U("x"), true);
  ini.SetString(U("New"), U("k"), U(" v "), true);
  EXPECT_EQ(Outline(ini), "Game{Level=4,Other=x,}New{k=v,}");
  EXPECT_EQ(Read("game.ini"), "[Game]\nLevel=4\nOther=x\n\n[New]\nk=v\n\n");
}

TEST_F(IniFileTest, EmptyValuesAndEmptySectionsAreNotWritten) {
  CWinIniFile ini(IniFile(), false);
  // A section without keys is left out of the file altogether. "Blank" below differs: it holds a
  // key whose value trims to nothing, so its header is written but the key is not.
  ini.AddSection(U("Empty"));
  ini.SetString(U("Blank"), U("k"), U("  "), false);
  ini.SetString(U("Full"), U("gone"), U(""), false);
  ini.SetString(U("Full"), U("kept"), U("1"), true);
  EXPECT_EQ(ini.Flush(false), noErr);
  EXPECT_EQ(Read("game.ini"), "[Blank]\n\n[Full]\nkept=1\n\n");
  // A null section is accepted and gives null back, with nothing added.
  EXPECT_EQ(ini.AddKeyValue(nullptr, U("k"), U("v")), nullptr);
}

TEST_F(IniFileTest, AMissingFileReadsEmptyAndTheFirstWriteMakesItAsText) {
  CWinIniFile ini(IniFile(), true);
  // Update reports the missing file as an error, but the object stays usable and starts out empty.
  EXPECT_EQ(ini.Update(), fnfErr);
  EXPECT_TRUE(ini.GetSections().empty());
  ini.SetString(U("S"), U("k"), U("v"), true);
  EXPECT_EQ(Read("game.ini"), "[S]\nk=v\n\n");
  // The file type can be checked just where the file system under the scratch folder keeps such
  // attributes.
  if (KeepsAttributes()) {
    EXPECT_EQ(IniFile().GetFileType(), 0x54455854u);  // 'TEXT'
  }
}

TEST_F(IniFileTest, UnmarkedChangesWaitForAMarkedOneOrTheEnd) {
  Write("game.ini", "[S]\na=1\n");
  {
    CWinIniFile ini(IniFile(), true);
    // The unmarked change stays in memory. The marked one after it writes the whole held content,
    // so both changes reach the disk together.
    ini.SetString(U("S"), U("a"), U("2"), false);
    EXPECT_EQ(Read("game.ini"), "[S]\na=1\n");
    ini.SetString(U("S"), U("b"), U("3"), true);
    EXPECT_EQ(Read("game.ini"), "[S]\na=2\nb=3\n\n");
  }
  {
    CWinIniFile ini(IniFile(), false);
    // Even a marked change waits here, because the object was made with false; the destructor at
    // the end of the block writes it.
    ini.SetString(U("S"), U("c"), U("4"), true);
    EXPECT_EQ(Read("game.ini"), "[S]\na=2\nb=3\n\n");
  }
  EXPECT_EQ(Read("game.ini"), "[S]\na=2\nb=3\nc=4\n\n");
}

TEST_F(IniFileTest, AChangedFileIsReadAgainAndReplacesWhatWasHeld) {
  Write("game.ini", "[Game]\nLevel=3\n");
  CWinIniFile ini(IniFile(), false);
  EXPECT_EQ(ini.GetString(U("Game"), U("Level")), U("3"));
  // HasKey and GetSections do not look at the disk, so they still see one section. GetString does
  // look and reads the file again, so it has to come after those two checks. The new content then
  // replaces the old as a whole, bringing in "Extra".
  WriteByAnotherProgram("[Game]\nLevel=5\n[Extra]\nx=1\n");
  EXPECT_TRUE(ini.HasKey(U("Game"), U("Level")));
  EXPECT_EQ(ini.GetSections().size(), 1u) << "answered from what is held";
  EXPECT_EQ(ini.GetString(U("game"), U("level")), U("5"));
  EXPECT_EQ(Outline(ini), "Game{Level=5,}Extra{x=1,}");
}

TEST_F(IniFileTest, FlushWithoutForceGivesWayToAChangedFile) {
  Write("game.ini", "[Game]\nLevel=3\n");
  CWinIniFile ini(IniFile(), false);
  // This change is still pending when the other program writes.
  ini.SetString(U("Game"), U("Mine"), U("1"), true);
  WriteByAnotherProgram("[Game]\nLevel=7\n");
  // The flush finds a newer file, writes nothing and reads that file in, so the pending "Mine" is
  // lost. The caller has to make the change again, as the next SetString does, now on top of
  // Level=7.
  EXPECT_EQ(ini.Flush(false), fBsyErr);
  EXPECT_EQ(Read("game.ini"), "[Game]\nLevel=7\n");
  EXPECT_EQ(Outline(ini), "Game{Level=7,}");
  ini.SetString(U("Game"), U("Mine"), U("2"), true);
  EXPECT_EQ(ini.Flush(false), noErr);
  EXPECT_EQ(Read("game.ini"), "[Game]\nLevel=7\nMine=2\n\n");
  WriteByAnotherProgram("[Game]\nLevel=8\n");
  // SetString does not read the file again, so the held Level is still 7. The forced flush then
  // writes over the other program's Level=8.
  ini.SetString(U("Game"), U("Mine"), U("3"), true);
  EXPECT_EQ(ini.Flush(true), noErr);
  EXPECT_EQ(Read("game.ini"), "[Game]\nLevel=7\nMine=3\n\n");
}

TEST_F(IniFileTest, TheProgramsOwnWritesNeverCountAsChangesOnDisk) {
  CWinIniFile ini(IniFile(), false);
  // The date of the file has to be noted again after each write. Otherwise the second pass would
  // take the first pass's write for another program's, and Flush would answer fBsyErr.
  for (int i = 0; i < 5; ++i) {
    ini.SetString(U("S"), U("k"), U(std::to_string(i).c_str()), true);
    EXPECT_EQ(ini.Flush(false), noErr) << "write " << i;
    EXPECT_EQ(ini.GetString(U("S"), U("k")), U(std::to_string(i).c_str()));
  }
  EXPECT_EQ(ini.GetSections().size(), 1u);
  EXPECT_EQ(Read("game.ini"), "[S]\nk=4\n\n");
}

TEST_F(IniFileTest, AFailedWriteIsReportedAndTriedAgain) {
  MakeFolder("sub");
  CWinIniFile ini(At("sub/game.ini"), false);
  // With its folder gone the file cannot be created, so the forced flush must fail. The check
  // accepts whichever error is reported.
  std::filesystem::remove_all(Path("sub"));
  ini.SetString(U("S"), U("k"), U("v"), true);
  EXPECT_NE(ini.Flush(true), noErr);
  MakeFolder("sub");
  // No SetString comes in between: a failed write leaves the change pending, so a second flush is
  // enough once the folder is back.
  EXPECT_EQ(ini.Flush(true), noErr);
  EXPECT_EQ(Read("sub/game.ini"), "[S]\nk=v\n\n");
}

TEST_F(IniFileTest, TextIsInTheDefaultTextEncoding) {
  Write("game.ini", "[Caf\x8E]\nName=Ren\x8E\n");  // Mac Roman
  CWinIniFile ini(IniFile(), true);
  // The lookup ignores case beyond ASCII too: a capital E with an acute accent finds the small one
  // in the file. The byte 0x8E becomes that letter on reading and is 0x8E again after the write.
  EXPECT_EQ(ini.GetString(U("CAF\xC3\x89"), U("name")), U("Ren\xC3\xA9"));
  ini.SetString(U("Caf\xC3\xA9"), U("Other"), U("\xC3\xBC"), true);
  EXPECT_EQ(Read("game.ini"), "[Caf\x8E]\nName=Ren\x8E\nOther=\x9F\n\n");
}

// UTF-16 text of the UTF-8 text, in either byte order, after its mark.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    // U+00E9 splits into 0x00 and 0xE9, stored as 00 E9 in big-endian order and as E9 00 in
    // little-endian order.
    const char high = char(unit >> 8), low = char(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

struct FormCase {
  const char* name;
  std::string file;   // [Caf\u00E9] Name=Ren\u00E9 in the form
  std::string saved;  // the same after Other=\u00FC is set
};

// Makes a failing case print its name, not the raw bytes of its two texts.
void PrintTo(const FormCase& form, std::ostream* out) { *out << form.name; }

class IniFileForms : public IniFileTest, public ::testing::WithParamInterface<FormCase> {};

// A file with a byte-order mark is read as UTF-8 or UTF-16 and written back
// in the same form, with everything it held.
TEST_P(IniFileForms, AreReadAndWrittenBackInTheirForm) {
  Write("game.ini", GetParam().file);
  CWinIniFile ini(IniFile(), true);
  EXPECT_EQ(ini.Update(), noErr);
  EXPECT_EQ(ini.GetString(U("CAF\xC3\x89"), U("name")), U("Ren\xC3\xA9"));
  // The new value has to be encoded in the form the file was read in; writing it in the default
  // text encoding would mix two encodings under one mark.
  ini.SetString(U("Caf\xC3\xA9"), U("Other"), U("\xC3\xBC"), true);
  EXPECT_EQ(Read("game.ini"), GetParam().saved);
}

// The inputs end their lines with CR LF and the saved texts with LF: the encoding and the mark are
// kept, the line ends are not.
INSTANTIATE_TEST_SUITE_P(
    Marks, IniFileForms,
    ::testing::Values(FormCase{"UTF8", "\xEF\xBB\xBF[Caf\xC3\xA9]\r\nName=Ren\xC3\xA9\r\n",
                               "\xEF\xBB\xBF[Caf\xC3\xA9]\nName=Ren\xC3\xA9\nOther=\xC3\xBC\n\n"},
                      FormCase{"UTF16LittleEndian", Utf16(u"[Caf\u00E9]\r\nName=Ren\u00E9\r\n", false),
                               Utf16(u"[Caf\u00E9]\nName=Ren\u00E9\nOther=\u00FC\n\n", false)},
                      FormCase{"UTF16BigEndian", Utf16(u"[Caf\u00E9]\r\nName=Ren\u00E9\r\n", true),
                               Utf16(u"[Caf\u00E9]\nName=Ren\u00E9\nOther=\u00FC\n\n", true)}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

struct UnreadCase {
  const char* name;
  std::string file;
};

void PrintTo(const UnreadCase& unread, std::ostream* out) { *out << unread.name; }

class IniFileNotReadWhole : public IniFileTest, public ::testing::WithParamInterface<UnreadCase> {};

// A file that could not be read whole is never written over: a change
// stays in memory and each write is refused; what could be read answers.
TEST_P(IniFileNotReadWhole, IsNeverWrittenOver) {
  Write("game.ini", GetParam().file);
  {
    CWinIniFile ini(IniFile(), true);
    EXPECT_EQ(ini.Update(), noErr) << "the date has not changed since the first read";
    // The object writes marked changes at once, so this call already tries the disk, before the
    // forced flush does.
    ini.SetString(U("New"), U("k"), U("v"), true);
    EXPECT_EQ(ini.Flush(true), permErr);
    EXPECT_EQ(ini.GetString(U("New"), U("k")), U("v"));
  }
  // Checked after the block so that the destructor, which writes pending changes, has had its turn
  // as well.
  EXPECT_EQ(Read("game.ini"), GetParam().file);
}

// The explicit length of 18 keeps the text after the NUL, where a plain C string would end. The
// other cases are bytes that are not UTF-8 behind a UTF-8 mark, a UTF-16 file with half a unit at
// its end, and a high surrogate with no partner.
INSTANTIATE_TEST_SUITE_P(
    Files, IniFileNotReadWhole,
    ::testing::Values(UnreadCase{"NulByte", std::string("[Game]\nName=An\0na\n", 18)},
                      UnreadCase{"MarkedUtf8NotUtf8", "\xEF\xBB\xBF[Game]\nName=\xFF\xFE\n"},
                      UnreadCase{"Utf16OddLength", Utf16(u"[Game]\nName=Anna\n", false) + "x"},
                      UnreadCase{"Utf16LoneSurrogate", Utf16(u"[Game]\nName=\xD800\n", true)}),
    [](const ::testing::TestParamInfo<UnreadCase>& info) { return info.param.name; });

TEST_F(IniFileTest, APartlyReadFileStillAnswersWhatWasRead) {
  Write("game.ini", std::string("[Game]\nLevel=3\nName=An\0na\n", 25));
  CWinIniFile ini(IniFile(), false);
  // Level stands before the NUL byte, in the part that could be read.
  EXPECT_EQ(ini.GetString(U("Game"), U("Level")), U("3"));
}

// A named pipe given as the ini file is refused at once instead of waiting
// for a writer for ever, and is never replaced by a write.
TEST_F(IniFileTest, APipeIsRefusedWithoutWaitingAndNeverReplaced) {
  ASSERT_TRUE(fifotest::MakeFifo(Path("game.ini")));
  fifotest::StuckReaderGuard guard(Path("game.ini"));
  {
    CWinIniFile ini(IniFile(), true);
    EXPECT_EQ(ini.GetString(U("Game"), U("Level")), U(""));
    ini.SetString(U("Game"), U("Level"), U("1"), true);
    EXPECT_EQ(ini.Flush(true), permErr);
  }
  // Asked after the block, so that the reading, both write attempts and the destructor are
  // covered.
  EXPECT_FALSE(guard.WasStuck());
  struct stat status {};
  // lstat describes the path itself without following a link. A write that put a new file in its
  // place would show up here as something other than a pipe.
  ASSERT_EQ(lstat(Path("game.ini").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
