// The control skin: the bitmap files and resource script make_skin writes
// (read back with ImageMagick), the GUI resource module built from them
// (listed by wrestool), and the control defaults loading every image from
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "cc_skin.h"
#include "ccdefaults.h"
#include "cgui.h"
#include "cm_skin.h"
#include "cw_skin.h"
#include "dib.h"
#include "pe_test_support.h"
#include "win32_files_test_support.h"

namespace {

// One row of the skin description. The name has no extension (the tests add ".bmp"), the sizes are
// in pixels and the depth is in bits a pixel.
struct SkinImage {
  std::string name;
  int width, height, depth;
};

// The images skin.txt describes, by id.
std::map<int, SkinImage> ReadSkinDescription() {
  std::map<int, SkinImage> images;
  std::ifstream in(QUORVIN_SKIN_SOURCE);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int id = 0;
    SkinImage image;
    // A line counts only when all five fields parse. A colour line starts with a word, so reading
    // the id fails and the line is skipped, as are blank lines. A repeated id keeps its last line,
    // and a file that cannot be opened gives an empty map.
    if (words >> id >> image.name >> image.width >> image.height >> image.depth) images[id] = image;
  }
  return images;
}

const std::map<int, SkinImage>& Skin() {
  // Parsed on the first call and shared by the later ones, so the description file is read for
  // images once per test run.
  static const std::map<int, SkinImage> skin = ReadSkinDescription();
  return skin;
}

std::string SkinFile(const std::string& name) { return std::string(QUORVIN_SKIN_FOLDER) + "/" + name; }

// Binary mode keeps the bytes as they are on disk, which the header offset and the line-end
// searches rely on. A file that cannot be opened comes back as an empty string, so callers must
// check the size or look for text they expect.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SkinFiles, EveryImageIsABitmapOfItsSizeAndDepth) {
  // Without this floor an empty or unreadable description would let the loops over Skin() pass
  // without checking anything.
  ASSERT_GE(Skin().size(), 40u);
  // One identify run measures all the files. Arguments and expected lines are built in the same
  // pass over the map, in ascending id order, so the whole output can be compared as one string.
  std::vector<std::string> command = {"identify", "-format", "%f %w %h\n"};
  std::string expected;
  for (const auto& [id, image] : Skin()) {
    command.push_back(SkinFile(image.name + ".bmp"));
    expected += image.name + ".bmp " + std::to_string(image.width) + " " + std::to_string(image.height) + "\n";
    const std::string bytes = ReadAll(SkinFile(image.name + ".bmp"));
    // Guards the read of byte 28 below, which would run past the end of a missing or cut-off file.
    ASSERT_GT(bytes.size(), 30u) << image.name;
    // The bit count is a little-endian 16-bit field at offset 28: 14 bytes of file header, then 14
    // bytes into the info header. Its low byte is enough for depths such as 8 and 24.
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), image.depth) << image.name << ": the header's bit count";
  }
  std::string measured;
  ASSERT_EQ(petest::Run(command, &measured), 0);
  EXPECT_EQ(measured, expected) << "ImageMagick reads every file at its size";
}

TEST(SkinFiles, ImageMagickSeesTheDrawnColours) {
  // A pixel position, column first and then row from the top left, with the colour expected there
  // as six upper-case hex digits, since the output is compared as text.
  struct Case {
    const char* file;
    int x, y;
    const char* hex;
  };
  const Case cases[] = {
      {"SKIN_BORDER_TOP_LEFT.bmp", 0, 0, "7E98A2"},   // 8-bit, through the palette
      {"SKIN_SCROLL_UP.bmp", 8, 0, "7E98A2"},          // the button's edge
      {"SKIN_SCROLL_UP.bmp", 8, 7, "3E4C52"},          // the arrow's ink
      {"SKIN_CHECK_CHECKED.bmp", 0, 6, "7E98A2"},      // the box's edge
      {"SKIN_TREE_COLLAPSED.bmp", 4, 4, "3E4C52"},     // the plus sign's centre
      {"SKIN_TREE_COLLAPSED.bmp", 4, 2, "3E4C52"},     // its upright arm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string pixel;
    // For the arrow's ink this becomes "%[hex:p{8,7}]", which prints the colour of the pixel in
    // column 8, row 7, with no line end after it.
    const std::string format = "%[hex:p{" + std::to_string(c.x) + "," + std::to_string(c.y) + "}]";
    ASSERT_EQ(petest::Run({"identify", "-format", format, SkinFile(c.file)}, &pixel), 0);
    EXPECT_EQ(pixel, c.hex);
  }
}

