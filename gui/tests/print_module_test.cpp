// The print module: its exports found by name, its language from the
// application's ini file, its drawing wrappers, the certificate
// backgrounds of its file, and the certificates laid out on a recording
// page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WinDeviceContexts.h"
#include "WinGDIObjects.h"
#include "pe_test_support.h"
#include "print_module_test_support.h"

namespace {

using printtest::LandscapeRecordingDevice;
using printtest::PackedDib;
using printtest::PrintModuleTest;

TEST(PrintLanguage, TheIniWordNamesTheLanguage) {
  struct Case {
    const char* word;
    int language;
  };
  // The cedilla word is written as two literals because a hex escape takes in all hex digits after
  // it, and the A of "AIS" is one. Case is ignored, and a word for another language gives English.
  const Case cases[] = {
      {"english", kLanguageEnglish}, {"deutsch", kLanguageGerman},  {"DEUTSCH", kLanguageGerman},
      {"German", kLanguageGerman},   {"french", kLanguageFrench},   {"FRANCAIS", kLanguageFrench},
      {"FRAN\xC7" "AIS", kLanguageFrench}, {"espanol", kLanguageEnglish}, {"", kLanguageEnglish},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageFromWord(c.word), c.language) << c.word;
}

TEST_F(PrintModuleTest, TheLanguageAndItsBackgroundComeFromTheIniBesideTheApplication) {
  struct Case {
    const char* name;
    const char* ini;  // null: no file
    int language;
    int background;
  };
  const Case cases[] = {
      {"no ini file", nullptr, kLanguageEnglish, 404},
      {"German in lower case", "[language]\nprogram=deutsch\n", kLanguageGerman, 406},
      {"French with its cedilla", "[language]\nprogram=FRAN\xC7" "AIS\n", kLanguageFrench, 405},
      {"another language", "[language]\nprogram=nederlands\n", kLanguageEnglish, 404},
  };
  int folder = 0;
  for (const Case& c : cases) {
    // Each case has an application folder of its own.
    const std::string name = "app" + std::to_string(folder++);
    MakeFolder(name);
    // These two bytes are enough for the emulation's LoadLibraryA to return a handle. What matters
    // is the folder of the file, since the ini is looked for beside the application module.
    Write(name + "/QuorvinFR.dll", "MZ");
    if (c.ini != nullptr) Write(name + "/fr_qv.ini", c.ini);  // spelled as on disk
    const HMODULE application = LoadLibraryA((name + "\\QuorvinFR.dll").c_str());
    ASSERT_NE(application, nullptr);
    // The application module is set before the print module is loaded, because language and
    // background are both settled once LoadWithBuilder returns.
    Wyndle::SetAppModule(application);
    LoadWithBuilder();
    EXPECT_EQ(m_eLanguage, c.language) << c.name;
    EXPECT_EQ(prnDLL.builder->CertificateBackgroundId(), c.background) << c.name;
    if (c.ini == nullptr) {
      // Both spellings are looked for, as they are different files on a disk that tells case
      // apart. Reading a missing ini must not create it.
      EXPECT_FALSE(ExistsOnDisk(name + "/fr_qv.ini") || ExistsOnDisk(name + "/FR_QV.INI")) << "not made";
    }
    UnLoadPrintDLL();
    EXPECT_EQ(prnDLL.builder, nullptr) << "the builder goes with the module";
    // The fixture's own module is put back before this one is freed, so the application handle
    // never refers to a freed module.
    Wyndle::SetAppModule(application_);
    FreeLibrary(application);
  }
}

TEST_F(PrintModuleTest, TheSevenExportsAreFoundByName) {
  const HMODULE module = LoadPrintDLL();
  ASSERT_NE(module, nullptr);
  for (const char* name : {"InitSBUPrint", "SetQVMoveList", "SetQVCertBGId", "SetQVCertValue", "StartPrint",
                           "LoadPalette", "LoadQVCertBackGround"}) {
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  }
  // A name that is not exported gives null, which shows that the lookups above do not succeed for
  // just any name.
  EXPECT_EQ(GetProcAddress(module, "SetQVCertColour"), nullptr);
  // Before the game palette there is no job builder: the exports refuse.
  EXPECT_EQ(reinterpret_cast<InitSBUPrintProc>(reinterpret_cast<void*>(GetProcAddress(module, "InitSBUPrint")))(), 0);
  EXPECT_EQ(SetQVCertValue("Anna", 2), 0);
  // This call creates the builder, even with a null palette. The exports that returned 0 above
  // work from here on, so it has to come before them.
  EXPECT_EQ(LoadPrintPalette(nullptr), 1);
  ASSERT_NE(prnDLL.builder, nullptr);
  EXPECT_EQ(InitSBUPrint(), 1) << "the emulation lists a printer";
  EXPECT_EQ(prnDLL.builder->CertificateValue(2), "What's His Name");
  EXPECT_EQ(SetQVCertValue("Anna", 2), 1);
  // The 1 says only that there is a builder to call. Index 12 is accepted and dropped, and the
  // value at 2 is unchanged afterwards.
  EXPECT_EQ(SetQVCertValue("ignored", 12), 1);
  EXPECT_EQ(prnDLL.builder->CertificateValue(2), "Anna");
}

TEST_F(PrintModuleTest, WithoutTheModuleEveryStepDoesNothing) {
  // The file is removed before the first load. The calls below do not agree on a failure value:
  // StartPrint and LoadPrintPalette give 0, but outstring and PrintCertificate give 1, so a 1 from
  // those two does not prove that anything was printed.
  std::filesystem::remove(Path(kPrintModuleName));
  EXPECT_EQ(LoadPrintDLL(), nullptr);
  EXPECT_EQ(LoadPrintPalette(nullptr), 0);
  EXPECT_EQ(StartPrint(kPrintMoveList), 0);
  EXPECT_EQ(outstring(nullptr, "START"), 1);
  EXPECT_EQ(outstring(nullptr, "DONE"), 1);
  EXPECT_EQ(PrintCertificate(nullptr, "Anna", 0, 0), 1);
  // This answer comes from the profile and not from the module, so it stays 1 without the file.
  EXPECT_EQ(IsPrintAvailable(), 1) << "the profile names a printer device";
}

TEST_F(PrintModuleTest, TheModuleFileHoldsTheFourBackgroundsAndTheCancelDialog) {
  std::string listing;
  // Needs the wrestool program on the machine. It lists resources by type number: 2 is a bitmap
  // and 5 a dialog.
  ASSERT_EQ(petest::Run({"wrestool", "-l", Path(kPrintModuleName)}, &listing), 0);
  for (const char* id : {"--name=403", "--name=404", "--name=405", "--name=406"}) {
    EXPECT_NE(listing.find(std::string("--type=2 ") + id), std::string::npos) << id << "\n" << listing;
  }
  EXPECT_NE(listing.find("--type=5 --name=105"), std::string::npos) << listing;

  const HMODULE module = LoadWithBuilder();
  std::vector<std::string> messages;
  CSBUPrint builder([&](const char* message) { messages.emplace_back(message); });
  for (int id = 403; id <= 406; ++id) {
    const QvDib picture(module, id);
    // An ASSERT, because the calls below read through the picture's header.
    ASSERT_TRUE(picture.Valid()) << id;
    EXPECT_EQ(picture.GetWidth(), 960);
    EXPECT_EQ(picture.GetHeight(), 700);
    EXPECT_EQ(picture.GetDibAddress()->bmiHeader.biBitCount, 8);
    builder.SetQVCertBGId(id);
    EXPECT_EQ(builder.LoadQVCertBackGround(module), 1);
  }
  EXPECT_TRUE(messages.empty());
  // There is no picture 407, so the load fails, but it must fail before the picture already held
  // is given up.
  builder.SetQVCertBGId(407);
  EXPECT_EQ(builder.LoadQVCertBackGround(module), 0);
  EXPECT_TRUE(builder.HasBackground()) << "the previous background stays";
  builder.SetQVCertBGId(0);
  EXPECT_EQ(builder.LoadQVCertBackGround(module), 0);
  // The list covers both failed loads together and holds a single message.
  EXPECT_EQ(messages, std::vector<std::string>{"Certificate Background Creation Failed"});
}

TEST(QvDibTest, OnlyADibWhollyInsideItsBytesIsTaken) {
  // The bytes are a 40-byte header, 256 colours of 4 bytes and four rows. Rows are padded to a
  // multiple of four bytes, so 10 pixels take 12 and the whole is 40 + 1024 + 48 = 1112 bytes.
  const std::string whole = PackedDib(10, 4);
  EXPECT_TRUE(QvDib(whole.data(), whole.size()).Valid());
  const QvDib picture(whole.data(), whole.size());
  EXPECT_EQ(picture.Stride(), 12);
  EXPECT_EQ(picture.GetDibBits(), reinterpret_cast<const std::uint8_t*>(whole.data()) + 40 + 1024);

  // Works on a copy, so each case starts from the intact picture. The header is copied out and
  // back with memcpy because a string's bytes need not be aligned for it; it is written back last
  // and overrides changes made to those bytes directly.
  auto damaged = [&](auto change) {
    std::string bytes = whole;
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    change(header, bytes);
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The first two cases miss by a single byte. The huge width and header size would overflow
  // 32-bit sums, so a check that wraps around could take them for small values.
  const Case cases[] = {
      {"shorter than a header", whole.substr(0, 39)},
      {"the last row cut", whole.substr(0, whole.size() - 1)},
      {"a huge width", damaged([](BITMAPINFOHEADER& h, std::string&) { h.biWidth = 0x7FFFFFFF; })},
      {"no height", damaged([](BITMAPINFOHEADER& h, std::string&) { h.biHeight = 0; })},
      {"a header size past the bytes", damaged([](BITMAPINFOHEADER& h, std::string&) { h.biSize = 0x7FFFFFF0; })},
      {"compressed", damaged([](BITMAPINFOHEADER& h, std::string&) { h.biCompression = 1; })},
      {"7 bits a pixel", damaged([](BITMAPINFOHEADER& h, std::string&) { h.biBitCount = 7; })},
  };
  for (const Case& c : cases) EXPECT_FALSE(QvDib(c.bytes.data(), c.bytes.size()).Valid()) << c.name;
  EXPECT_FALSE(QvDib(nullptr, 100).Valid());
}

TEST(QvCDCTest, CallsReachBothDCsAndTheAttributeDCAnswers) {
  const HDC output = CreateCompatibleDC(nullptr);
  const HDC attribute = CreateCompatibleDC(nullptr);
  // The two DCs get different colours so that the value returned tells which one answered;
  // SetBkColor returns the colour it replaces.
  SetBkColor(output, 0x111111);
  SetBkColor(attribute, 0x222222);
  {
    // The block ends the pair's life before the DeleteDC checks below, which depend on its
    // destructor having run.
    QvCDC pair;
    EXPECT_EQ(pair.Attach(nullptr), 0);
    ASSERT_EQ(pair.Attach(output), 1);
    EXPECT_EQ(pair.AttributeDC(), output);
    pair.SetAttribDC(attribute);
    EXPECT_EQ(pair.SetBkColor(0x333333), 0x222222u) << "the attribute DC's answer";
    // Setting the colour it should already have reads it back without changing it.
    EXPECT_EQ(SetBkColor(output, 0x333333), 0x333333u) << "the output DC took it too";
    // Two DCs may be at different save depths, so no single level would fit both. The -1 is
    // relative, and RestoreDC(-1) undoes the latest save on each.
    EXPECT_EQ(pair.SaveDC(), -1) << "two DCs saved";
    pair.SetTextColor(0x0000FF);
    EXPECT_TRUE(pair.RestoreDC(-1));
    EXPECT_NE(SetTextColor(output, 0), 0x0000FFu) << "restored";
    EXPECT_NE(SetTextColor(attribute, 0), 0x0000FFu) << "restored";
    pair.ReleaseAttribDC();
    EXPECT_EQ(pair.SetBkColor(0x444444), 0x333333u) << "the output DC answers alone";
    // The attribute DC still has 0x333333, so the 0x444444 set after the release did not reach it.
    EXPECT_EQ(SetBkColor(attribute, 0x333333), 0x333333u) << "the released DC is left alone";
  }
  // Deleting fails here because the handle is already gone; the attribute DC can still be deleted,
  // once.
  EXPECT_FALSE(DeleteDC(output)) << "the pair deleted its output DC";
  EXPECT_TRUE(DeleteDC(attribute)) << "and left the attribute DC to its owner";
}

TEST(QvPalTest, TheCopyMarksTheEntriesOfTheGame) {
  // LOGPALETTE already contains one entry, so room for 255 more makes 256.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = 256;
  // The entries are reached by offset because palPalEntry is declared with one element, and
  // indexing past it would be outside the array.
  PALETTEENTRY* entries = reinterpret_cast<PALETTEENTRY*>(block.data() + offsetof(LOGPALETTE, palPalEntry));
  // Red rises while green falls, so a shifted entry or swapped channels would show. The flags
  // start at 0, and any found later were set by the copy.
  for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
  const HPALETTE game = CreatePalette(logical);
  ASSERT_NE(game, nullptr);
  QvPal copy;
  EXPECT_EQ(copy.Load(game), 1);
  ASSERT_NE(copy.Handle(), nullptr);
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& entry = copy.Entries()[i];
    EXPECT_EQ(entry.peRed, i);
    EXPECT_EQ(entry.peGreen, 255 - i);
    // Both ends, 16 and 175, are included. PC_NOCOLLAPSE asks for a palette slot of its own
    // instead of a match with a colour already there.
    EXPECT_EQ(entry.peFlags, i >= 16 && i <= 175 ? PC_NOCOLLAPSE : 0) << i;
  }
  PALETTEENTRY made[256]{};
  EXPECT_EQ(GetPaletteEntries(copy.Handle(), 0, 256, made), 256u);
  EXPECT_EQ(made[200].peRed, 200);
  // The copy has a handle of its own, so the game's palette remains the test's to delete.
  DeleteObject(game);
}

// Certificates on a landscape Letter page at 300 dots per inch: the page
// is 3300 x 2550 with one-inch margins, 2700 x 1950 inside them.
class CertificateTest : public ::testing::Test {
 protected:
  // The scale is a global that outlives each test, and a certificate without a picture would hide
  // a stale value left by the test before.
  void SetUp() override { gMacScale = 0; }
  // Lays the certificate out as a job does.
  void Print(int kind) {
    builder.BeginJob(page);
    if (kind == kPrintCertificate) {
      EXPECT_EQ(builder.PrintQVCertificate(page), 0);
    } else {
      EXPECT_EQ(builder.PrintQVKidsCertificate(page), 0);
    }
  }
  // Compares the whole text and returns the first match or null. The pointer goes into page.drawn,
  // so it is good only until something more is drawn.
  const printtest::DrawnText* Drawn(const std::string& text) const {
    for (const printtest::DrawnText& drawn : page.drawn)
      if (drawn.text == text) return &drawn;
    return nullptr;
  }

