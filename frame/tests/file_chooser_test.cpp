// The file chooser driven as a user drives it: rows clicked, the format
// menu chosen, Save or Cancel pressed, in a scratch folder that the game's
// common file-dialog folder names as a Windows path. Pictures chosen for a
// bitmap request are converted by the program and compared with
// ImageMagick's own decoding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "CMacFilePath.h"
#include "CQuorvinGame.h"
#include "CTextUtilities.h"
#include "Folders.h"
#include "WinFiles.h"
#include "WinRegistry.h"
#include "file_chooser.h"
#include "game_file_kinds.h"
#include "game_files.h"
#include "nav_test_support.h"

namespace {

using navtest::ChoosePopupItem;
using navtest::ClickControl;
using navtest::ClickRow;
using navtest::Script;

constexpr const char* kImageMagick = "/usr/bin/convert";

// Output is appended by the count read, so zero bytes in raw pixel data survive. A command that
// cannot be started gives an empty string, and the exit status is dropped, so callers must check
// what they get.
std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

class FileChooserTest : public navtest::NavDialogTest {
 protected:
  void SetUp() override {
    navtest::NavDialogTest::SetUp();
    MakeFolder("config");
    // The configuration folder is redirected before the registry and the path tables are set up,
    // so that the program's own folders fall inside the scratch folder. The wallpaper test looks
    // for its converted picture there.
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    Wyndle::InitialiseRegistry("Brevane:Quorvin:Preferences Data", kOnSystemDisk, kPreferencesFolderType);
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    MakeFolder("games");
    for (const char* file : {"a.obk", "b.pgn", "c.txt", "d.qvg"}) Write(std::string("games/") + file);
    // The common folder outlives a single test, so it is kept here and put back in TearDown.
    savedFolder_ = GetCommonFileDlgPath();
    gamesFolder_ = gameFolderForHostFolder(Path("games"));
    SetCommonFileDlgPath(gamesFolder_);
    // Both buffers start with a marker, which lets the cancel test prove that nothing was written
    // to them.
    std::strcpy(name_, "unchanged");
    std::strcpy(folder_, "unchanged");
  }
  void TearDown() override {
    SetCommonFileDlgPath(savedFolder_);
    CMacFilePath::ResetTables();
    navtest::NavDialogTest::TearDown();
  }
  // name_ works both ways: a save offers its text as the proposed name, and a successful choice
  // overwrites it. The dialog runs inside this call, so a test must build its Script first. The
  // result is 1 for a choice and 0 for Cancel.
  int Choose(int mode, int kind) {
    return DoFileSelectDlg(nullptr, nullptr, name_, folder_, mode, kind, 1, &outKind_, &outFormat_, 0);
  }