// Round controls and glyphs have anti-aliased edges: between the face, the
// edge and the background lie blended colours.
TEST(SkinFiles, RoundShapesHaveAntiAliasedEdges) {
  for (const char* file : {"SKIN_RADIO_NORMAL.bmp", "SKIN_RADIO_CHECKED.bmp", "SKIN_SIZING_CLOSE.bmp"}) {
    std::string count;
    // The %k format prints the number of different colours in the picture. Flat drawing would give
    // only a handful, so a count above 12 shows that blended edge pixels are there.
    ASSERT_EQ(petest::Run({"identify", "-format", "%k", SkinFile(file)}, &count), 0);
    EXPECT_GT(std::stoi(count), 12) << file;
  }
}

TEST(SkinFiles, TheScriptNamesThePaletteAndEveryImage) {
  const std::string script = ReadAll(SkinFile("skin.rc"));
  // The search includes the line end, and the script is read in binary, so a carriage return
  // before the newline would make this and the searches below fail.
  EXPECT_NE(script.find("PAL BITMAP \"pal.bmp\"\n"), std::string::npos);
  for (const auto& [id, image] : Skin()) {
    EXPECT_NE(script.find(std::to_string(id) + " BITMAP \"" + image.name + ".bmp\"\n"), std::string::npos) << id;
  }
}

// The colours skin.txt names ("colour NAME RRGGBB"), as 0xRRGGBB.
std::map<std::string, COLORREF> ReadSkinColours() {
  std::map<std::string, COLORREF> colours;
  std::ifstream in(QUORVIN_SKIN_SOURCE);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string keyword, name, hex;
    // Image lines also parse as three words, so the keyword test must come before the conversion:
    // stoul throws on text that is not a number. "7E98A2" becomes 0x7E98A2, which puts red in bits
    // 16-23.
    if (words >> keyword >> name >> hex && keyword == "colour") colours[name] = std::stoul(hex, nullptr, 16);
  }
  return colours;
}

// The colour words of the defaults (red in bits 16-23, as every colour word
// of the drawing calls) are the very colours of the skin's images, so that a
// filled face and a face image show alike.
TEST(SkinColours, TheDefaultsColourWordsAreTheSkinsColours) {
  const std::map<std::string, COLORREF> skin = ReadSkinColours();
  CCDEFAULTDATA* defaults = ccInit(nullptr);
  // No module is passed: the colour words can be checked without loading any picture.
  ccFillSkinDefaults(defaults, nullptr);
  struct Case {
    const char* use;
    COLORREF word;
    const char* colour;
  };
  const Case cases[] = {
      {"list face", defaults->list.moreColours[0], "face"},   {"list pale", defaults->list.moreColours[1], "pale"},
      {"list dark", defaults->list.moreColours[3], "dark"},   {"list green", defaults->list.moreColours[4], "green"},
      {"list selection", defaults->list.colours[2], "select"}, {"list ink", defaults->list.colours[5], "ink"},
      {"edit face", defaults->edit.textColours[0], "face"},   {"edit selection", defaults->edit.textColours[2], "select"},
      {"tab ink", defaults->tab.captionColours[0], "ink"},     {"border", defaults->outerLineColour, "border"},
  };
  for (const Case& c : cases) {
    // Stops the test with the missing name before at() below would throw.
    ASSERT_EQ(skin.count(c.colour), 1u) << c.colour;
    // Only the low 24 bits are compared, so whatever the top byte of a colour word holds does not
    // matter here.
    EXPECT_EQ(c.word & 0xFFFFFF, skin.at(c.colour)) << c.use;
  }
  // Pairs with ccInit above, so that the control data set up here does not carry over into the
  // next test.
  cguiClientDetach(GetCurrentProcessId(), kCguiControlData);
}

