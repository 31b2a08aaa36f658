// The personality selection window on a real display, clicked through the
// X server's test extension over the shipped personalities and a few of
// our own: the cards, the filters and the biography as a user sees them,
// scrolling, the modes of its callers, and its look against golden
// pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WinMessages.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "app_window.h"
#include "data_slots.h"
#include "display_suites.h"
#include "environment.h"
#include "frame_services.h"
#include "on_screen_frame.h"
#include "personality.h"
#include "personality_list.h"
#include "personality_selection.h"
#include "skinned_toolkit.h"
#include "window_manager.h"

namespace {

using Step = frametest::UserStep;

// The shipped personalities of a kind (0 any) as the table lists them.
struct Shipped {
  std::string name;
  int type, rating, ages;
};
std::vector<Shipped> ShippedTable() {
  std::ifstream table(QUORVIN_PERSONALITY_TABLE);
  std::vector<Shipped> rows;
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, type, rating, sex, ages;
    std::getline(fields, name, '\t');
    std::getline(fields, type, '\t');
    std::getline(fields, rating, '\t');
    std::getline(fields, sex, '\t');
    std::getline(fields, ages, '\t');
    if (name == "name") continue;
    rows.push_back({frametest::Latin1(name), std::atoi(type.c_str()), std::atoi(rating.c_str()), std::atoi(ages.c_str())});
  }
  return rows;
}

// Personalities of our own: searching at depth 20, so their ratings are
// the stored ones on every machine.
struct Own {
  const char* name;
  std::int32_t type, rating, sex;
  std::uint32_t ages;
  const char* picture;
  const char* tagline;
};
constexpr Own kOwn[] = {
    {"Dorothee Lanvin", kPersonalityGrandmaster, 2200, 0, 2, "Ingrid.BMP", "Championne de la vieille garde."},
    {"Armand Delorme", kPersonalityCharacter, 1650, 1, 2, "Anselme.BMP",
     "Un attaquant patient qui aime les longues finales de tours."},
    {"Berenice Aubry", kPersonalityCharacter, 1400, 0, 4, "Sabine.BMP", "Elle ne lâche jamais une pièce."},
    {"Edgar Sans Visage", kPersonalityCharacter, 1100, 1, 1, "Absent.BMP", "Nul n'a jamais vu son portrait."},
    {"Colin", kPersonalityCharacter, 900, 1, 32, "Theo.BMP", "Douze ans et déjà redoutable."},
};

class PersonalitySelectionWindowTest : public frametest::OnScreenFrame {
 protected:
  void SetUp() override {
    OnScreenFrame::SetUp();
    for (const char* file : {"faces.idx", "faces.dat"}) app_->LinkBuilt(file);
    ASSERT_EQ(initAppEnvironment(), 1);
    mwInitWindowManagement();
    ASSERT_EQ(registerAppWindow(), 1);
    ASSERT_NE(createAppWindow(), nullptr);
    ASSERT_EQ(dataFileInit("faces", dataslot::kFaces, 1), 1);
    installFrameServices();
    personalityFilters() = defaultPersonalityFilters();
  }
  void TearDown() override {
    dataFileFreeAll();
    EndTheProgramsAppWindow();
    mwInitWindowManagement();
    terminateAppEnvironment();
    personalityFilters() = defaultPersonalityFilters();
    OnScreenFrame::TearDown();
  }

  // The shipped personalities, each file linked into a folder of the
  // test's own, so that files written there stay there.
  void UseShipped() {
    const std::filesystem::path shipped = std::filesystem::path(QUORVIN_DATA_FOLDER) / "Quorvin" / "Personnalités";
    for (const auto& file : std::filesystem::directory_iterator(shipped))
      app_->LinkBuilt(std::filesystem::path("Quorvin") / "Personnalités" / file.path().filename());
  }
  void WriteOwn(const Own& own) {
    tag_PERSONALITY record;
    initNewPersonality(record);
    record.type = own.type;
    record.rating = own.rating;
    record.sex = own.sex;
    record.ageGroups = own.ages;
    const std::string tagline = frametest::Latin1(own.tagline);
    std::snprintf(record.pictureName, sizeof record.pictureName, "%s", own.picture);
    std::snprintf(record.tagline, sizeof record.tagline, "%s", tagline.c_str());
    std::snprintf(record.biography, sizeof record.biography, "%s", frametest::Latin1(
        "Né sur les bords de la Loire, il apprit les échecs au café du port et ne les quitta plus.").c_str());
    std::snprintf(record.styleText, sizeof record.styleText, "%s",
                  frametest::Latin1("Classé %d, il préfère les positions fermées.").c_str());
    app_->Write(std::filesystem::path("Data/Quorvin/Personnalités") / (std::string(own.name) + ".QVP"),
                std::string(reinterpret_cast<const char*>(&record), sizeof record));
  }
  void UseOwn(int count) {
    for (int i = 0; i < count; ++i) WriteOwn(kOwn[i]);
  }