  CQuorvinGame game_;
  std::string savedFolder_, gamesFolder_;
  char name_[260] = {};
  char folder_[260] = {};
  int outKind_ = -1, outFormat_ = -1;
};

TEST_F(FileChooserTest, AnOpenForSavedGamesListsPgnAndTextFilesButNotBooks) {
  // Rows: b.pgn, c.txt, d.qvg (the book a.obk is not listed).
  for (const auto& [row, expected] : {std::pair{0, "b.pgn"}, {1, "c.txt"}, {2, "d.qvg"}}) {
    Script script({[row] { ClickRow(row); }, [] { ClickControl(navhost::kActionButtonID); }});
    ASSERT_EQ(Choose(choosermode::kOpen, 2), 1) << expected;
    EXPECT_STREQ(name_, expected);
    EXPECT_EQ(folder_, gamesFolder_) << "the folder in the native style";
  }
  // Checked after the loop, this speaks for the last choice, d.qvg, alone.
  EXPECT_EQ(outKind_, 2);
}

TEST_F(FileChooserTest, TheChosenFolderOpensWindowsPathsBuiltOnIt) {
  Script script({[] { ClickRow(0); }, [] { ClickControl(navhost::kActionButtonID); }});
  ASSERT_EQ(Choose(choosermode::kOpen, 4), 1);
  EXPECT_STREQ(name_, "b.pgn");
  // The folder comes back in the native colon style, so this path mixes both separators, and
  // CreateFileA has to resolve it as it stands.
  const std::string windowsPath = std::string(folder_) + "\\" + name_;
  HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << windowsPath;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

TEST_F(FileChooserTest, CancelLeavesNameAndFolderUnchanged) {
  Script script({[] { ClickControl(navhost::kCancelButtonID); }});
  EXPECT_EQ(Choose(choosermode::kOpen, 2), 0);
  EXPECT_STREQ(name_, "unchanged");
  EXPECT_STREQ(folder_, "unchanged");
}

TEST_F(FileChooserTest, SavingWithThePgnFormatAppendsItsExtensionOnceInLowerCase) {
  // An extension already typed is replaced rather than doubled: "PARTIE.PGN" keeps its capital
  // stem and only the ending turns to lower case.
  for (const auto& [typed, expected] : {std::pair{"partie", "partie.pgn"}, {"PARTIE.PGN", "PARTIE.pgn"}}) {
    std::strcpy(name_, typed);
    // The saved-game formats: game, PGN, the two texts; PGN is the second.
    Script script({[] { ChoosePopupItem(navhost::kFormatPopupID, 2); },
                   [] { ClickControl(navhost::kActionButtonID); }});
    ASSERT_EQ(Choose(choosermode::kSave, 2), 1) << typed;
    EXPECT_STREQ(name_, expected);
    // The request was for kind 2, but the second format reports 4, so a caller learns from this
    // output which format to write.
    EXPECT_EQ(outKind_, 4);
  }
}

TEST_F(FileChooserTest, SavingAGameInTheFormatShownFirstAppendsItsExtension) {
  std::strcpy(name_, "partie");
  Script script({[] { ClickControl(navhost::kActionButtonID); }});
  ASSERT_EQ(Choose(choosermode::kSave, 2), 1);
  EXPECT_STREQ(name_, "partie.qvg") << "a saved game the open chooser lists";
  EXPECT_EQ(outKind_, 2);
}

TEST_F(FileChooserTest, ASaveOfAnyKindOffersOneFormatThatLeavesTheNameAsTyped) {
  CMacFileDialog chooser;
  CStringList names;
  chooser.GetGameSaveFormatList(names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(std::string(names.front().GetUTF8()), std::string(CMacGame::GetGameUIString(14).GetUTF8()));
  // With no format values there is no extension to append, which is why "notes.dat" comes back as
  // typed.
  EXPECT_TRUE(chooser.FormatValues().empty());
  std::strcpy(name_, "notes.dat");
  Script script({[] { ChoosePopupItem(navhost::kFormatPopupID, 1); }, [] { ClickControl(navhost::kActionButtonID); }});
  ASSERT_EQ(Choose(choosermode::kSave, 0), 1);
  EXPECT_STREQ(name_, "notes.dat");
}

TEST_F(FileChooserTest, ExtensionsAreAppendedOnceAndANameThatWouldNotFitIsRefused) {
  const struct {
    std::string name;
    int kind;
    std::string expected;
    bool fits;
  } cases[] = {
      {"partie", 4, "partie.pgn", true},
      {"partie.PGN", 4, "partie.pgn", true},
      {"Partie.Qvg", 4, "Partie.Qvg.pgn", true},
      {"notes", 9, "notes.txt", true},
      {"dispo.v2", 12, "dispo.v2.lay", true},
      {std::string(255, 'n'), 4, std::string(255, 'n') + ".pgn", true},
      {std::string(256, 'n'), 4, "", false},
  };
  // Only the requested kind's own extension counts as already present, so "Partie.Qvg" and
  // "dispo.v2" keep their endings as part of the stem. The limit is 259 characters and a
  // terminator, the size of name_: 255 plus ".pgn" just fits, 256 does not.
  for (const auto& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(chooserApplyExtension(name, c.kind), c.fits) << c.name.size();
    if (c.fits) {
      EXPECT_EQ(name, c.expected);
    }
  }
}

TEST_F(FileChooserTest, AJpegForABitmapRequestBecomesABmpInTheWallpaperFolder) {
  const std::string jpeg = Path("games/vue.jpg");
  ASSERT_EQ(std::system((std::string(kImageMagick) + " -size 24x16 gradient:red-blue -quality 90 " + jpeg).c_str()), 0);
  // Rows: a.obk, b.pgn, c.txt, d.qvg are not pictures; vue.jpg is listed.
  Script script({[] { ClickRow(0); }, [] { ClickControl(navhost::kActionButtonID); }});
  ASSERT_EQ(Choose(choosermode::kOpen, 15), 1);
  EXPECT_STREQ(name_, "vue.bmp");
  std::filesystem::path bmp;
  // The search covers the whole configuration folder, so the test does not fix where the wallpaper
  // folder lies. If no file is found, bmp stays empty and the next assertion fails.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("config")))
    if (entry.path().filename() == "vue.bmp") bmp = entry.path();
  ASSERT_EQ(bmp.parent_path().filename(), "Papier peint") << bmp;
  // "Papier peint" has 12 characters, so finding it 12 before the end means that the folder ends
  // with it.
  EXPECT_EQ(std::string(folder_).find("Papier peint"), std::string(folder_).size() - 12) << folder_;
  // The quotes are needed because the wallpaper folder's name holds a space. Raw 8-bit RGB has no
  // header, so files of different formats can be compared byte by byte.
  const std::string ours = RunCommand(std::string(kImageMagick) + " '" + bmp.string() + "' -depth 8 rgb:-");
  const std::string theirs = RunCommand(std::string(kImageMagick) + " '" + jpeg + "' -depth 8 rgb:-");
  // The size check, 24 x 16 x 3 = 1152 bytes, comes first because two failed commands would both
  // give empty output and compare equal.
  ASSERT_EQ(ours.size(), 24u * 16u * 3u);
  EXPECT_EQ(ours, theirs) << "the BMP holds the JPEG's pixels as ImageMagick decodes them";
}

}  // namespace