// The contrast ratio of two colours 0xRRGGBB by their relative luminance.
double Luminance(COLORREF colour) {
  // The weights add up to 1, so black gives 0 and white gives 1.
  double sum = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int channel = 0; channel < 3; ++channel) {
    // The shift is 16, 8 and 0 for channels 0, 1 and 2, which takes red, green and blue in the
    // order of the weights. Dividing by 255 brings the channel into the range 0 to 1.
    const double value = ((colour >> (16 - 8 * channel)) & 0xFF) / 255.0;
    // Undoes the sRGB curve, which is a straight line near black and a power above it. A channel
    // of 10 gives 0.0392 and takes the line; 11 gives 0.0431 and takes the power.
    sum += weights[channel] * (value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a & 0xFFFFFF), lb = Luminance(b & 0xFFFFFF);
  // The lighter colour goes on top, so the order of the arguments does not matter and the ratio is
  // at least 1. White on black gives 1.05 / 0.05 = 21, and the added 0.05 keeps black from
  // dividing by zero.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text colour of every control state, against each face it is drawn
// on (by the skin's colour names), stands out at least 4.5 : 1.
TEST(SkinColours, EveryTextColourStandsOutFromItsFace) {
  const std::map<std::string, COLORREF> skin = ReadSkinColours();
  CCDEFAULTDATA* defaults = ccInit(nullptr);
  ccFillSkinDefaults(defaults, nullptr);
  // The menu and frame records are local and start zeroed. Like the control defaults they are
  // filled without a module, as only their colours are read here.
  tag_MENUDRAW menu{};
  cmFillSkinMenuLook(&menu, nullptr, true);
  tag_CWINSTDATA frames{};
  cwFillSkinDefaults(&frames, nullptr, nullptr);
  const tag_BUTTONDATA& button = defaults->button;
  // A text with several faces must reach the ratio on each of them: the push caption is measured
  // on "facelight" and again on "face", so one good face cannot hide a poor one.
  struct Case {
    const char* use;
    COLORREF text;
    std::vector<const char*> faces;
  };
  const Case cases[] = {
      {"push caption", ccStateColour(button.stateColours[0]), {"facelight", "face"}},
      {"pushed caption", ccStateColour(button.stateColours[1]), {"pressed", "pale"}},
      {"disabled caption", ccStateColour(button.stateColours[2]), {"facelight", "face"}},
      {"focused caption", ccStateColour(button.stateColours[3]), {"facelight", "face"}},
      {"list text", defaults->list.colours[1], {"white"}},
      {"selected list text", defaults->list.colours[3], {"select"}},
      {"list view text", defaults->listViewColours[2], {"white", "select"}},
      {"tab caption", defaults->tab.captionColours[0], {"face"}},
      {"selected tab caption", defaults->tab.captionColours[1], {"face"}},
      {"disabled tab caption", defaults->tab.captionColours[2], {"face"}},
      {"static text", defaults->edit.staticTextColour, {"face", "white"}},
      {"disabled static", defaults->disabledStaticColour, {"face", "white"}},
      {"menu text", menu.popupText, {"face"}},
      {"highlighted menu text", menu.popupHighlightText, {"dark"}},
      {"greyed menu text", menu.popupGreyText, {"face"}},
      {"greyed highlighted menu text", menu.popupGreyHighlightText, {"dark"}},
      {"menu bar text", menu.barText, {"face"}},
      {"hot menu bar text", menu.barHotText, {"dark"}},
      {"active title", static_cast<COLORREF>(frames.styles[0].titleColour[0]), {"captop", "capbottom", "maintop", "mainbottom"}},
      {"inactive title", static_cast<COLORREF>(frames.styles[0].titleColour[1]), {"idletop", "idlebottom"}},
  };
  for (const Case& c : cases) {
    for (const char* face : c.faces) {
      ASSERT_EQ(skin.count(face), 1u) << face;
      EXPECT_GE(Contrast(c.text, skin.at(face)), 4.5) << c.use << " on " << face;
    }
  }
  // The faces the menus fill are the skin's own colours.
  EXPECT_EQ(menu.popupBackground, skin.at("face"));
  // Unlike the text colours, the two fills are compared without a mask, so their top byte must be
  // zero too.
  EXPECT_EQ(menu.popupHighlightFill, skin.at("dark"));
  cguiClientDetach(GetCurrentProcessId(), kCguiControlData);
}

// A scratch folder that relative Windows paths start from, holding a copy
// of the GUI resource module.
class SkinModuleTest : public filetest::ScratchTest {
 protected:
  // The order matters. The base class makes the folder that Path() refers to, the path tables are
  // cleared before the current folder is set, and the copy takes the name that Load() asks for
  // relative to that folder.
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(win32test::HfsPathOf(Path()), true));
    std::filesystem::copy_file(QUORVIN_GUI_RESOURCE_MODULE, Path(kGUIResourceModuleName));
  }
  void TearDown() override {
    // The module goes first, while its folder still exists; the base class clears up the scratch
    // folder last. A test that never loaded a module, or failed to, leaves module_ null and skips
    // this.
    if (module_ != nullptr) FreeLibrary(module_);
    cguiClientDetach(GetCurrentProcessId(), kCguiControlData);
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }
  HMODULE Load() {
    // The old handle is overwritten without being freed, so a test that loads a second time must
    // free module_ itself first. A failed load stores null, which callers check for.
    module_ = LoadLibraryA(kGUIResourceModuleName);
    return module_;
  }
  // Fresh defaults filled with the skin of the loaded module.
  CCDEFAULTDATA* Defaults() {
    CCDEFAULTDATA* defaults = ccInit(nullptr);
    // Call Load() first, since module_ is handed on here. At this point the image slots still hold
    // resource ids; ccSetControlData is what turns them into pictures.
    ccFillSkinDefaults(defaults, module_);
    return defaults;
  }

  // The module that TearDown frees, or null if there is none. A test that loads another file may
  // store its handle here to have it freed as well.
  HMODULE module_ = nullptr;
};

