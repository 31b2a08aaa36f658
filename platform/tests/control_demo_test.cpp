// A small demonstration kept as a test: a window with a tab control of
// option panels holding every kind of control, driven by injected clicks
// and typing, and its screenshot checked.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CDisplayPicker.h"
#include "CEditText.h"
#include "CFile.h"
#include "CIconPane.h"
#include "COptionsPanel.h"
#include "CPopupButton.h"
#include "CPushButton.h"
#include "CRegistryCheckBox.h"
#include "CRegistryKey.h"
#include "CSimpleControls.h"
#include "CSlider.h"
#include "CTabsControl.h"
#include "Controls.h"
#include "window_test_support.h"

namespace {

using carbonhost::KeyAction;
using carbonhost::MouseAction;

// The settings the demonstration's panels keep.
struct Settings {
  bool sound = false;
  std::string name;
  // Pop-up values count from 1, so this default means the first item, "Small".
  SInt32 size = 1;
  SInt32 volume = 0;
};

// The panel keeps a reference to the settings, so they must outlive it. Control bounds are in the
// window's content coordinates, not the panel's: the check box at 30, 50 is hit by a click at 35,
// 60.
class SoundPanel : public COptionsPanel {
 public:
  SoundPanel(WindowRef window, Settings& settings) : COptionsPanel(window, CRect(10, 30, 590, 410), CString("Sound")),
                                                     settings_(settings) {
    sound = Place(new CCheckBox(window, CRect(), CString("Play sounds"), false, true), CRect(30, 50, 250, 70));
    name = Place(new CEditText(window, CRect(), CString(""), 0, 0, nullptr, 1), CRect(30, 80, 250, 102));
    Place(new CPushButton(window, CRect(), CString("Test"), nullptr, 0), CRect(270, 80, 350, 102));
    Place(new CStaticText(window, CRect(), CString("Sounds play when pieces move."), nullptr), CRect(30, 120, 400, 140));
    Place(new CSeparator(window, CRect()), CRect(30, 150, 560, 152));
    Place(new CChasingArrows(window, CRect()), CRect(30, 165, 46, 181));
    group = Place(new CGroupBox(window, CRect(), CString("Voices"), 1, true, true), CRect(30, 200, 560, 300));
  }
  void CopyToControls() override { sound->SetCurrentValue(settings_.sound ? 1 : 0); }
  // Both parameters are ignored and all fields are copied at once, which lets SaveSettings pass a
  // null control.
  void CopyFromControls(CControl*, UInt32) override {
    settings_.sound = sound->GetCurrentValue() != 0;
    settings_.name = name->GetTextValue().GetNarrow(kCFStringEncodingUTF8);
  }
  // Copies once more, so text typed since the last copy is kept. False means that these settings
  // need no relaunch.
  bool SaveSettings() override {
    CopyFromControls(nullptr, 0);
    return false;
  }
  // Returns the control's own type, so the members are set without a cast. The control joins the
  // panel first and gets its real bounds afterwards, having been built with an empty rectangle.
  template <typename Control>
  Control* Place(Control* control, const CRect& bounds) {
    AddSubControl(control);
    control->SetControlBounds(bounds);
    return control;
  }
  CCheckBox* sound;
  CEditText* name;
  CGroupBox* group;

 private:
  Settings& settings_;
};

// Size and volume reach the settings only in SaveSettings, unlike the sound panel's, which are
// also copied by CopyFromControls.
class BoardPanel : public COptionsPanel {
 public:
  BoardPanel(WindowRef window, Settings& settings) : COptionsPanel(window, CRect(10, 30, 590, 410), CString("Board")),
                                                     settings_(settings) {
    size = new CPopupButton(window, CRect(), CString("Size:"), CPopupButton::kOwnMenu, 0, 0, 0, 0);
    AddSubControl(size);
    size->SetControlBounds(CRect(30, 50, 230, 72));
    size->InsertItem(CString("Small"), 0, 0, 0);
    size->InsertItem(CString("Large"), 1, 0, 0);
    volume = new CSlider(window, CRect(), 0, 0, 100, 0, 5);
    AddSubControl(volume);
    volume->SetControlBounds(CRect(30, 100, 240, 130));
    FSSpec self{};
    IconRef icon = nullptr;
    // The icon stays null when the root folder gives no FSSpec, and the pane is made all the same.
    if (CFile(CString("/"), kCFURLPOSIXPathStyle).GetFSSpec(self) == noErr) GetIconRefFromFile(&self, &icon, nullptr);
    auto* pane = new CIconPane(window, CRect(), icon, kAlignAbsoluteCenter, kTransformNone);
    // Gives back the reference got from GetIconRefFromFile, once the pane has been built with it.
    if (icon != nullptr) ReleaseIconRef(icon);
    AddSubControl(pane);
    pane->SetControlBounds(CRect(300, 50, 332, 82));
  }
  bool SaveSettings() override {
    settings_.size = size->GetCurrentValue();
    settings_.volume = volume->GetCurrentValue();
    return true;  // a new board size needs a relaunch
  }
  CPopupButton* size;
  CSlider* volume;