  // Runs the window; the steps run one after the other once it shows, each
  // when the previous one's effect shows.
  int Run(std::vector<Step> steps, int factoryOnly = 0, int kidsOnly = 0, int maxRating = 0) {
    RunSteps(std::move(steps), &selectPersonalityDialog,
             [] { PostMessageA(selectPersonalityDialog(), WM_COMMAND, IDCANCEL, 0); });
    chosen_[0] = '\0';
    return DoSelectPersonality(hWndApp, chosen_, factoryOnly, kidsOnly, 0, maxRating, sizeof chosen_);
  }

  static HWND Item(int page, int id) {
    return GetDlgItem(page < 0 ? selectPersonalityDialog() : selectPersonalityPage(page), id);
  }
  static std::string Text(int page, int id) {
    char text[1100] = {};
    GetWindowTextA(Item(page, id), text, sizeof text);
    return text;
  }
  static SelectPersonalityState State() { return selectPersonalityState(); }
  static std::string NameOf(int index) {
    const PersonalityListEntry* entry = selectPersonalityEntry(index);
    return entry != nullptr ? entry->name : "";
  }
  Step ClickOn(int page, int id, std::function<bool()> shown) {
    return {[this, page, id] { Click(Item(page, id)); }, std::move(shown)};
  }
  Step ClickCard(int slot) {
    return {[this, slot] { Click(selectPersonalityCard(slot)); },
            [slot] { return State().selected == selectPersonalityCardEntry(slot); }};
  }
  Step Tab(int index) {
    return {[this, index] {
              const RECT tab = frametest::TabScreenRect(Item(-1, 1926), index);
              x_.Click((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            },
            [index] { return Wyndle::IsWindowVisible(selectPersonalityPage(index)) != 0; }};
  }
  // A click on the scroll bar's page area below (or above) the thumb,
  // taking the first card from `from` to `to`.
  Step Page(bool down, int to) {
    return {[this, down] {
              const RECT bar = ScreenRect(Item(-1, 1918));
              const int x = (bar.left + bar.right) / 2;
              x_.Click(x, down ? bar.bottom - 24 : bar.top + 24);
            },
            [to] { return State().top == to; }};
  }
  // Every card shows the visible entry at its place, the selected one too.
  static bool CardsShowTheTop() {
    for (int slot = 0; slot < 4; ++slot) {
      const int shown = selectPersonalityCardEntry(slot);
      if (shown < 0 && State().top + slot < State().visibleCount) return false;
    }
    return true;
  }
  Step Ok() {
    return {[this] { Click(Item(-1, IDOK)); }};
  }
  Step Cancel() {
    return {[this] { Click(Item(-1, IDCANCEL)); }};
  }

  char chosen_[64] = {};
};

// The cards show the list from its strongest; a filter click refreshes
// them and the biography; a card click selects; OK gives the chosen name
// and keeps the filters.
TEST_F(PersonalitySelectionWindowTest, CardsFiltersAndBiographyFollowTheUser) {
  UseShipped();
  std::set<std::string> grandmasters;
  for (const Shipped& row : ShippedTable())
    if (row.type == kPersonalityGrandmaster) grandmasters.insert(row.name);
  auto picked = std::make_shared<std::string>();
  auto before = std::make_shared<int>(0);
  const int answer = Run({
      // Every shipped personality but the kids room's own fallback.
      {[] {},
       [before] {
         const SelectPersonalityState state = State();
         *before = state.visibleCount;
         return state.loadedCount == static_cast<int>(ShippedTable().size()) &&
                state.visibleCount == state.loadedCount - 1 && state.top == 0 &&
                selectPersonalityCardEntry(0) == state.selected && CardsShowTheTop();
       }},
      ClickOn(0, 1904,
              [&grandmasters, before] {
                if (IsDlgButtonChecked(selectPersonalityPage(0), 1904) != 0) return false;
                for (int slot = 0; slot < 4; ++slot)
                  if (grandmasters.count(NameOf(selectPersonalityCardEntry(slot))) != 0) return false;
                return State().visibleCount == *before - static_cast<int>(grandmasters.size()) &&
                       CardsShowTheTop();
              }),
      Tab(1),
      {[] {}, [] { return Text(1, 1919) == NameOf(State().selected) && !Text(1, 1920).empty(); }},
      ClickCard(2),
      {[picked] { *picked = NameOf(State().selected); },
       [picked] { return Text(1, 1919) == *picked && Text(1, 1922).find("%d") == std::string::npos; }},
      Ok(),
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(chosen_, *picked);
  EXPECT_EQ(grandmasters.count(chosen_), 0u);
  EXPECT_FALSE(personalityFilters().on[persfilter::kGrandmasters]) << "OK keeps the filters";
}

// Cancel keeps the filters too; with every rating band off nothing shows,
// OK is disabled and the biography is empty.
TEST_F(PersonalitySelectionWindowTest, NothingVisibleDisablesOkAndCancelKeepsTheFilters) {
  UseShipped();
  std::vector<Step> steps{Tab(1), Tab(0)};
  for (int id = 1910; id <= 1914; ++id)
    steps.push_back(ClickOn(0, id, [id] { return IsDlgButtonChecked(selectPersonalityPage(0), id) == 0; }));
  steps.push_back({[] {},
                   [] {
                     return State().visibleCount == 0 && State().selected == -1 &&
                            !IsWindowEnabled(Item(-1, IDOK)) && Text(1, 1919).empty() &&
                            selectPersonalityCardEntry(0) == -1;
                   }});
  steps.push_back(Cancel());
  EXPECT_EQ(Run(steps), 0);
  EXPECT_STREQ(chosen_, "");
  for (int band = persfilter::kBand0; band <= persfilter::kBand4; ++band)
    EXPECT_FALSE(personalityFilters().on[band]) << "Cancel keeps band " << band;
  EXPECT_TRUE(personalityFilters().on[persfilter::kGrandmasters]);
}

// A page moves by four and stops where the last four cards show; back up
// it moves by four again and stops at the first.
TEST_F(PersonalitySelectionWindowTest, PagesMoveByFourNeverPastTheEnd) {
  UseShipped();
  // The kids room's fallback is not shown here.
  const int count = static_cast<int>(ShippedTable().size()) - 1;
  const int last = count - 4;
  std::vector<Step> steps{{[] {}, [count] { return State().visibleCount == count && State().scrollMaximum == count - 1 && State().scrollPage == 4; }}};
  for (int top = 4; top < last; top += 4) steps.push_back(Page(true, top));
  steps.push_back(Page(true, last));
  steps.push_back({[] {}, [] { return CardsShowTheTop() && selectPersonalityCardEntry(3) >= 0; }});
  steps.push_back(Page(false, last - 4));
  steps.push_back(Cancel());
  EXPECT_EQ(Run(steps), 0);
}

// With exactly four personalities the bar has nothing to scroll.
TEST_F(PersonalitySelectionWindowTest, ExactlyFourPersonalitiesDoNotScroll) {
  UseOwn(4);
  const int answer = Run({{[] {},
                           [] {
                             return State().loadedCount == 4 && State().scrollMaximum == 0 &&
                                    State().scrollPage == 0 && selectPersonalityCardEntry(3) >= 0;
                           }},
                          {[this] {
                             const RECT bar = ScreenRect(Item(-1, 1918));
                             x_.Click((bar.left + bar.right) / 2, bar.bottom - 24);
                           },
                           [] { return State().top == 0; }},
                          Cancel()});
  EXPECT_EQ(answer, 0);
}

// The callers' modes: factory-only leaves out the user's own, kids-only
// keeps children's characters, a maximum rating leaves out the stronger;
// a random opponent drawn afterwards knows nothing of them.
TEST_F(PersonalitySelectionWindowTest, ModesLeaveOutWhatTheyMust) {
  UseShipped();
  WriteOwn({"Mon Adversaire", kPersonalityUserMade, 1500, 1, 2, "User_created.BMP", "Fait maison."});
  struct Case {
    const char* name;
    int factoryOnly, kidsOnly, maxRating;
    std::function<bool(const PersonalityListEntry&)> admitted;
  };
  const std::vector<Case> cases = {
      {"factory only", 1, 0, 0, [](const PersonalityListEntry& e) { return e.type != kPersonalityUserMade; }},
      {"kids only", 0, 1, 0,
       [](const PersonalityListEntry& e) { return e.type == kPersonalityCharacter && (e.ageGroups & 120) != 0; }},
      {"at most 1000", 0, 0, 1000, [](const PersonalityListEntry& e) { return e.rating <= 1000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = std::make_shared<bool>(false);
    EXPECT_EQ(Run({{[] {},
                    [&c, checked] {
                      const int loaded = State().loadedCount;
                      for (int i = 0; i < loaded; ++i)
                        if (!c.admitted(*selectPersonalityEntry(i))) return false;
                      *checked = loaded > 0;
                      return true;
                    }},
                   Cancel()},
                  c.factoryOnly, c.kidsOnly, c.maxRating),
              0);
    EXPECT_TRUE(*checked);
  }
  const std::string strong = SelectRandomPersonalityByRating(2300, 2700);
  bool shipped = false;
  for (const Shipped& row : ShippedTable())
    if (row.name == strong) shipped = row.rating >= 2100;
  EXPECT_TRUE(shipped) << strong << ": the last window's maximum of 1000 does not limit a random draw";
}

// The window as a user sees it: the cards (one whose picture is missing
// shows its texts), the filter page, then the biography of a card.
TEST_F(PersonalitySelectionWindowTest, LooksAsDrawn) {
  UseOwn(5);
  EXPECT_EQ(Run({{[this] { ExpectMatchesGolden(selectPersonalityDialog(), "select_personality_filters"); }},
                 ClickCard(3), Tab(1),
                 {[this] { ExpectMatchesGolden(selectPersonalityDialog(), "select_personality_biography"); }},
                 Cancel()}),
            0);
}

}  // namespace