TEST_F(SkinModuleTest, WrestoolListsEveryImageOfTheSkin) {
  std::string listing;
  // Resource type 2 is the bitmap type, so other resources in the module stay out of the listing.
  ASSERT_EQ(petest::Run({"wrestool", "-l", "--type=2", Path(kGUIResourceModuleName)}, &listing), 0);
  for (const auto& [id, image] : Skin()) {
    // The space after the number makes the match end there, so an id cannot be found as the
    // beginning of a longer one. The palette below is named by a string, which wrestool puts in
    // quotes.
    EXPECT_NE(listing.find("--name=" + std::to_string(id) + " "), std::string::npos) << image.name;
  }
  EXPECT_NE(listing.find("--name='PAL'"), std::string::npos) << listing;
}

TEST_F(SkinModuleTest, EverySlotTheDefaultsLoadIsAnImageOfTheSkin) {
  ASSERT_NE(Load(), nullptr);
  CCDEFAULTDATA* defaults = Defaults();
  // Each entry points at a slot inside the defaults. The id can be read from it only while nothing
  // has been loaded, so this loop must not follow ccSetControlData.
  for (const CcSkinSlot& slot : ccSkinImageSlots(*defaults)) {
    EXPECT_EQ(Skin().count(ccImageIdOf(*slot.slot)), 1u) << slot.family << " slot id " << ccImageIdOf(*slot.slot);
  }
  // The spin buttons are kept as plain ids, not as image slots, and so are checked apart from the
  // list.
  EXPECT_EQ(Skin().count(defaults->spin.upButtonId), 1u);
  EXPECT_EQ(Skin().count(defaults->spin.downButtonId), 1u);
}

