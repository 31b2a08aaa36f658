// The personality editor on a real display, typed into and clicked through
// the X server's test extension over the shipped personalities and a few
// of our own: values changed on each page saved and read back from the
// file (by game_tool), Cancel keeping the file, a grandmaster saved as the
// user's copy, refused names with their messages, an outside engine
// keeping its program, and each page against its golden picture.
#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "data_slots.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "game_files.h"
#include "menu_commands.h"
#include "on_screen_frame.h"
#include "personality.h"
#include "personality_editor.h"
#include "personality_editor_window.h"
#include "personality_list.h"
#include "personality_selection.h"
#include "skinned_toolkit.h"
#include "win32_helpers.h"
#include "window_manager.h"

namespace {

using Step = frametest::UserStep;

constexpr int kTabControl = 2321, kName = 2310, kRating = 2315, kSave = 2302, kDelete = 2304, kMessageText = 301;
enum { kStyle, kPositional, kMaterial, kTexts, kEngine };

// A shipped grandmaster other than the default personality.
std::string ShippedGrandmaster() {
  std::ifstream table(QUORVIN_PERSONALITY_TABLE);
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, type;
    std::getline(fields, name, '\t');
    std::getline(fields, type, '\t');
    if (type == "129" && name != "Quorvin") return frametest::Latin1(name);
  }
  return {};
}

std::vector<char> BytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each field of a personality file as "game_tool personality show" prints
// it.
std::map<std::string, std::string> ShownByGameTool(const std::filesystem::path& file) {
  const std::string command = std::string("'") + QUORVIN_GAME_TOOL + "' personality show '" + file.string() + "'";
  std::map<std::string, std::string> fields;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return fields;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t space = text.find(' ');
    if (space != std::string::npos) fields[text.substr(0, space)] = text.substr(space + 1);
  }
  pclose(pipe);
  return fields;
}

class PersonalityEditorWindowTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    for (const char* file : {"faces.idx", "faces.dat"}) app_->LinkBuilt(file);
    std::filesystem::create_directories(app_->Data() / "Quorvin" / "Personnalités");
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    ASSERT_EQ(dataFileInit("faces", dataslot::kFaces, 1), 1);
    installFrameServices();
  }
  void TearDown() override {
    dataFileFreeAll();
    EndTheProgramsAppWindow();
    mwInitWindowManagement();
    terminateAppEnvironment();
    OnScreenFrame::TearDown();
  }

  // The shipped personalities, each file linked into the test's own folder.
  void UseShipped() {
    const std::filesystem::path shipped = std::filesystem::path(QUORVIN_DATA_FOLDER) / "Quorvin" / "Personnalités";
    for (const auto& file : std::filesystem::directory_iterator(shipped))
      app_->LinkBuilt(std::filesystem::path("Quorvin") / "Personnalités" / file.path().filename());
  }
  static std::filesystem::path FileOf(const std::string& name) {
    return std::filesystem::path(gameHostPath(envGetPersonalitiesPath())) / (name + ".QVP");
  }
  // A user-made personality of our own, its style text holding the rating's
  // place.
  static void WriteOwn(const char* name) {
    tag_PERSONALITY record;
    initNewPersonality(record);
    record.rating = 1500;
    std::snprintf(record.tagline, sizeof record.tagline, "%s", "Un joueur de club.");
    std::snprintf(record.biography, sizeof record.biography, "%s", "Il joue le dimanche au cercle du quartier.");
    std::snprintf(record.styleText, sizeof record.styleText, "%s", "Classe %d, il attaque.");
    ASSERT_EQ(savePersonality(name, record), 1);
  }
  static void WriteEngine(const char* name) {
    tag_PERSONALITY record;
    initNewPersonality(record);
    record.type = kPersonalityXboardEngine;
    record.rating = 2100;
    record.params[kPersonalityBookDepth] = 99;
    std::snprintf(record.pictureName, sizeof record.pictureName, "%s", "Winboard.BMP");
    std::snprintf(record.enginePath, sizeof record.enginePath, "%s", "C:\\Moteurs\\crafty.exe");
    ASSERT_EQ(savePersonality(name, record), 1);
  }

  // Runs the editor on the named personality as the game details open it
  // (or as the menu opens a new one when mayChoose); the steps run once it
  // shows. The editor's final name.
  std::string Run(std::vector<Step> steps, const std::string& name, bool mayChoose = false) {
    RunSteps(std::move(steps), &personalityEditorDialog, [] {
      if (HWND box = frametest::ModalBox()) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(personalityEditorDialog(), WM_COMMAND, IDCANCEL, 0);
    });
    std::string edited = name;
    EXPECT_EQ(editPersonality(nullptr, &edited, false, mayChoose, &personalityEditorFrame), 1);
    return edited;
  }

  static HWND Item(int page, int id) {
    return GetDlgItem(page < 0 ? personalityEditorDialog() : personalityEditorPage(page), id);
  }
  static std::string Text(int page, int id) { return frametest::TextOf(Item(page, id)); }
  static int Position(int page, int id) { return static_cast<int>(SendMessageA(Item(page, id), TBM_GETPOS, 0, 0)); }
  static bool Enabled(int page, int id) { return IsWindowEnabled(Item(page, id)) != 0; }
  static std::string Caption(int id) { return getStringResource(static_cast<UINT>(id)); }
  static bool Clean() {
    return !Enabled(-1, kSave) && Text(-1, IDCANCEL) == Caption(kEditorCloseCaption);
  }
  static bool Dirty() { return Enabled(-1, kSave) && Text(-1, IDCANCEL) == Caption(kEditorCancelCaption); }

  Step Tab(int index) {
    return {[this, index] {
              const RECT tab = frametest::TabScreenRect(Item(-1, kTabControl), index);
              x_.Click((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            },
            [index] {
              return personalityEditorTab() == index && Wyndle::IsWindowVisible(personalityEditorPage(index)) != 0;
            }};
  }
  Step ClickOn(int page, int id, std::function<bool()> shown = [] { return true; }) {
    return {[this, page, id] { Click(Item(page, id)); }, std::move(shown)};
  }
  // A click into the box, then the text typed over all it held, key by key.
  std::vector<Step> TypeOver(int page, int id, const std::string& text, std::function<bool()> shown) {
    return {ClickOn(page, id, [page, id] { return GetFocus() == Item(page, id); }),
            {[this, page, id, text] {
               SendMessageA(Item(page, id), EM_SETSEL, 0, -1);
               for (char c : text) TypeKey(c);
             },
             std::move(shown)}};
  }
  void TypeKey(char c) {
    switch (c) {
      case '-': x_.Key("minus"); break;
      case '.': x_.Key("period"); break;
      case ' ': x_.Key("space"); break;
      case '/': x_.Key("slash"); break;
      case '%': x_.Key("5", {"Shift_L"}); break;
      default: x_.TypeLetter(c); break;
    }
  }
  // The next message box: its text noted, then answered with the button.
  Step Answer(std::shared_ptr<std::string> shown, int button) {
    return {[] {},
            [this, shown, button] {
              const HWND box = frametest::ModalBox();
              if (box == nullptr) return false;
              *shown = frametest::TextOf(GetDlgItem(box, kMessageText));
              Click(GetDlgItem(box, button));
              return true;
            }};
  }
  static Step NoBox() {
    return {[] {}, [] { return frametest::ModalBox() == nullptr; }};
  }
  static void Append(std::vector<Step>& steps, std::vector<Step> more) {
    for (Step& step : more) steps.push_back(std::move(step));
  }
};

// Values changed on each page, typed as a user types them, are saved and
// read back from the file; the playing style is edited as stored, its "%d"
// kept for the rating.
TEST_F(PersonalityEditorWindowTest, ChangesOnEveryPageAreSavedAndReadBack) {
  WriteOwn("Mon Joueur");
  std::vector<Step> steps{
      {[] {},
       [] {
         return personalityEditorTab() == kStyle && Text(-1, kName) == "Mon Joueur" && Text(-1, kRating) == "1500" &&
                Clean() && Enabled(-1, kDelete) && Text(kTexts, 1798) == "Classe %d, il attaque.";
       }},
  };
  Append(steps, TypeOver(kStyle, 2721, "55", [] { return Position(kStyle, 2720) == 55 && Dirty(); }));
  Append(steps, TypeOver(kStyle, 2771, "-5.0", [] { return Position(kStyle, 2770) == -50 && Text(kStyle, 2771) == "-5.0"; }));
  // A letter stands for the maximum, and the box says so.
  Append(steps, TypeOver(kStyle, 2751, "x", [] { return Position(kStyle, 2750) == 99 && Text(kStyle, 2751) == "99"; }));
  steps.push_back(Tab(kPositional));
  Append(steps, TypeOver(kPositional, 2811, "150", [] { return Position(kPositional, 2810) == 150; }));
  // Beyond the range the stored value comes back.
  Append(steps, TypeOver(kPositional, 2821, "250", [] {
           return Position(kPositional, 2820) == 25 && Text(kPositional, 2821) == "25";
         }));
  steps.push_back(Tab(kMaterial));
  Append(steps, TypeOver(kMaterial, 2511, "12.5", [] { return Position(kMaterial, 2510) == 125; }));
  // 15.1 pawns is beyond the range: the box shows the last value taken.
  Append(steps, TypeOver(kMaterial, 2591, "15.1", [] {
           return Position(kMaterial, 2590) == 150 && Text(kMaterial, 2591) == "15.0";
         }));
  steps.push_back(Tab(kTexts));
  Append(steps, TypeOver(kTexts, 1798, "classe %d et %s", [] { return Text(kTexts, 1798) == "classe %d et %s"; }));
  steps.push_back(ClickOn(-1, kSave));
  steps.push_back(Answer(std::make_shared<std::string>(), IDOK));  // replace the file: OK
  steps.push_back({[] {}, [] { return Clean() && frametest::ModalBox() == nullptr; }});
  steps.push_back(Tab(kStyle));
  steps.push_back(Tab(kTexts));
  steps.push_back({[] {}, [] { return Text(kTexts, 1798) == "classe %d et %s"; }});
  steps.push_back(ClickOn(-1, IDCANCEL));
  EXPECT_EQ(Run(steps, "Mon Joueur"), "Mon Joueur");

  std::map<std::string, std::string> shown = ShownByGameTool(FileOf("Mon Joueur"));
  EXPECT_EQ(shown["type"], "132");
  EXPECT_EQ(shown["sop"], "55");
  EXPECT_EQ(shown["cfd"], "-500");
  EXPECT_EQ(shown["md"], "99");
  EXPECT_EQ(shown["mycc"], "150");
  EXPECT_EQ(shown["opcc"], "25");
  EXPECT_EQ(shown["myQueen"], "125");
  EXPECT_EQ(shown["myPawn"], "150");
  EXPECT_EQ(shown["rating"], "1500");
  EXPECT_EQ(shown["pictureName"], "User_created.BMP");
  EXPECT_EQ(shown["styleText"], "classe %d et %s") << "the stored text keeps its place for the rating";
  tag_PERSONALITY record{};
  ASSERT_TRUE(readWholePersonalityFile(personalityFilePath("Mon Joueur"), record));
  EXPECT_EQ(personalityStyleText(record, 1500), "classe 1500 et %s") << "shown with the rating, nothing else read";
}

// Cancel keeps the file as it was; the close button says Cancel while
// there is something to lose.
TEST_F(PersonalityEditorWindowTest, CancelKeepsTheFile) {
  WriteOwn("Mon Joueur");
  const std::vector<char> before = BytesOf(FileOf("Mon Joueur"));
  std::vector<Step> steps{{[] {}, [] { return Clean(); }}};
  Append(steps, TypeOver(kStyle, 2731, "40", [] { return Position(kStyle, 2730) == 40 && Dirty(); }));
  steps.push_back(Tab(kTexts));
  Append(steps, TypeOver(kTexts, 1796, "autre chose", [] { return Text(kTexts, 1796) == "autre chose"; }));
  steps.push_back(ClickOn(-1, IDCANCEL));
  EXPECT_EQ(Run(steps, "Mon Joueur"), "Mon Joueur");
  EXPECT_EQ(BytesOf(FileOf("Mon Joueur")), before);
}

// Changing a grandmaster makes the user's copy "name #2"; its own file
// stays as shipped and it cannot be deleted.
TEST_F(PersonalityEditorWindowTest, AGrandmasterIsSavedAsTheUsersCopy) {
  UseShipped();
  const std::string master = ShippedGrandmaster();
  ASSERT_FALSE(master.empty());
  const std::vector<char> before = BytesOf(FileOf(master));
  const std::string copy = master + " #2";
  std::vector<Step> steps{{[] {},
                           [master] {
                             return Text(-1, kName) == master && Clean() && !Enabled(-1, kDelete) &&
                                    (GetWindowLongA(Item(-1, kRating), GWL_STYLE) & ES_READONLY) != 0;
                           }},
                          Tab(kMaterial)};
  Append(steps, TypeOver(kMaterial, 2601, "2", [copy] { return Text(-1, kName) == copy && Dirty(); }));
  steps.push_back(ClickOn(-1, kSave, [] { return Clean(); }));
  steps.push_back(NoBox());
  steps.push_back(ClickOn(-1, IDCANCEL));
  EXPECT_EQ(Run(steps, master), copy);
  EXPECT_EQ(BytesOf(FileOf(master)), before);
  std::map<std::string, std::string> shown = ShownByGameTool(FileOf(copy));
  EXPECT_EQ(shown["type"], "132");
  EXPECT_EQ(shown["opPawn"], "20");
  EXPECT_EQ(shown["pictureName"], "User_created.BMP");
  EXPECT_EQ(shown["benchmark"], "0");
}

// Names that cannot be saved are refused with their messages and nothing
// is written; an empty name leaves nothing to save.
TEST_F(PersonalityEditorWindowTest, RefusedNamesSayWhy) {
  WriteOwn("Mon Joueur");
  const std::vector<char> before = BytesOf(FileOf("Mon Joueur"));
  auto defaultName = std::make_shared<std::string>();
  auto device = std::make_shared<std::string>();
  auto path = std::make_shared<std::string>();
  std::vector<Step> steps;
  // The whole name typed, not only its first letter, before Save is pressed.
  // Keys typed the moment the editor first shows may reach the screen's
  // previous focus in a slow (sanitized) build: the name is typed again
  // after a few seconds, as a user would.
  Append(steps, TypeOver(-1, kName, "quorvin", [this, typed = std::chrono::steady_clock::time_point{}]() mutable {
           if (Text(-1, kName) == "quorvin" && Dirty()) return true;
           if (typed == std::chrono::steady_clock::time_point{}) typed = std::chrono::steady_clock::now();
           if (std::chrono::steady_clock::now() - typed > std::chrono::seconds(5)) {
             SendMessageA(Item(-1, kName), EM_SETSEL, 0, -1);
             for (char c : std::string("quorvin")) TypeKey(c);
             typed = std::chrono::steady_clock::now();
           }
           return false;
         }));
  steps.push_back(ClickOn(-1, kSave));
  steps.push_back(Answer(defaultName, IDOK));
  Append(steps, TypeOver(-1, kName, "con", [] { return Text(-1, kName) == "con"; }));
  steps.push_back(ClickOn(-1, kSave));
  steps.push_back(Answer(device, IDOK));
  steps.push_back({[] {}, [] { return Clean() && !Enabled(-1, kDelete); }});
  // After a refused name the next one may be saved again.
  Append(steps, TypeOver(-1, kName, "a/b", [] { return Text(-1, kName) == "a/b" && Dirty(); }));
  steps.push_back(ClickOn(-1, kSave));
  steps.push_back(Answer(path, IDOK));
  steps.push_back(ClickOn(-1, kName, [] { return GetFocus() == Item(-1, kName); }));
  steps.push_back({[this] {
                     SendMessageA(Item(-1, kName), EM_SETSEL, 0, -1);
                     x_.Key("BackSpace");
                   },
                   [] { return Text(-1, kName).empty() && Clean() && !Enabled(-1, kDelete); }});
  steps.push_back(ClickOn(-1, IDCANCEL));
  Run(steps, "Mon Joueur");
  EXPECT_EQ(*defaultName, Caption(271));
  EXPECT_NE(device->find("con"), std::string::npos) << *device;
  EXPECT_NE(path->find("a/b"), std::string::npos) << *path;
  for (const char* name : {"quorvin", "con", "a"}) EXPECT_FALSE(std::filesystem::exists(FileOf(name))) << name;
  EXPECT_EQ(BytesOf(FileOf("Mon Joueur")), before);
}

// An outside engine opened by name is edited as one: its own pages only,
// and its program saved with it.
TEST_F(PersonalityEditorWindowTest, AnOutsideEngineKeepsItsProgram) {
  WriteEngine("Moteur Maison");
  auto replace = std::make_shared<std::string>();
  std::vector<Step> steps{{[] {},
                           [] {
                             return personalityEditorTab() == kEngine && Text(kEngine, 290) == "C:\\Moteurs\\crafty.exe" &&
                                    IsDlgButtonChecked(personalityEditorPage(kEngine), 2314) == BST_CHECKED;
                           }},
                          // The engine's own pages are closed to it.
                          {[this] {
                             const RECT tab = frametest::TabScreenRect(Item(-1, kTabControl), kStyle);
                             x_.Click((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
                           },
                           [] { return personalityEditorTab() == kEngine; }}};
  Append(steps, TypeOver(kEngine, 291, "xboard", [] { return Text(kEngine, 291) == "xboard" && Dirty(); }));
  steps.push_back(ClickOn(kEngine, 2314, [] {
    return IsDlgButtonChecked(personalityEditorPage(kEngine), 2314) == BST_UNCHECKED;
  }));
  steps.push_back(ClickOn(-1, kSave));
  steps.push_back(Answer(replace, IDOK));
  steps.push_back({[] {}, [] { return Clean(); }});
  steps.push_back(ClickOn(-1, IDCANCEL));
  EXPECT_EQ(Run(steps, "Moteur Maison"), "Moteur Maison");
  EXPECT_EQ(*replace, Caption(273));
  std::map<std::string, std::string> shown = ShownByGameTool(FileOf("Moteur Maison"));
  EXPECT_EQ(shown["type"], "178");
  EXPECT_EQ(shown["enginePath"], "C:\\Moteurs\\crafty.exe");
  EXPECT_EQ(shown["engineAux"], "xboard");
  EXPECT_EQ(shown["bookDepth"], "0");
  EXPECT_EQ(shown["pictureName"], "Winboard.BMP");
}

// Delete asks first, then the file goes and the editor shows a new
// personality's values.
TEST_F(PersonalityEditorWindowTest, DeleteAsksThenRemovesTheFile) {
  WriteOwn("Mon Joueur");
  auto asked = std::make_shared<std::string>();
  std::vector<Step> steps{ClickOn(-1, kDelete), Answer(asked, kMsgBoxFirstButton),  // Yes
                          {[] {}, [] { return Clean() && !Enabled(-1, kDelete) && Text(kTexts, 1798).empty(); }},
                          ClickOn(-1, IDCANCEL)};
  Run(steps, "Mon Joueur", true);
  EXPECT_EQ(*asked, Caption(280));
  EXPECT_FALSE(std::filesystem::exists(FileOf("Mon Joueur")));
}

// The menu's command opens the editor on the default personality with the
// choose button, which loads the personality chosen from the cards.
TEST_F(PersonalityEditorWindowTest, TheMenuOpensItAndAnotherPersonalityCanBeChosen) {
  UseShipped();
  auto picked = std::make_shared<std::string>();
  std::vector<Step> steps{
      {[] {}, [] { return Text(-1, kName) == "Quorvin" && Enabled(-1, 2311) && Clean() && !Enabled(-1, kDelete); }},
      ClickOn(-1, 2311, [] { return selectPersonalityDialog() != nullptr && Wyndle::IsWindowVisible(selectPersonalityDialog()); }),
      {[this] { Click(selectPersonalityCard(1)); },
       [picked] {
         const int selected = selectPersonalityState().selected;
         if (selected < 0 || selected != selectPersonalityCardEntry(1)) return false;
         *picked = selectPersonalityEntry(selected)->name;
         return true;
       }},
      {[this] { Click(GetDlgItem(selectPersonalityDialog(), IDOK)); },
       [picked] { return selectPersonalityDialog() == nullptr && Text(-1, kName) == *picked && Clean(); }},
      ClickOn(-1, IDCANCEL, [] { return personalityEditorDialog() == nullptr; }),
  };
  RunSteps(std::move(steps), &personalityEditorDialog, [] {
    if (HWND box = frametest::ModalBox()) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    if (HWND cards = selectPersonalityDialog()) PostMessageA(cards, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(personalityEditorDialog(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(genericMenuHandler(hWndApp, 21, 0), 1);
  EXPECT_FALSE(picked->empty());
  EXPECT_NE(*picked, "Quorvin");
}

// Each page as a user sees it.
TEST_F(PersonalityEditorWindowTest, EachPageLooksAsDrawn) {
  WriteOwn("Mon Joueur");
  const char* const names[] = {"personality_editor_style", "personality_editor_positional",
                               "personality_editor_material", "personality_editor_texts",
                               "personality_editor_engine"};
  std::vector<Step> steps;
  for (int page : {kStyle, kPositional, kMaterial, kTexts, kEngine}) {
    steps.push_back(Tab(page));
    steps.push_back({[this, page, names] { ExpectMatchesGolden(personalityEditorDialog(), names[page]); }});
  }
  steps.push_back(ClickOn(-1, IDCANCEL));
  Run(steps, "Mon Joueur", true);
}

}  // namespace