  std::vector<std::string> messages;
  CSBUPrint builder{[this](const char* message) { messages.emplace_back(message); }};
  LandscapeRecordingDevice page;
  const std::string picture = PackedDib(960, 700);
};

TEST_F(CertificateTest, TheScaleFitsThePictureAndKeepsItsProportions) {
  // The smaller ratio wins, here the height's, and the picture becomes 960 * 1950 / 700 = 2674
  // pixels wide. The factor 0.93 goes into gMacScale alone; the fitted rectangle does not shrink
  // with it.
  RECT fitted = builder.MAC_SET_SCALE(page, RECT{300, 300, 3000, 2250}, 960, 700);
  // rx = 2700 / 960 / 3 = 0.9375, ry = 1950 / 700 / 3 = 0.92857...
  EXPECT_NEAR(gMacScale, 0.93 * 1950.0 / 700 / 3, 1e-9);
  EXPECT_EQ(fitted.left, 300);
  EXPECT_EQ(fitted.right, 300 + 2674);
  EXPECT_EQ(fitted.bottom, 2250);
  // A tall picture keeps the width and gives up height.
  fitted = builder.MAC_SET_SCALE(page, RECT{0, 0, 3000, 3000}, 100, 50);
  // The ratios are 3000 / 100 = 30 and 3000 / 50 = 60. The smaller keeps the picture inside the
  // area, so its height is 50 * 30 = 1500.
  EXPECT_EQ(fitted.right, 3000);
  EXPECT_EQ(fitted.bottom, 1500);
  // A width of 0 cannot be divided by, and the scale must be cleared instead of keeping the value
  // of the call before.
  builder.MAC_SET_SCALE(page, RECT{0, 0, 3000, 3000}, 0, 50);
  EXPECT_EQ(gMacScale, 0) << "no picture, no scale";
}

TEST_F(CertificateTest, TheAdultCertificatePutsTheNameAndDateInTheirBoxes) {
  ASSERT_EQ(builder.SetCertificateBackground(QvDib(picture.data(), picture.size())), 1);
  // Index 2 is the name and 8 the date; the kids' certificate also draws index 11.
  builder.SetQVCertValue("Anna Schmidt", 2);
  builder.SetQVCertValue("12/16/2026", 8);
  Print(kPrintCertificate);
  ASSERT_EQ(page.pictures.size(), 1u);
  const RECT area = page.pictures[0].area;
  EXPECT_EQ(area.left, 300);
  EXPECT_EQ(area.top, 300);
  EXPECT_EQ(area.right, 2974);
  EXPECT_EQ(area.bottom, 2250);
  EXPECT_TRUE(page.frames.empty());
  // About 2.59 here. The name's left offset is 175 * 2.59 = 453 and its top offset 400 * 2.59 =
  // 1036, each cut to whole pixels as the layout does.
  const double unit = gMacScale * 3;  // device pixels of one picture unit
  const printtest::DrawnText* name = Drawn("Anna Schmidt");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->box.left, area.left + static_cast<int>(175 * unit));
  EXPECT_EQ(name->box.top, area.top + static_cast<int>(400 * unit));
  EXPECT_EQ(name->box.right, area.right);
  EXPECT_EQ(name->format, 0x10u) << "word break, left aligned";
  const printtest::DrawnText* date = Drawn("12/16/2026");
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->box.top, area.top + static_cast<int>(510 * unit));
  // The sizes: 36 and 20 points scaled, bold, in the product face.
  ASSERT_GE(page.fonts.size(), 2u);
  // The name's font is made just before the date's, so these are the last two recorded.
  const LOGFONTA& nameFont = page.fonts[page.fonts.size() - 2];
  // Cut twice: 36 * 0.8636 gives 31, then 31 * 300 / 96 gives 96. Doing the sum in one step would
  // give a different height.
  EXPECT_EQ(nameFont.lfHeight, -(static_cast<int>(36 * gMacScale) * 300 / 96));
  EXPECT_EQ(nameFont.lfWeight, 700);
  EXPECT_STREQ(nameFont.lfFaceName, "Quorvin");
  EXPECT_EQ(page.fonts.back().lfHeight, -(static_cast<int>(20 * gMacScale) * 300 / 96));
  EXPECT_EQ(page.bkMode, 1) << "transparent";
  // The boxes of the module's backgrounds lie where the texts land: the
  // name's top at 400 units is 372 pixels into the 700-pixel picture.
  EXPECT_NEAR((name->box.top - area.top) / (unit / 0.93), 372, 1);
}