TEST_F(SkinModuleTest, ImagesLoadFamilyByFamilyInTheirOrderAndEachSlotGetsItsImage) {
  ASSERT_NE(Load(), nullptr);
  CCDEFAULTDATA* defaults = Defaults();
  std::vector<std::string> families;
  std::vector<int> ids;
  for (const CcSkinSlot& slot : ccSkinImageSlots(*defaults)) {
    // Neighbouring slots of one family fold into a single entry. A family that came back after
    // another would be listed twice and fail the comparison with the order below.
    if (families.empty() || families.back() != slot.family) families.push_back(slot.family);
    // The ids are noted now because after loading the slots hold pictures and no longer tell which
    // id they came from.
    ids.push_back(ccImageIdOf(*slot.slot));
  }
  const std::vector<std::string> order = {"scroll bar", "button", "edit", "list box", "tree view", "tab"};
  EXPECT_EQ(families, order);
  EXPECT_EQ(ccSetControlData(nullptr, defaults), 1);
  CCDEFAULTDATA* loaded = ccGetDefaultData();
  const std::vector<CcSkinSlot> slots = ccSkinImageSlots(*loaded);
  // The two lists are walked by the same index below, so they must be equally long.
  ASSERT_EQ(slots.size(), ids.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const CCIMAGE image = *slots[i].slot;
    // Must stop the test on failure: a slot that still holds an id is not a pointer to a header
    // and cannot be read through.
    ASSERT_FALSE(ccHoldsImageId(image)) << slots[i].family << " " << ids[i];
    EXPECT_EQ(image->biWidth, Skin().at(ids[i]).width) << ids[i];
    EXPECT_EQ(image->biHeight, Skin().at(ids[i]).height) << ids[i];
  }
  EXPECT_EQ(loaded->scroll.loaded, 1);
  EXPECT_EQ(loaded->scroll.loadPending, 0);
  const std::int32_t metrics[] = {16, 16, 16, 4};  // the up arrow, the thumb's top
  EXPECT_EQ(std::vector<std::int32_t>(loaded->scrollMetrics, loaded->scrollMetrics + 4),
            std::vector<std::int32_t>(metrics, metrics + 4));
  EXPECT_EQ(loaded->edit.borderWidth, 2) << "the left edge's width";
  // 24-bit pixels hold red, green, blue in memory: the arrow's edge 7E98A2.
  const std::uint8_t* edge = dibGetPixelAddress(loaded->scroll.vertical[0].states[0], 0, 8);
  ASSERT_NE(edge, nullptr);
  // A 24-bit bitmap file stores blue first, so these three checks fail if loading leaves the bytes
  // in file order.
  EXPECT_EQ(edge[0], 0x7E);
  EXPECT_EQ(edge[1], 0x98);
  EXPECT_EQ(edge[2], 0xA2);
  EXPECT_EQ(loaded->list.borderWidth, 2);
}

TEST_F(SkinModuleTest, SettingTheDataAgainKeepsTheLoadedImages) {
  ASSERT_NE(Load(), nullptr);
  ccSetControlData(nullptr, Defaults());
  CCDEFAULTDATA* loaded = ccGetDefaultData();
  std::vector<CCIMAGE> first;
  for (const CcSkinSlot& slot : ccSkinImageSlots(*loaded)) first.push_back(*slot.slot);
  // A separate record whose slots already hold loaded pictures, not ids. Setting it must take
  // those pictures over as they are.
  CCDEFAULTDATA again = *loaded;
  EXPECT_EQ(ccSetControlData(nullptr, &again), 1);
  std::vector<CCIMAGE> second;
  for (const CcSkinSlot& slot : ccSkinImageSlots(*ccGetDefaultData())) second.push_back(*slot.slot);
  // This compares addresses, not pixels: a second load of equal pictures would fail.
  EXPECT_EQ(first, second);
}

TEST_F(SkinModuleTest, ThePaletteIndexFlagDecidesWhether8BitImagesTurnPaletteRelative) {
  for (const bool toIndices : {true, false}) {
    SCOPED_TRACE(toIndices ? "flag on" : "flag off");
    // The second round must not see the tables that the first one converted, so the old module is
    // freed before loading again. In the first round there is nothing to free.
    if (module_ != nullptr) FreeLibrary(module_);
    ASSERT_NE(Load(), nullptr) << "a fresh module: images are converted in place";
    CCDEFAULTDATA* defaults = Defaults();
    // The flag has to be set before ccSetControlData, as the conversion happens while the images
    // load.
    defaults->paletteIndexFlag = toIndices ? 1 : 0;
    ccSetControlData(nullptr, defaults);
    const BITMAPINFOHEADER* border = ccGetDefaultData()->edit.border[kBorderTopLeft];
    ASSERT_NE(border, nullptr);
    ASSERT_EQ(border->biBitCount, 8);
    // The colour table starts right behind the header, so stepping one whole header forward
    // reaches its first entry.
    const auto* table = reinterpret_cast<const std::uint8_t*>(border + 1);
    // The two forms differ in entry size. Palette indices are 16-bit words, low byte first, so
    // entry 37 lies at bytes 74 and 75. Colours take four bytes, so entry 10 starts at byte 40.
    if (toIndices) {
      EXPECT_EQ(table[2 * 37], 37) << "entry 37 holds its index";
      EXPECT_EQ(table[2 * 37 + 1], 0);
    } else {
      // Entry 10, the skin's first colour E2F8F8, as blue, green, red.
      EXPECT_EQ(table[40], 0xF8);
      EXPECT_EQ(table[41], 0xF8);
      EXPECT_EQ(table[42], 0xE2);
    }
    const BITMAPINFOHEADER* arrow = ccGetDefaultData()->scroll.vertical[0].states[0];
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->biBitCount, 24) << "24-bit images keep their pixels either way";
    // Ends this round's control data so that the next round's ccInit starts afresh with the other
    // flag.
    cguiClientDetach(GetCurrentProcessId(), kCguiControlData);
  }
}

