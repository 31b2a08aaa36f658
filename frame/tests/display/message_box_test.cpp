// The game's message boxes as a player meets them on a real X display:
// buttons clicked and keys typed through the X server's test extension,
// the boxes' pictures against golden ones, their answers through their
// callbacks and return values, their placement, time-outs and nesting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "WinDialogs.h"
#include "WinProfile.h"
#include "WinServices.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "environment.h"
#include "message_boxes.h"
#include "display_suites.h"
#include "startup_standins.h"

namespace {

using namespace std::chrono_literals;
using frametest::Answers;

// One message box type with the buttons it must show. buttons and answers run in parallel, so an
// index into one is valid in the other.
struct ButtonCase {
  UINT type;
  std::vector<std::pair<int, std::string>> buttons;  // shown controls and their captions
  std::vector<int> answers;                          // per shown control, in the same order
  // In each row of the table this equals the answer of the last button listed.
  int escapeAnswer;
};

// A control's number is not its answer: control 1 is OK in type 0 and answers 1, but it is Non in
// type 4 and answers 7. The answers are the standard Windows ones, from IDOK (1) to IDNO (7).
// Control 300 is used only by types 2, 3 and 4, always as the leftmost button.
const ButtonCase kButtonCases[] = {
    {0, {{1, "OK"}}, {1}, 1},
    {1, {{1, "OK"}, {2, "Annuler"}}, {1, 2}, 2},
    {2, {{300, "Abandonner"}, {1, "Réessayer"}, {2, "Ignorer"}}, {3, 4, 5}, 5},
    {3, {{300, "Oui"}, {1, "Non"}, {2, "Annuler"}}, {6, 7, 2}, 2},
    {4, {{300, "Oui"}, {1, "Non"}}, {6, 7}, 7},
    {5, {{1, "Réessayer"}, {2, "Annuler"}}, {4, 2}, 2},
    {15, {{2, "Annuler"}}, {2}, 2},
    {9, {{1, "OK"}}, {1}, 1},  // an unknown type behaves as OK
};

// Every type is opened once per button and once more for Escape, which is why the inner loop runs
// up to and including the number of buttons. A fresh box is needed each time, since an answer
// closes it.
TEST_F(GameMessageBoxTest, EveryTypeShowsItsButtonsAndAnswersPerButtonClickedAndEscape) {
  for (const ButtonCase& c : kButtonCases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    for (std::size_t pressed = 0; pressed <= c.buttons.size(); ++pressed) {
      SCOPED_TRACE(pressed < c.buttons.size() ? "button " + c.buttons[pressed].second : "escape");
      Answers().clear();
      const HWND box = Modeless("Une question ?", c.type);
      // All three controls are looked at, so a button that should be hidden fails the test just as
      // a missing one does.
      for (int id : {300, 1, 2}) {
        const auto shown = std::find_if(c.buttons.begin(), c.buttons.end(), [&](const auto& b) { return b.first == id; });
        EXPECT_EQ(Shown(box, id), shown != c.buttons.end()) << "control " << id;
        if (shown != c.buttons.end()) {
          EXPECT_EQ(frametest::TextOf(GetDlgItem(box, id)), frametest::Latin1(shown->second));
        }
      }
      if (pressed < c.buttons.size()) {
        Click(GetDlgItem(box, c.buttons[pressed].first));
      } else {
        x_.Key("Escape");
      }
      ASSERT_TRUE(PumpUntil([] { return !Answers().empty(); }));
      EXPECT_EQ(Answers().front(), pressed < c.buttons.size() ? c.answers[pressed] : c.escapeAnswer);
      // By the time the callback's answer is seen, the window must already be gone.
      EXPECT_FALSE(IsWindow(box));
    }
  }
}

// Type 3 is used because it shows all three button controls at once.
TEST_F(GameMessageBoxTest, TheSpreadButtonsSitSideBySideUnderTheText) {
  const HWND box = Modeless("Une question ?", 3);
  const RECT text = ScreenRect(GetDlgItem(box, 301));
  RECT client{};
  GetClientRect(box, &client);
  const RECT first = ScreenRect(GetDlgItem(box, 300)), second = ScreenRect(GetDlgItem(box, 1)),
             third = ScreenRect(GetDlgItem(box, 2));
  EXPECT_LT(first.right, second.left);
  EXPECT_LT(second.right, third.left);
  EXPECT_EQ(first.top, third.top);
  EXPECT_GT(first.top, text.bottom);
  // Equal gaps (truncated divisions may differ by a pixel).
  EXPECT_NEAR(second.left - first.right, third.left - second.right, 1);
}

// QVMessageBox blocks until it is answered, so the state during the box can be read only from the
// function run inside its loop. It is kept in the two flags and checked afterwards, together with
// the return to normal. Control 300 is Oui in type 4, hence the 6.
TEST_F(GameMessageBoxTest, AModalBoxAnswersTheButtonAndFreezesTheInterfaceMeanwhile) {
  bool appDisabled = false;
  bool frozenInside = false;
  WhileInsideTheLoop([&] {
    const HWND box = frametest::ModalBox();
    if (box == nullptr) return false;
    appDisabled = IsWindowEnabled(appWindow_) == FALSE;
    frozenInside = InterfaceFrozen();
    Click(GetDlgItem(box, 300));
    return true;
  });
  EXPECT_EQ(QVMessageBox("Voulez-vous vraiment quitter Quorvin ?", 4), 6);
  EXPECT_TRUE(appDisabled);
  EXPECT_TRUE(frozenInside) << "the whole interface is off meanwhile";
  EXPECT_FALSE(InterfaceFrozen());
  EXPECT_TRUE(IsWindowEnabled(appWindow_));
}

// WM_CLOSE answers 2 for types 1, 3 and 5. Type 15 stays open although Annuler is its only button,
// and so do the types without one.
TEST_F(GameMessageBoxTest, CloseAnswersCancelOnlyWhereThereIsACancelButton) {
  const struct {
    UINT type;
    bool closes;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {5, true}, {15, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    Answers().clear();
    const HWND box = Modeless("Fermer ?", c.type);
    SendMessageA(box, WM_CLOSE, 0, 0);
    // Gives a wrongly sent answer time to arrive before its absence is checked.
    PumpFor(30ms);
    EXPECT_EQ(IsWindow(box) == FALSE, c.closes);
    EXPECT_EQ(Answers(), c.closes ? std::vector<int>{2} : std::vector<int>{});
  }
}

// The first box is modeless, so it stays on screen while the modal one opens. The offsets are
// measured between the two window rectangles, 17 pixels right and 16 down.
TEST_F(GameMessageBoxTest, ABoxOpenedWhileAnotherIsShownCascadesFromIt) {
  const HWND first = Modeless("La première", 0);
  const RECT under = ScreenRect(first);
  RECT over{};
  WhileInsideTheLoop([&] {
    const HWND box = frametest::ModalBox();
    if (box == nullptr) return false;
    over = ScreenRect(box);
    Click(GetDlgItem(box, 1));
    return true;
  });
  EXPECT_EQ(QVMessageBox("La seconde", 0), 1);
  EXPECT_EQ(over.left - under.left, 17);
  EXPECT_EQ(over.top - under.top, 16);
}

// Follows the position through its three stages: the default place, the profile entry written
// after the user's move, and the entry read back by a later box.
TEST_F(GameMessageBoxTest, TheFirstBoxGoesWhereTheUserLeftOneEvenAfterARestart) {
  const std::string ini = envGetPrivateProfile();
  // Never placed: the box goes over the middle of the application window.
  const HWND first = Modeless("Déplacez-moi", 0);
  const RECT app = ScreenRect(appWindow_), before = ScreenRect(first);
  EXPECT_NEAR((before.left + before.right) / 2, (app.left + app.right) / 2, 1);
  // The user moves it.
  SetWindowPos(first, nullptr, before.left + 120, before.top + 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PumpFor(50ms);
  const RECT moved = ScreenRect(first);
  // If the display did not carry out the move exactly, the comparisons below would prove nothing,
  // so the test stops here.
  ASSERT_EQ(moved.left - before.left, 120);
  Click(GetDlgItem(first, 1));
  ASSERT_TRUE(PumpUntil([] { return !Answers().empty(); }));
  // Written to [layout], where it is read.
  EXPECT_EQ(GetPrivateProfileIntA("layout", "messagebox_x1", -1, ini.c_str()), static_cast<UINT>(moved.left));
  EXPECT_EQ(GetPrivateProfileIntA("layout", "messagebox_y1", -1, ini.c_str()), static_cast<UINT>(moved.top));
  // A new start reads it again.
  msgboxResetPlacement();
  // With the remembered placement reset just before, this box can find the position only in the
  // profile, as after a restart.
  const HWND again = Modeless("Encore", 0);
  EXPECT_EQ(ScreenRect(again).left, moved.left);
  EXPECT_EQ(ScreenRect(again).top, moved.top);
}

// The clock starts before the box is created, so the measured time can only be longer than the
// box's own. The upper bound allows one further second plus 200 ms for the pumping. PumpUntil has
// to wait longer than that by default.
TEST_F(GameMessageBoxTest, AFiveSecondBoxAnswersTimedOutAfterFiveToSixSecondsAndANoTimeoutBoxNever) {
  const auto start = std::chrono::steady_clock::now();
  Modeless("Cinq secondes", 0, 5);
  ASSERT_TRUE(PumpUntil([] { return !Answers().empty(); }));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(Answers(), std::vector<int>{kMsgBoxTimedOut});
  EXPECT_GE(elapsed, 5s);
  EXPECT_LE(elapsed, 6s + 200ms);
  Answers().clear();
  const HWND forever = Modeless("Jamais", 0, kMsgBoxNoTimeout);
  PumpFor(2500ms);
  EXPECT_TRUE(IsWindow(forever));
  EXPECT_TRUE(Answers().empty());
}

// Each box gets its own counter as the callback's data, which shows whose callback ran. The
// replaced box must leave its counter at 0, while hModelessWnd passes to the new box and becomes
// null once that one is answered.
TEST_F(GameMessageBoxTest, ANewModelessBoxReplacesTheShownOneWithoutItsCallback) {
  int firstCalls = 0, secondCalls = 0;
  const HWND first = QVOModelessMessageBox(frametest::Latin1("La première").c_str(), 0, &frametest::RecordAnswer, &firstCalls);
  const HWND second = QVOModelessMessageBox("La seconde", 0, &frametest::RecordAnswer, &secondCalls);
  PumpFor(50ms);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(hModelessWnd, second);
  Click(GetDlgItem(second, 1));
  ASSERT_TRUE(PumpUntil([&] { return secondCalls == 1; }));
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(hModelessWnd, nullptr);
}

// The short box is measured completely before the long one opens, because a new modeless box
// replaces the shown one.
TEST_F(GameMessageBoxTest, ALongTextGrowsTheBoxByItsHeightAndMovesTheButtonsDown) {
  const HWND shortBox = Modeless("Court.", 0);
  const RECT shortRect = ScreenRect(shortBox), shortText = ScreenRect(GetDlgItem(shortBox, 301)),
             shortButton = ScreenRect(GetDlgItem(shortBox, 1));
  const std::string longText =
      "Un texte bien plus long, qui tient sur plusieurs lignes : la boîte s'agrandit d'autant que le texte, "
      "et les boutons descendent avec lui, sans que rien ne se chevauche ni ne sorte de la boîte.";
  const HWND longBox = Modeless(longText, 0);
  const RECT longRect = ScreenRect(longBox), longTextRect = ScreenRect(GetDlgItem(longBox, 301)),
             longButton = ScreenRect(GetDlgItem(longBox, 1));
  // The growth of the text control alone. The box's height and the button's distance from the
  // box's top must increase by exactly this much, while the width stays the same. Distances are
  // taken from the box's top because the two boxes may stand at different heights on the screen.
  const LONG grown = (longTextRect.bottom - longTextRect.top) - (shortText.bottom - shortText.top);
  // Makes sure the text really wrapped, as the equalities below would also hold with no growth at
  // all.
  EXPECT_GT(grown, 20);
  EXPECT_EQ((longRect.bottom - longRect.top) - (shortRect.bottom - shortRect.top), grown);
  EXPECT_EQ((longButton.top - longRect.top) - (shortButton.top - shortRect.top), grown);
  EXPECT_EQ(longRect.right - longRect.left, shortRect.right - shortRect.left);
}

// Growing with the text must stop at the work area. The buttons must then still lie inside the box
// and be clickable: control 300 of type 4 answers 6.
TEST_F(GameMessageBoxTest, ATenKilobyteTextStaysOnTheScreen) {
  std::string text;
  while (text.size() < 10240) text += "Un mot après l'autre. ";
  const HWND box = Modeless(text, 4);
  const RECT rect = ScreenRect(box), area = frametest::WorkArea();
  EXPECT_GE(rect.top, area.top);
  EXPECT_LE(rect.bottom, area.bottom);
  EXPECT_LE(ScreenRect(GetDlgItem(box, 300)).bottom, rect.bottom) << "the buttons stay in the box";
  Click(GetDlgItem(box, 300));
  ASSERT_TRUE(PumpUntil([] { return !Answers().empty(); }));
  EXPECT_EQ(Answers().front(), 6);
}

// Each box of the chain opens the next from inside its own loop; the
// innermost answers.
int gDepth = 0;
// Written by the fifth box while all five are open, and read by the test after they have closed.
bool gFrozenAtTheInnermost = false;
// Lies in the range from WM_APP up, which Windows leaves to applications, so it cannot collide
// with a system message.
constexpr UINT kOpenNext = 0x8400;

// The request to open the next box is posted, not acted on during WM_INITDIALOG, so each box is
// set up and in its own loop first. WM_INITDIALOG still goes on to the ordinary procedure. Boxes 1
// to 4 each open another and wait in that call. The fifth records the frozen state and ends
// itself, after which the calls return one by one and each box ends with answer 1.
INT_PTR CALLBACK NestingProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) PostMessageA(box, kOpenNext, 0, 0);
  if (message != kOpenNext) return qvonline_messagebox_function(box, message, wParam, lParam);
  if (++gDepth < 5) {
    QVOModalMessageBoxCustom("Encore une", 0, nullptr, nullptr, &NestingProcedure, box);
  } else {
    gFrozenAtTheInnermost = IsWindowEnabled(mwGetWindow(kMwNavigation)) == FALSE;
  }
  EndMsgbox(box, 1);
  return TRUE;
}

// The interface must not come back when an inner box closes, only with the outermost. The first
// call counts as one of the five, so gDepth ends at 5.
TEST_F(GameMessageBoxTest, FiveNestedModalBoxesKeepTheInterfaceFrozenUntilTheOutermostCloses) {
  EXPECT_EQ(QVOModalMessageBoxCustom(frametest::Latin1("La première").c_str(), 0, nullptr, nullptr, &NestingProcedure, appWindow_), 1);
  EXPECT_EQ(gDepth, 5);
  EXPECT_TRUE(gFrozenAtTheInnermost);
  EXPECT_FALSE(InterfaceFrozen()) << "on again once the outermost closed";
  EXPECT_TRUE(IsWindowEnabled(appWindow_));
}

// At namespace scope so that the query lambda can read it without a capture.
bool gAutoplayConnected = true;

TEST_F(GameMessageBoxTest, TheOnlineRoomsAutoplaySilencesPlainMessagesOnly) {
  msgboxSetOnlineAutoplayQuery([] { return gAutoplayConnected; });
  // Answers 0 at once without opening a box, so no helper is registered to click one.
  EXPECT_EQ(QVMessageBox("Personne ne lira ceci", 0), 0);
  EXPECT_EQ(frametest::ModalBox(), nullptr) << "nothing was shown";
  // A box with a choice is still shown, so this one needs its button clicked. Control 1 is Non in
  // type 4, which gives 7.
  WhileInsideTheLoop([&] {
    const HWND box = frametest::ModalBox();
    if (box == nullptr) return false;
    Click(GetDlgItem(box, 1));
    return true;
  });
  EXPECT_EQ(QVMessageBox(frametest::Latin1("Une question tout de même ?").c_str(), 4), 7);
}

// The type number is part of each golden picture's name, so changing the list of types also
// changes which pictures are needed. The last box adds the layout with a text of several lines.
TEST_F(GameMessageBoxTest, EachTypeLooksFinished) {
  for (UINT type : {0u, 1u, 2u, 3u, 4u, 5u, 15u}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const HWND box = Modeless("Voulez-vous vraiment quitter Quorvin ?", type);
    ExpectMatchesGolden(box, "messagebox_type_" + std::to_string(type));
  }
  const HWND tall = Modeless(
      "La partie n'est pas terminée. Si vous quittez maintenant, elle sera ajournée et vous pourrez la reprendre "
      "plus tard depuis la salle de jeu.",
      4);
  ExpectMatchesGolden(tall, "messagebox_long_text");
}

}  // namespace