TEST_F(CertificateTest, TheKidsCertificateCentresNameValueAndDate) {
  ASSERT_EQ(builder.SetCertificateBackground(QvDib(picture.data(), picture.size())), 1);
  builder.SetQVCertValue("Tom", 2);
  builder.SetQVCertValue("42", 11);
  builder.SetQVCertValue("12/16/2026", 8);
  Print(kPrintKidsCertificate);
  ASSERT_EQ(page.pictures.size(), 1u);
  const RECT area = page.pictures[0].area;
  const double unitX = gMacScale * 3;
  const printtest::DrawnText* name = Drawn("Tom");
  const printtest::DrawnText* value = Drawn("42");
  const printtest::DrawnText* date = Drawn("12/16/2026");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(value, nullptr);
  ASSERT_NE(date, nullptr);
  // 0x11 is DT_WORDBREAK with DT_CENTER. The box has a margin on both sides, so the text is
  // centred between them and not across the picture.
  EXPECT_EQ(name->format, 0x11u) << "word break, centred";
  EXPECT_EQ(name->box.left, area.left + static_cast<int>(165 * unitX));
  EXPECT_EQ(name->box.right, area.right - static_cast<int>(240 * unitX));
  // The two parts are cut separately: 582.9 and 43.2 give 582 + 43 = 625, while cutting their sum
  // would give 626.
  EXPECT_EQ(name->box.top, area.top + static_cast<int>(225 * unitX) + static_cast<int>(50 * gMacScale));
  EXPECT_EQ(value->box.right, area.right - static_cast<int>(230 * unitX));
  EXPECT_EQ(value->box.top, area.top + static_cast<int>(340 * unitX) + static_cast<int>(15 * gMacScale));
  // The date keeps its measured box, moved up.
  EXPECT_EQ(date->box.left, area.left + static_cast<int>(195 * unitX));
  EXPECT_EQ(date->box.right, date->box.left + 10 * 10) << "measured: ten characters of ten pixels";
  // A cast cuts towards zero, so -25.9 becomes -25 and the top is 300 + 1295 - 25 = 1570.
  EXPECT_EQ(date->box.top, area.top + static_cast<int>(500 * unitX) + static_cast<int>(-30 * gMacScale));
}