TEST_F(SkinModuleTest, AModuleMissingImagesLeavesTheirSlotsEmpty) {
  ASSERT_NE(Load(), nullptr);
  CCDEFAULTDATA* defaults = Defaults();
  // The id is swapped before loading. Afterwards only this slot may be empty; its neighbour must
  // still get its picture, so one missing image does not stop the rest.
  defaults->button.checkBox[0] = ccImageId(30999);  // not in the skin
  ccSetControlData(nullptr, defaults);
  EXPECT_EQ(ccGetDefaultData()->button.checkBox[0], nullptr);
  EXPECT_NE(ccGetDefaultData()->button.checkBox[1], nullptr);
}

TEST_F(SkinModuleTest, TheLibraryModuleRegistersTheControlClassesWhileLoaded) {
  // Ties the module name to an entry point linked into this test, which loading and freeing then
  // call. The file on disk needs no content, only to exist, so the empty one written below is
  // enough.
  Wyndle::SetProcAddress(kCustomGUIModuleName, Wyndle::kDllMain, reinterpret_cast<void*>(&DllMain_CustomGUI));
  EXPECT_EQ(LoadLibraryA(kCustomGUIModuleName), nullptr) << "its file must exist";
  Write(kCustomGUIModuleName, "");
  const HMODULE first = LoadLibraryA(kCustomGUIModuleName);
  // A second load of the same module adds a client. The classes must outlive the first FreeLibrary
  // and go with the last one.
  const HMODULE second = LoadLibraryA(kCustomGUIModuleName);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  WNDCLASSEXA record{};
  // The structure size has to be filled in before the call, as the Windows interface asks.
  record.cbSize = sizeof record;
  EXPECT_TRUE(GetClassInfoExA(first, "CGUIListViewWnd", &record));
  EXPECT_EQ(hInstDll, first) << "the first attach's instance";
  FreeLibrary(second);
  EXPECT_TRUE(GetClassInfoExA(first, "CGUIListViewWnd", &record)) << "one client is still attached";
  FreeLibrary(first);
  EXPECT_FALSE(GetClassInfoExA(first, "CGUIListViewWnd", &record));
  // The last detach also clears the stored instance, so nothing keeps a handle to a module that is
  // gone.
  EXPECT_EQ(hInstDll, nullptr);
}