 private:
  Settings& settings_;
};

bool AcceptAll(CDisplayRef, UInt32, void*) { return true; }

class ControlDemoTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // Rect runs top, left, bottom, right, while CRect runs left, top, right, bottom. This content
    // area is 600 wide and 420 high, just what the tab control below covers.
    window_ = NewWindow(kMovableModalWindowClass, Rect{100, 100, 520, 700});
    SelectWindow(window_);
    tabs_ = new CTabsControl(window_, CRect(0, 0, 600, 420), 0, 0, 0, nullptr);
    sound_ = new SoundPanel(window_, settings_);
    board_ = new BoardPanel(window_, settings_);
    picker_ = new CDisplayPicker(window_, CRect(10, 30, 590, 410), CString("Display"), CString("Run the game on:"),
                                 &AcceptAll, nullptr);
    // The order here sets the tab numbers, counted from 1: Sound is 1, Board 2 and Display 3. Each
    // panel's own text becomes its tab title.
    for (COptionsPanel* panel : std::vector<COptionsPanel*>{sound_, board_, picker_}) {
      tabs_->AddTab(panel->GetTextValue(), panel, 0);
      panel->LoadSettings();
      panel->CopyToControls();
    }
    tabs_->SelectTab(1);
    DispatchAll();
  }
  void ClickAt(int x, int y) {
    Click(X(x), Y(y));
    DispatchAll();
  }
  // The 100 is the window's left and top edge from SetUp, turning content positions into screen
  // positions. Both helpers must change when that rectangle does.
  static float X(int x) { return 100.0f + static_cast<float>(x); }
  static float Y(int y) { return 100.0f + static_cast<float>(y); }
  static void Type(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t key : keys) {
      carbonhost::TranslateKeyInput({KeyAction::kDown, key});
      carbonhost::TranslateKeyInput({KeyAction::kUp, key});
    }
    DispatchAll();
  }
  // OK: every panel saved in order; true when the application is to relaunch.
  bool Okay() {
    bool relaunch = false;
    // The |= has no short cut, so the display picker is still saved after the board panel has
    // returned true. With || it would be skipped.
    for (COptionsPanel* panel : std::vector<COptionsPanel*>{sound_, board_, picker_}) relaunch |= panel->SaveSettings();
    return relaunch;
  }
  // The pixels cover the whole window structure, whose content starts 22 rows down and 1 column
  // in. Content point 38, 60 is thus row 82, column 39.
  std::uint32_t ContentPixel(const std::vector<std::uint32_t>& pixels, int width, int x, int y) {
    return pixels[static_cast<size_t>((y + 22) * width + x + 1)];
  }

  WindowRef window_ = nullptr;
  Settings settings_;
  CTabsControl* tabs_ = nullptr;
  SoundPanel* sound_ = nullptr;
  BoardPanel* board_ = nullptr;
  CDisplayPicker* picker_ = nullptr;
};

TEST_F(ControlDemoTest, ClicksAndTypingThroughThePanels) {
  constexpr std::uint16_t kKeyH = 4, kKeyI = 34;
  ClickAt(35, 60);   // "Play sounds"
  ClickAt(40, 90);   // the name field
  Type({kKeyH, kKeyI});
  // Already set before Okay is called, so the panel copied its controls when the box was clicked.
  // The name is checked only after saving.
  EXPECT_TRUE(settings_.sound);
  ClickAt(18 + 8 + 60, 12);  // the "Board" tab
  EXPECT_EQ(tabs_->GetCurrentValue(), 2);
  EXPECT_FALSE(sound_->IsVisible());
  // The pop-up's button ends at y 72. The pointer moves to y 101, over the second item of the open
  // menu, and letting go there makes the value 2.
  Mouse(MouseAction::kDown, X(40), Y(60));
  Mouse(MouseAction::kMoved, X(40), Y(72 + 2 + 18 + 9));
  Mouse(MouseAction::kUp, X(40), Y(72 + 2 + 18 + 9));
  // The slider spans x 30 to 240, so its middle is 135. Dropping the thumb there gives 50 on the
  // range 0 to 100.
  Mouse(MouseAction::kDown, X(35), Y(115));
  Mouse(MouseAction::kMoved, X(135), Y(115));
  Mouse(MouseAction::kUp, X(135), Y(115));
  // Both drags are injected whole before anything is dispatched, so the move and release are
  // already waiting when the press is handled.
  DispatchAll();
  EXPECT_TRUE(Okay());
  EXPECT_EQ(settings_.name, "hi");
  EXPECT_EQ(settings_.size, 2);
  EXPECT_EQ(settings_.volume, 50);
}

TEST_F(ControlDemoTest, ScreenshotShowsTheChosenPanel) {
  ClickAt(35, 60);
  // mkdtemp writes the unique name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/quorvin-demo-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/panel.png";
  ASSERT_EQ(wshost::SaveWindowPng(window_, path), 0);
  // 24 bytes reach just to the end of the height: 8 of signature, 8 of chunk length and type, then
  // 4 each for width and height.
  unsigned char header[24] = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
  std::fclose(file);
  // The file goes first, since rmdir removes only an empty folder.
  std::remove(path.c_str());
  rmdir(folder);
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = wshost::WindowPixels(window_, &width, &height);
  // The PNG's header names the window's structure size.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 1), 3), "PNG");
  // PNG numbers are big-endian. Only the lower two of the four bytes are read, which is enough up
  // to 65535: bytes 02 and 58 in hexadecimal make 600.
  EXPECT_EQ(header[18] << 8 | header[19], width);
  EXPECT_EQ(header[22] << 8 | header[23], height);
  EXPECT_EQ(ContentPixel(pixels, width, 38, 60), 0xFF3E4C52u);  // the check box's mark
  EXPECT_EQ(ContentPixel(pixels, width, 100, 91), 0xFFFFFFFFu);  // the empty name field
  ClickAt(18 + 8 + 60 + 60, 12);  // the "Display" tab
  const std::vector<std::uint32_t> after = wshost::WindowPixels(window_, &width, &height);
  // The same point as before the tab click, so a changed colour shows that the check box is no
  // longer drawn.
  EXPECT_NE(ContentPixel(after, width, 38, 60), 0xFF3E4C52u);  // the first panel is hidden
  EXPECT_TRUE(picker_->IsVisible());
}

}  // namespace