TEST_F(CertificateTest, WithoutABackgroundAFrameStandsAtTheMarginsAndTheScaleIsZero) {
  builder.SetQVCertValue("Anna", 2);
  // With no picture size the scale is 0, so all offsets vanish and the texts start at the corner
  // of the margins.
  Print(kPrintKidsCertificate);
  EXPECT_TRUE(page.pictures.empty());
  ASSERT_EQ(page.frames.size(), 1u);
  const RECT frame = page.frames[0];
  EXPECT_EQ(frame.left, 300);
  EXPECT_EQ(frame.top, 300);
  EXPECT_EQ(frame.right, 3000);
  EXPECT_EQ(frame.bottom, 2250);
  const printtest::DrawnText* name = Drawn("Anna");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->box.left, 300);
  EXPECT_EQ(name->box.top, 300);
  // The scaled size is 0 too, and a height of 0 lets the font mapper choose its default.
  EXPECT_EQ(page.fonts.back().lfHeight, 0) << "the font's default size";
  EXPECT_TRUE(messages.empty());
}

TEST_F(CertificateTest, TenThousandCharacterValuesAreDrawnWhole) {
  ASSERT_EQ(builder.SetCertificateBackground(QvDib(picture.data(), picture.size())), 1);
  std::string name;
  // Five characters 2000 times make 10000, ending in a blank. Drawn compares exactly, so even that
  // last blank must survive.
  for (int i = 0; i < 2000; ++i) name += "Anna ";
  builder.SetQVCertValue(name.c_str(), 2);
  builder.SetQVCertValue(std::string(10000, 'x').c_str(), 11);
  builder.SetQVCertValue(std::string(10000, 'y').c_str(), 8);
  Print(kPrintKidsCertificate);
  ASSERT_NE(Drawn(name), nullptr);
  EXPECT_NE(Drawn(std::string(10000, 'x')), nullptr);
  const printtest::DrawnText* date = Drawn(std::string(10000, 'y'));
  ASSERT_NE(date, nullptr);
  // At ten pixels a character the date measures about 100000 pixels, more than 16 bits can hold; a
  // width that wrapped could come out negative.
  EXPECT_GT(date->box.right - date->box.left, 0);
}

}  // namespace