TEST_F(SkinModuleTest, DamagedImagesAreLeftOutAndWholeOnesLoad) {
  const std::string built = petest::BuildModule("damaged_skin", Path());
  ASSERT_FALSE(built.empty()) << "the MinGW tools could not build the module";
  // The build's result gets a plain name in the scratch folder, which is the current folder, so
  // that it can be loaded by a relative path.
  std::filesystem::rename(built, Path("Damaged.dll"));
  // Load() knows only the skin module's name, so the handle is stored directly; TearDown then
  // frees it like any other.
  module_ = LoadLibraryA("Damaged.dll");
  ASSERT_NE(module_, nullptr);
  struct Case {
    const char* name;
    std::uint16_t id;
    bool loads;
  };
  // The first three exist in the module but must be refused, and the last is not there at all. The
  // whole image shows that the refusals are not simply a module that yields nothing.
  const Case cases[] = {
      {"cut off after the header", 30186, false},
      {"4 bits a pixel", 30189, false},
      {"a short header", 30190, false},
      {"a whole 24-bit image", 30287, true},
      {"no such image", 30288, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(guiLoadDibRes(module_, c.id) != nullptr, c.loads) << c.name;
  }
  // The defaults load what the module holds and leave the rest empty.
  CCDEFAULTDATA* defaults = Defaults();
  ccSetControlData(nullptr, defaults);
  const tag_BUTTONDATA& button = ccGetDefaultData()->button;
  EXPECT_EQ(button.checkBox[0], nullptr);
  EXPECT_EQ(button.checkBox[1], nullptr);
  EXPECT_EQ(button.checkBox[2], nullptr);
  ASSERT_NE(button.checkBox[3], nullptr);
  EXPECT_EQ(button.checkBox[3]->biWidth, 1);
  EXPECT_EQ(ccGetDefaultData()->scroll.vertical[0].states[0], nullptr);
  // With no left edge to measure, the width falls back to 1; the complete skin gives 2.
  EXPECT_EQ(ccGetDefaultData()->edit.borderWidth, 1) << "no left edge image";
}

// The frame styles, main frame, menu look and status look: every picture
// the game's set-up names is in the module, in the size its element is
// drawn at.
TEST_F(SkinModuleTest, EveryFrameMenuAndStatusPictureIsInTheModuleInItsSize) {
  ASSERT_NE(Load(), nullptr);
  // Pictures that share one size, so that a failure names the group as well as the id.
  struct Group {
    const char* what;
    std::vector<std::uint16_t> ids;
    LONG width, height;
  };
  const Group groups[] = {
      {"sizing corners", {30135, 30138, 30139, 30163}, 8, 8},
      {"sizing caption ends", {30140, 30141, 30144, 30145}, 4, 20},
      {"sizing caption middles", {30142, 30143}, 8, 20},
      {"sizing side edges", {30146, 30147, 30148, 30149, 30150, 30151}, 4, 8},
      {"sizing top and bottom edges", {30136, 30137, 30152, 30153, 30154, 30166}, 8, 4},
      {"sizing buttons",
       {30155, 30157, 30158, 30159, 30160, 30161, 30162, 30192, 30193, 30372, 30373}, 16, 14},
      {"border corners", {30194, 30197, 30198, 30221}, 1, 1},
      {"border caption ends", {30199, 30200, 30203, 30204}, 4, 18},
      {"border caption middles", {30201, 30202}, 8, 18},
      {"border side edges", {30205, 30206, 30207, 30208, 30209, 30210}, 1, 8},
      {"border top and bottom edges", {30195, 30196, 30211, 30212, 30213, 30222}, 8, 1},
      {"border buttons", {30214, 30215, 30216, 30217, 30218, 30219, 30220, 30223, 30224}, 16, 14},
      {"dialog corners", {30234, 30237, 30238, 30261}, 6, 6},
      {"dialog caption ends", {30239, 30240, 30243, 30244}, 4, 20},
      {"dialog caption middles", {30241, 30242}, 8, 20},
      {"dialog side edges", {30245, 30246, 30247, 30248, 30249, 30250}, 3, 8},
      {"dialog top and bottom edges", {30235, 30236, 30251, 30252, 30253, 30262}, 8, 3},
      {"dialog buttons",
       {30254, 30255, 30256, 30257, 30258, 30259, 30260, 30263, 30264, 30370, 30371}, 16, 14},
      {"main corners", {30294, 30297, 30298, 30321}, 10, 10},
      {"main caption ends", {30299, 30300, 30303, 30304}, 4, 24},
      {"main caption middles", {30301, 30302}, 8, 24},
      {"main side edges", {30305, 30306, 30307, 30308, 30309, 30310}, 5, 8},
      {"main top and bottom edges", {30295, 30296, 30311, 30312, 30313, 30322}, 8, 5},
      {"main buttons",
       {30314, 30315, 30316, 30317, 30318, 30319, 30320, 30323, 30324, 30368, 30369}, 16, 14},
      {"frame background", {30286}, 8, 8},
      {"menu bar", {30265}, 4, 22},
      {"menu check marks", {30282, 30283}, 12, 14},
      {"menu arrows", {30284, 30285}, 8, 14},
      {"menu-bar item ends", {30331, 30343, 30345}, 4, 20},
      {"hot menu-bar item middle", {30344}, 8, 20},
      {"separator ends", {30346, 30348}, 4, 4},
      {"separator middle", {30347}, 8, 4},
      {"popup border corners", {30353, 30355, 30357, 30359}, 3, 3},
      {"popup border top and bottom", {30354, 30358}, 8, 3},
      {"popup border sides", {30356, 30360}, 3, 8},
      {"status separator", {30332}, 2, 18},
  };
  for (const Group& group : groups) {
    for (std::uint16_t id : group.ids) {
      // The picture is this test's to release, hence the dibDelete at the end of the round.
      BITMAPINFOHEADER* picture = guiLoadDibRes(module_, id);
      ASSERT_NE(picture, nullptr) << group.what << " " << id;
      EXPECT_EQ(picture->biWidth, group.width) << group.what << " " << id;
      EXPECT_EQ(picture->biHeight, group.height) << group.what << " " << id;
      EXPECT_EQ(picture->biBitCount, 24) << group.what << " " << id;
      dibDelete(picture);
    }
  }
}

// Each frame style's word holds the picture of its element, the menu look
// and status look theirs (before loading, the slots hold the ids).
TEST(SkinFrameRecords, EachSlotNamesThePictureOfItsElement) {
  // Zeroed first, so a slot that the filling leaves alone reads as 0, the value that stands for
  // "no picture" in the table below.
  tag_CWINSTDATA frames{};
  cwFillSkinDefaults(&frames, nullptr, nullptr);
  const tag_CWPAINTDATA& sizing = frames.styles[0];
  const tag_CWPAINTDATA& border = frames.styles[1];
  const tag_CWPAINTDATA& dialog = frames.styles[2];
  const tag_MENUDRAW& menu = frames.menuLook;
  struct Case {
    const char* what;
    // Typed as a pointer but holding a small number here, because nothing is loaded. It may be
    // compared but never read through.
    const BITMAPINFOHEADER* slot;
    std::uint16_t id;  // 0: no picture
  };
  // Buttons are indexed by kind (system menu, minimise, maximise, close, restore, help), then 1
  // for pressed. Edges go by side (caption, left, right, top, bottom), then 1 for inactive, then
  // first, middle or last piece. Corners run top-left, top-right, bottom-left, bottom-right, then
  // 1 for inactive. So edges[4][1][1] is the middle of the inactive bottom edge.
  const Case cases[] = {
      {"sizing system menu", sizing.buttons[0][0], 30162},
      {"sizing system menu pressed", sizing.buttons[0][1], 30162},
      {"sizing minimise pressed", sizing.buttons[1][1], 30155},
      {"sizing close", sizing.buttons[3][0], 30157},
      {"sizing restore pressed", sizing.buttons[4][1], 30193},
      {"sizing help pressed", sizing.buttons[5][1], 30373},
      {"sizing active caption middle", sizing.edges[0][0][1], 30143},
      {"sizing inactive caption last", sizing.edges[0][1][2], 30144},
      {"sizing left edge first", sizing.edges[1][0][0], 30148},
      {"sizing inactive right edge last", sizing.edges[2][1][2], 30149},
      {"sizing top edge last", sizing.edges[3][0][2], 30166},
      {"sizing inactive bottom edge middle", sizing.edges[4][1][1], 30136},
      {"sizing top-left corner", sizing.corners[0][0], 30163},
      {"sizing inactive bottom-right corner", sizing.corners[3][1], 30139},
      {"sizing background", sizing.background, 30286},
      {"border maximise", border.buttons[2][0], 30217},
      {"border help", border.buttons[5][0], 0},
      {"border help pressed", border.buttons[5][1], 0},
      {"border active caption first", border.edges[0][0][0], 30200},
      {"border top-right corner", border.corners[1][0], 30194},
      {"border background", border.background, 30286},
      {"dialog close pressed", dialog.buttons[3][1], 30258},
      {"dialog help", dialog.buttons[5][0], 30370},
      {"dialog bottom edge first", dialog.edges[4][0][0], 30253},
      {"dialog inactive bottom-left corner", dialog.corners[2][1], 30237},
      {"menu bar first", menu.barBackground[0], 30265},
      {"menu bar last", menu.barBackground[2], 30265},
      {"menu-bar item middle", menu.itemPieces[0][1], 30331},
      {"hot menu-bar item first", menu.itemPieces[1][0], 30343},
      {"hot menu-bar item last", menu.itemPieces[1][2], 30345},
      {"separator middle", menu.separator[1], 30347},
      {"popup border top-left", menu.border[0], 30353},
      {"popup border left", menu.border[7], 30360},
      {"check mark highlighted", menu.checkMark[1], 30283},
      {"submenu arrow", menu.arrow[0], 30284},
      {"status separator", frames.statusLook.separator, 30332},
  };
  for (const Case& c : cases) {
    // The slot's address value is itself the id, so it is turned back into a number for the
    // comparison; 0 matches an empty slot such as the border style's help button.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.slot), c.id) << c.what;
  }
}

}  // namespace
