// The services the game asks of its application object: the status window
// with its panes painted and read back from the window's pixels, the
// default layout a new user gets, replacement bitmaps of the animation
// archive and the conversion of bitmap headers.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CFileUtilities.h"
#include "CQuorvinGame.h"
#include "FrameEntries.h"
#include "GameEntries.h"
#include "WinClasses.h"
#include "WinDeviceContexts.h"
#include "WinDrawing.h"
#include "WinGDIObjects.h"
#include "WinModules.h"
#include "WinWindowCalls.h"
#include "WindowSystem.h"
#include "cw_links.h"
#include "game_memory.h"
#include "room_record.h"
#include "shell_test_support.h"
#include "window_test_support.h"

extern HBRUSH kStatusBarFace;
extern HPEN kStatusBarDark;
extern HPEN kStatusBarLight;

namespace {

constexpr const char* kAppClass = "GameServicesTestApp";

// The stand-in application window keeps its frame record in word 0, gives
// it to whoever asks, and hands the status messages to its status bar, as
// the skinned frame does.
LRESULT CALLBACK AppProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Word 0 is still zero while CreateWindowExA sends its first messages, because SetUp stores the
  // record afterwards. The null check below keeps those messages from dereferencing it and lets
  // them go to DefWindowProcA.
  auto* frame = reinterpret_cast<tag_CWDATA*>(GetWindowLongA(window, 0));
  if (message == kFrameRecordRequest) return reinterpret_cast<LRESULT>(frame);
  if (frame != nullptr && cwIsStatusMessage(message)) return cwStatusMessage(window, *frame, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}
// A COLORREF holds red in its low byte, so this is pure red. It differs clearly from the face
// colour, which lets a test find the bar by comparing pixels.
constexpr COLORREF kProgressFill = 0x000000FF;
constexpr COLORREF kFace = 0x00C8D0D4;
// Sent to the status window with a pointer to the application's client rectangle in lParam.
constexpr UINT kAppLayoutMessage = 0x8102;

// Builds the application around each test. The window reaches frame_, and through it defaults_ and
// status_, by the raw pointer in word 0, so TearDown destroys the window while these members still
// exist.
class GameServicesTest : public wstest::WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    WNDCLASSA record{};
    record.lpfnWndProc = &AppProc;
    // Reserves room in the window for one pointer. Without it there would be no word 0 for
    // SetWindowLongA to store the frame record in.
    record.cbWndExtra = sizeof(void*);
    record.lpszClassName = kAppClass;
    // Registration fails if the class name is still taken, so each test depends on the previous
    // TearDown having unregistered it.
    ASSERT_NE(RegisterClassA(&record), 0);
    hWndApp = CreateWindowExA(0, kAppClass, "", WS_CAPTION | WS_VISIBLE, 20, 40, 800, 600, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(hWndApp, nullptr);
    SelectWindow(Wyndle::GetWindowRef(hWndApp));
    defaults_.statusLook.progressFill = kProgressFill;
    defaults_.statusLook.progressText = 0;
    // The frame record is linked to its defaults and status bar before the window gets its
    // address, so a message never finds it half filled.
    frame_.defaults = &defaults_;
    frame_.statusBar = &status_;
    SetWindowLongA(hWndApp, 0, reinterpret_cast<LONG_PTR>(&frame_));
    // The game's environment over the fixture's data folder, its folder
    // names from the built main module.
    std::filesystem::create_directories(fixture_.Root() / "Quorvin.app");
    // The application file is a process-wide value. It is kept here so that TearDown can restore
    // it for later tests.
    savedApplication_ = CFileUtilities::GetApplicationFile();
    CFileUtilities::GetApplicationFile() =
        CFile(CString((fixture_.Root() / "Quorvin.app").c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    std::filesystem::create_symlink(std::filesystem::path(QUORVIN_SHELL_DATA) / "QuorvinFR.dll",
                                    fixture_.Data() / "QuorvinFR.dll");
    // The module must be loaded and hInstApp set before initAppEnvironment, which takes its folder
    // names from there.
    hInstApp = LoadLibraryA("QuorvinFR.dll");
    ASSERT_NE(hInstApp, nullptr);
    ASSERT_EQ(initAppEnvironment(), 1);
  }
  void TearDown() override {
    // Undoes SetUp from the inside out: the environment ends while its module is still loaded and
    // the application file still points into the fixture.
    terminateAppEnvironment();
    FreeLibrary(hInstApp);
    hInstApp = nullptr;
    CFileUtilities::GetApplicationFile() = savedApplication_;
    // googletest calls TearDown even when an assertion in SetUp failed, so the window may not
    // exist. Destroying it also destroys the status window, its child.
    if (hWndApp != nullptr) DestroyWindow(hWndApp);
    hWndApp = nullptr;
    // A class can't be unregistered while one of its windows exists, so this has to follow
    // DestroyWindow.
    UnregisterClassA("QV_StatusBar", GetModuleHandleA(nullptr));
    UnregisterClassA(kAppClass, nullptr);
    WindowSystemTest::TearDown();
  }

  // One pane per part, each `width` wide from `left`.
  void SetParts(std::vector<tag_STATUSPART> parts) {
    parts_ = std::move(parts);
    status_.count = static_cast<std::uint32_t>(parts_.size());
    // The record holds pointers into parts_, not copies. Anything that makes the vector reallocate
    // would leave them dangling, so panes are changed by calling SetParts again.
    for (std::size_t index = 0; index < parts_.size(); ++index) status_.parts[index] = &parts_[index];
  }
  static tag_STATUSPART Progress(int left, int width, int position, int minimum, int maximum) {
    tag_STATUSPART part{};
    part.left = left;
    part.width = width;
    part.dataType = kStatusProgress;
    // The record stores 16-bit values, so the arguments must lie between -32768 and 32767.
    part.data.progress.position = static_cast<std::int16_t>(position);
    part.data.progress.minimum = static_cast<std::int16_t>(minimum);
    part.data.progress.maximum = static_cast<std::int16_t>(maximum);
    part.data.progress.step = 5;
    return part;
  }
  static tag_STATUSPART Text(int left, int width, const char* text) {
    tag_STATUSPART part{};
    part.left = left;
    part.width = width;
    part.dataType = kStatusText;
    // Copies at most one byte less than the field holds. The part was zeroed above, so a text that
    // is cut off still ends in a null.
    std::strncpy(part.data.text, text, sizeof part.data.text - 1);
    return part;
  }
  // Paints the status window now and reads a pixel of it.
  static COLORREF Painted(HWND window, int x, int y) {
    // UpdateWindow paints at once, but only when some area is invalid. Invalidating the whole
    // client area first makes sure that the pixel read below comes from the current record.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    const HDC dc = GetDC(window);
    const COLORREF pixel = Wyndle::GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
  }

  shelltest::ShellFixture fixture_;
  CFile savedApplication_;
  tag_CWINSTDATA defaults_{};
  tag_STATUSBAR status_{};
  tag_CWDATA frame_{};
  std::vector<tag_STATUSPART> parts_;
};

// The brush and pens are globals that painting uses, so they must exist as soon as the window has
// been created. The client width of 800 is the full width the application window was given.
TEST_F(GameServicesTest, TheStatusWindowIsAChildAlongTheBottomWithItsBrushAndPensMadeFirst) {
  const HWND status = CQuorvinGame::CreateStatusWindowA();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(CQuorvinGame::GetStatusWindow(), status);
  EXPECT_NE(kStatusBarFace, nullptr);
  EXPECT_NE(kStatusBarDark, nullptr);
  EXPECT_NE(kStatusBarLight, nullptr);
  EXPECT_EQ(GetParent(status), hWndApp);
  char className[32] = "";
  GetClassNameA(status, className, sizeof className);
  EXPECT_STREQ(className, "QV_StatusBar");
  RECT client{};
  GetClientRect(status, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 16);
}

TEST_F(GameServicesTest, TheLayoutMessageMovesTheWindowDownAndSizesThePanes) {
  // The panes start with no width, so the positions checked below can only come from the layout
  // message.
  SetParts({Text(0, 0, "a"), Text(0, 0, "b"), Text(0, 0, "c")});
  const HWND status = CQuorvinGame::CreateStatusWindowA();
  ASSERT_NE(status, nullptr);
  RECT appClient{0, 0, 640, 480};
  EXPECT_EQ(SendMessageA(status, kAppLayoutMessage, 0, reinterpret_cast<LPARAM>(&appClient)), 0);
  RECT placed{};
  GetWindowRect(status, &placed);
  RECT app{};
  GetWindowRect(hWndApp, &app);
  // The application window has a caption, so its client area starts below its top edge. Positions
  // of the child are therefore measured from the client origin in screen coordinates.
  POINT origin{0, 0};
  ClientToScreen(hWndApp, &origin);
  EXPECT_EQ(placed.top - origin.y, 480 - 16);
  EXPECT_EQ(placed.right - placed.left, 640);
  EXPECT_EQ(placed.bottom - placed.top, 16);
  EXPECT_EQ(status_.rect.left, 4);
  EXPECT_EQ(status_.rect.top, 464);
  EXPECT_EQ(status_.rect.right, 640 - 19);
  EXPECT_EQ(status_.rect.bottom, 480);
  // The bar runs from 4 to 621, which makes 617. Whole-number division gives 617 * 60 / 100 = 370,
  // so the first pane ends at 374. The third ends at 4 + 610 = 614.
  const int width = (640 - 19) - 4;
  EXPECT_EQ(parts_[0].left, 4);
  EXPECT_EQ(parts_[0].left + parts_[0].width, 4 + width * 60 / 100);
  EXPECT_EQ(parts_[2].left + parts_[2].width, 4 + width * 99 / 100);
}

// What the player sees of the panes the game drives: the progress bar half
// filled in the second pane in every room but the lobby, whose one pane
// leaves no second pane to fill.
TEST_F(GameServicesTest, TheProgressShowsInTheSecondPaneExceptInTheLobby) {
  struct Case {
    int room;
    bool shown;
  };
  // The lobby, room 0, stands between two rooms that show the bar. A fill left over from room 1
  // would therefore be found and fail the lobby's case.
  const std::vector<Case> cases = {{1, true}, {0, false}, {6, true}};
  SetParts({Text(0, 0, "")});
  const HWND status = CQuorvinGame::CreateStatusWindowA();
  ASSERT_NE(status, nullptr);
  RECT appClient{0, 0, 640, 480};
  _ROOM room{};
  for (const Case& c : cases) {
    room.id = c.room;
    pAppEnv->currentRoom = &room;
    // The room is set before the layout message and the progress call, so both work with the room
    // under test.
    SendMessageA(status, kAppLayoutMessage, 0, reinterpret_cast<LPARAM>(&appClient));
    statCreateProgressBar(50);
    const int width = (640 - 19) - 4;
    // With a width of 617 the second pane runs from 374 to 497. A bar at 50 must then begin right
    // of 374 and end between 404 and 439, which leaves some play for the margins.
    const int paneLeft = 4 + width * 60 / 100, paneRight = 4 + width * 80 / 100;
    int first = -1, last = -1;
    InvalidateRect(status, nullptr, TRUE);
    UpdateWindow(status);
    const HDC dc = GetDC(status);
    // Scans one row halfway down the 16-pixel window across the full width, so a fill in the wrong
    // pane is noticed too. Both ends stay -1 when no pixel has the fill colour.
    for (int x = 0; x < 640; ++x) {
      if (Wyndle::GetPixel(dc, x, 8) != kProgressFill) continue;
      if (first < 0) first = x;
      last = x;
    }
    ReleaseDC(status, dc);
    if (!c.shown) {
      EXPECT_EQ(first, -1) << "room " << c.room;
      continue;
    }
    EXPECT_GT(first, paneLeft) << "room " << c.room;
    EXPECT_LT(last, paneLeft + (paneRight - paneLeft) / 2 + 4) << "half of the pane";
    EXPECT_GT(last, paneLeft + (paneRight - paneLeft) / 4) << "half of the pane";
  }
  // The room is a local variable, so the environment must let go of it before the test returns and
  // TearDown ends the environment.
  pAppEnv->currentRoom = nullptr;
}

// One position and range with the result expected of it. The name becomes part of the test's name,
// so it may hold only letters, digits and underscores.
struct ProgressCase {
  const char* name;
  int position, minimum, maximum;
  // Otherwise the first column to the right of the fill, which must already show the face colour.
  int filledRight;  // -1: nothing drawn
};

class StatusProgressTest : public GameServicesTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(StatusProgressTest, TheFilledPartFollowsThePosition) {
  const ProgressCase& c = GetParam();
  // The pane spans 20 to 220 of a bar 800 wide.
  status_.rect.left = 0;
  // No layout message is sent in this test, so the extent of the bar is set by hand and the pane
  // keeps the place given to it below.
  status_.rect.right = 800;
  SetParts({Progress(20, 200, c.position, c.minimum, c.maximum)});
  const HWND status = CQuorvinGame::CreateStatusWindowA();
  ASSERT_NE(status, nullptr);
  const int row = 8;
  if (c.filledRight < 0) {
    EXPECT_EQ(Painted(status, 21, row), kFace);
    EXPECT_EQ(Painted(status, 120, row), kFace);
    return;
  }
  EXPECT_EQ(Painted(status, 20, row), kProgressFill);
  // The last filled column and the one after it are both read, which pins the edge to the exact
  // pixel.
  EXPECT_EQ(Painted(status, c.filledRight - 1, row), kProgressFill);
  EXPECT_EQ(Painted(status, c.filledRight, row), kFace);
  EXPECT_EQ(Painted(status, 20, 3), kFace) << "4 pixels are left above the bar";
  EXPECT_EQ(Painted(status, 20, 13), kFace) << "3 pixels are left below it";
}

// The pane starts at 20 and is 200 wide. Position 50 of 0 to 100 gives 100 columns less 8, so
// columns 20 to 111 are filled and 112 is not. The maximum ends at 212 in the same way. With
// minimum and maximum equal there is no range to divide by, and the bar counts as full.
INSTANTIATE_TEST_SUITE_P(
    Panes, StatusProgressTest,
    ::testing::Values(ProgressCase{"PositionZeroDrawsNothing", 0, 0, 100, -1},
                      ProgressCase{"BelowTheRangeDrawsNothing", 5, 10, 100, -1},
                      ProgressCase{"AboveTheRangeDrawsNothing", 101, 0, 100, -1},
                      ProgressCase{"HalfFillsHalfLessEight", 50, 0, 100, 20 + 100 - 8},
                      ProgressCase{"TheMaximumFillsThePaneLessEight", 100, 0, 100, 20 + 200 - 8},
                      ProgressCase{"AnEmptyRangeCountsAsFull", 7, 7, 7, 20 + 200 - 8}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

TEST_F(GameServicesTest, TextPanesAreDrawnAndSeparatedByADarkAndALightLine) {
  status_.rect.left = 0;
  status_.rect.right = 800;
  // The first pane ends at 200 and the second starts at 203. The dark line is expected in column
  // 199 and the light one in column 200, at the border between them.
  SetParts({Text(0, 200, "Les blancs jouent"), Text(203, 100, "")});
  const HWND status = CQuorvinGame::CreateStatusWindowA();
  ASSERT_NE(status, nullptr);
  InvalidateRect(status, nullptr, TRUE);
  UpdateWindow(status);
  const HDC dc = GetDC(status);
  int inked = 0;
  for (int x = 0; x < 120; ++x) {
    // Starting at row 3 keeps the dark line along the top out of the count, so only the text can
    // raise it. The limit of 20 pixels leaves room for differences between fonts.
    for (int y = 3; y < 16; ++y) inked += Wyndle::GetPixel(dc, x, y) != kFace ? 1 : 0;
  }
  EXPECT_GT(inked, 20) << "the text is drawn";
  EXPECT_EQ(Wyndle::GetPixel(dc, 199, 8), 0x00808080u);
  EXPECT_EQ(Wyndle::GetPixel(dc, 200, 8), 0x00FFFFFFu);
  EXPECT_EQ(Wyndle::GetPixel(dc, 400, 0), 0x00808080u) << "the dark line along the top";
  ReleaseDC(status, dc);
}

TEST_F(GameServicesTest, WithoutAStatusRecordNothingIsPainted) {
  const HWND status = CQuorvinGame::CreateStatusWindowA();
  ASSERT_NE(status, nullptr);
  // StatusPaint is called directly with no frame record at all, then with a frame whose status bar
  // is null. Both calls must return 0 without reading a pane.
  EXPECT_EQ(CQuorvinGame::StatusPaint(status, nullptr), 0);
  tag_CWDATA noStatus{};
  noStatus.defaults = &defaults_;
  EXPECT_EQ(CQuorvinGame::StatusPaint(status, &noStatus), 0);
}

// ---------------------------------------------------------------------------
// Layouts

TEST(DefaultLayouts, TheFirstThatFitsTheDesktop) {
  struct Case {
    long width, height;
    const char* expected;
  };
  // Both sides have to fit: 1600 x 1024 is wide enough for the largest layout but too low, so it
  // gets 1280 x 1024. At 1023 x 768 a single missing column leads to the next smaller one. A
  // desktop of 640 x 480, too small for any of them, still gets 800 x 600.
  const Case cases[] = {{1600, 1200, "Default(1600x1200).LAY"}, {1920, 1200, "Default(1600x1200).LAY"},
                        {1600, 1024, "Default(1280x1024).LAY"}, {1280, 1024, "Default(1280x1024).LAY"},
                        {1280, 800, "Default(1024x768).LAY"},   {1024, 768, "Default(1024x768).LAY"},
                        {1023, 768, "Default(800x600).LAY"},    {800, 600, "Default(800x600).LAY"},
                        {640, 480, "Default(800x600).LAY"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(CQuorvinGame::DefaultLayoutName(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

// Adds a user's folder, a folder for default layouts and one display of 1600 x 1024. On that
// display the default looked for is the 1280 x 1024 one, the name the first test writes.
class LayoutTest : public GameServicesTest {
 protected:
  void SetUp() override {
    GameServicesTest::SetUp();
    displayhost::SetDisplays({{1, CGRectMake(0, 0, 1600, 1024)}});
    user_ = fixture_.Data() / "Quorvin" / "Utilisateurs" / "Alice";
    std::filesystem::create_directories(user_);
    std::filesystem::create_directories(fixture_.Data() / "Quorvin" / "Dispositions");
  }
  void WriteDefault(const std::string& name, const std::string& text) const {
    std::ofstream(fixture_.Data() / "Quorvin" / "Dispositions" / name) << text;
  }
  // A file that can't be opened reads as an empty string, so a missing layout shows up as a failed
  // comparison.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::filesystem::path user_;
};

TEST_F(LayoutTest, TheDefaultIsCopiedCentredAndApplied) {
  WriteDefault("Default(1280x1024).LAY",
               "[Desktop]\nwidth=1280\nheight=1024\n[gameroom]\nApplication=0 0 1280 1024 1\nSalle=10 20 30 40 1\n"
               "Conseils=100 100 300 200 1\nLeconClasse=5 5 50 50 1\nSousTitresEnfants=1 2 3 4 0\n"
               "EtatDefis=7 7 9 9 1\n");
  // The default is made read-only so that the check further down can tell whether the copy took
  // over its permissions.
  std::filesystem::permissions(fixture_.Data() / "Quorvin" / "Dispositions" / "Default(1280x1024).LAY",
                               std::filesystem::perms::owner_read);
  // The user already has a layout with other numbers, so the test also shows that it is replaced.
  std::ofstream(user_ / "Alice.lay") << "[gameroom]\nApplication=9 9 9 9 1\n";
  ASSERT_TRUE(CQuorvinGame::InitialiseLayout("Alice"));

  // The 1280 x 1024 layout on a 1600 x 1024 screen moves 160 to the right.
  const RoomLayout* game = mwGetRoomLayout(1);
  // The shift is (1600 - 1280) / 2 = 160 across and (1024 - 1024) / 2 = 0 down. Application moves
  // from 0 to 160 and its right edge from 1280 to 1440. Conseils, window 5, moves from 100 to 260
  // and keeps its top.
  EXPECT_EQ(game->windows[0].rect.left, 160);
  EXPECT_EQ(game->windows[0].rect.right, 1440);
  EXPECT_EQ(game->windows[1].rect.left, 10) << "windows 1 to 4 stay";
  EXPECT_EQ(game->windows[5].rect.left, 260);
  EXPECT_EQ(game->windows[5].rect.top, 100);
  EXPECT_EQ(game->windows[29].rect.left, 161);
  EXPECT_EQ(game->windows[30].rect.left, 7) << "window 30 stays";
  // LeconClasse is marked visible in the file, with a final 1, and must still come out hidden.
  EXPECT_EQ(game->windows[11].visible, 0) << "the lesson windows are never shown from a layout";
  EXPECT_NE(std::string(envGetCurrentLayoutFileName()).find("Alice.lay"), std::string::npos);

  const std::string saved = Read(user_ / "Alice.lay");
  // The centred numbers are written back to the user's file, while the width in the Desktop
  // section keeps the value of the default.
  EXPECT_NE(saved.find("Application=160 0 1440 1024 1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("width=1280"), std::string::npos) << "the default's other entries are kept";
  struct stat info {};
  ASSERT_EQ(stat((user_ / "Alice.lay").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u) << "the copy is writable";
  EXPECT_FALSE(std::filesystem::exists(user_ / "Alice.lay.new"));
}

TEST_F(LayoutTest, AMissingDefaultKeepsTheUsersLayout) {
  // WriteDefault is not called here, so there is nothing to copy. The user's file must stay the
  // same to the byte, and no partly written file may remain beside it.
  std::ofstream(user_ / "Alice.lay") << "[gameroom]\nApplication=9 9 9 9 1\n";
  EXPECT_FALSE(CQuorvinGame::InitialiseLayout("Alice"));
  EXPECT_EQ(Read(user_ / "Alice.lay"), "[gameroom]\nApplication=9 9 9 9 1\n");
  EXPECT_FALSE(std::filesystem::exists(user_ / "Alice.lay.new"));
  // An empty user name is refused as well.
  EXPECT_FALSE(CQuorvinGame::InitialiseLayout(""));
}

// ---------------------------------------------------------------------------
// Replacement bitmaps and bitmap headers

// A little-endian bitmap info with its pixels: width x height at the bit
// count, with `colours` table entries.
std::string Bitmap(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t colours = 0,
                   std::uint32_t compression = 0, std::size_t pixelBytes = std::string::npos) {
  std::string data(40, '\0');
  // Writes the value one byte at a time, lowest first, so the result doesn't depend on the
  // machine's byte order or on alignment.
  auto put32 = [&data](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(width));
  put32(8, static_cast<std::uint32_t>(height));
  data[12] = 1;
  data[14] = static_cast<char>(bits);
  put32(16, compression);
  put32(32, colours);
  // Up to 8 bits per pixel a table of 4-byte entries follows the header. No given count means the
  // full table, so 8 bits take 256 * 4 = 1024 bytes, while a count of 4 takes 16.
  std::size_t table = bits <= 8 ? (colours != 0 ? colours : (1u << bits)) * 4 : 0;
  // Compression 3 means bit fields: three 4-byte colour masks stand where the table would be.
  if (compression == 3) table = 12;
  // Rows are padded to a multiple of 4 bytes. A row 3 pixels wide at 24 bits has 72 bits, and (72
  // + 31) / 32 * 4 gives 12 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
  data.append(table, '\x11');
  // A given pixelBytes replaces the computed size, which lets a test build a header that promises
  // more pixels than the data holds.
  data.append(pixelBytes != std::string::npos ? pixelBytes : stride * rows, '\x22');
  return data;
}

// Puts two archives with dummy contents in the data folder. Replacements are loose files in a
// folder named after the archive, and the tests vary which of the two exist.
class ReplacementBitmapTest : public GameServicesTest {
 protected:
  void SetUp() override {
    GameServicesTest::SetUp();
    fixture_.WriteData("fr_anim.dat", "archive");
    fixture_.WriteData("fr_board.dat", "archive");
  }
  void WriteImage(const std::string& archive, const std::string& name, const std::string& bytes) const {
    fixture_.WriteData("Mac/Images/" + archive + "/" + name, bytes);
  }
  static void* Get(const char* archive, const char* name) {
    // GetMacBitmap takes writable character pointers, so it is given local copies instead of the
    // literals. The caller owns the block it returns and frees it with memFree_rel.
    std::string path = archive, bitmap = name;
    return CQuorvinGame::GetMacBitmap(path.data(), bitmap.data());
  }
};

TEST_F(ReplacementBitmapTest, TheAnimationArchiveGetsTheLooseFileWhole) {
  const std::string bitmap = Bitmap(4, 2, 24);
  WriteImage("fr_anim.dat", "knight01", bitmap);
  void* block = Get("fr_anim.dat", "knight01");
  ASSERT_NE(block, nullptr);
  memFree_rel(block);
  // The archive is known by its name in any letter case.
  fixture_.WriteData("Fr_Anim.Dat", "archive");
  WriteImage("Fr_Anim.Dat", "knight01", bitmap);
  block = Get("Fr_Anim.Dat", "knight01");
  ASSERT_NE(block, nullptr);
  // The block must equal the whole file of 64 bytes: 40 for the header and two rows of 12 for the
  // pixels.
  EXPECT_EQ(std::memcmp(block, bitmap.data(), bitmap.size()), 0);
  memFree_rel(block);
}

TEST_F(ReplacementBitmapTest, OtherArchivesAndMissingFilesGetNone) {
  // The image is valid and in place, so the refusal can only come from the archive's name.
  WriteImage("fr_board.dat", "knight01", Bitmap(4, 2, 24));
  EXPECT_EQ(Get("fr_board.dat", "knight01"), nullptr);
  EXPECT_EQ(Get("fr_anim.dat", "missing"), nullptr);
  std::filesystem::remove(fixture_.Data() / "fr_anim.dat");
  WriteImage("fr_anim.dat", "knight01", Bitmap(4, 2, 24));
  EXPECT_EQ(Get("fr_anim.dat", "knight01"), nullptr) << "the archive itself must exist";
}

TEST_F(ReplacementBitmapTest, BadReplacementsAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each entry has its own flaw. For example, truncatedPixels needs 16 rows of 48 bytes, 768 in
  // all, and has 100. The table of 200 colours needs 800 bytes and has 16. The image in tooWide
  // has all its pixels, so its width alone must get it refused.
  const Case cases[] = {
      {"empty", ""},
      {"headerOnlyHalf", Bitmap(4, 2, 24).substr(0, 20)},
      {"truncatedPixels", Bitmap(16, 16, 24, 0, 0, 100)},
      {"tooWide", Bitmap(40000, 1, 8)},
      {"tooManyPixels", Bitmap(32767, 32767, 8, 0, 0, 16)},
      {"tableLongerThanTheFile", Bitmap(2, 2, 8, 200).substr(0, 40 + 16)},
      {"oddBitCount", Bitmap(2, 2, 7)},
      {"zeroHeight", Bitmap(2, 0, 8)},
  };
  for (const Case& c : cases) {
    WriteImage("fr_anim.dat", c.name, c.bytes);
    EXPECT_EQ(Get("fr_anim.dat", c.name), nullptr) << c.name;
  }
  // Larger than the largest image can be, whatever its header says.
  const std::filesystem::path huge = fixture_.Data() / "Mac/Images/fr_anim.dat/huge";
  std::ofstream(huge) << Bitmap(4, 2, 24);
  // Stretches a valid bitmap to 256 MiB. Its header still describes a 4 x 2 image, so the refusal
  // has to come from the file's size.
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 28);
  EXPECT_EQ(Get("fr_anim.dat", "huge"), nullptr);
}

TEST_F(ReplacementBitmapTest, NamesThatLeaveTheImageFolderAreRefused) {
  // A valid bitmap is placed one level above the archive's image folder. If a name with dots were
  // followed, it would load and the test would fail.
  fixture_.WriteData("Mac/Images/secret", Bitmap(4, 2, 24));
  for (const char* name : {"..\\secret", "../secret", "..", "a:b", ""}) {
    EXPECT_EQ(Get("fr_anim.dat", name), nullptr) << name;
  }
}

TEST(SwapBitmapByName, BitmapsReadFromFilesAreLeftAlone) {
  // Eight bytes are too few for a header, so success with the bytes unchanged shows that the name
  // alone decided. The last name shows that .bmp counts even when it isn't at the end.
  std::string garbage(8, '\x7F');
  for (const char* name : {"PIECE.BMP", "piece.bmp", "Piece.Bmp.old"}) {
    EXPECT_TRUE(CQuorvinGame::SwapBitmapByName(name, reinterpret_cast<BITMAPINFO*>(garbage.data()), garbage.size()));
    EXPECT_EQ(garbage, std::string(8, '\x7F')) << name;
  }
  EXPECT_FALSE(CQuorvinGame::SwapBitmapByName("piece", nullptr, 0));
}

TEST(SwapBitmapByName, AHeaderThatFitsIsConvertedAndOneThatDoesNotIsRefused) {
  // Holds 40 bytes of header, 12 of masks and two rows of 12 for the pixels, 76 in all, which is
  // what the header describes.
  std::string bitmap = Bitmap(3, 2, 32, 0, 3);
  ASSERT_TRUE(CQuorvinGame::SwapBitmapByName("piece", reinterpret_cast<BITMAPINFO*>(bitmap.data()), bitmap.size()));
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bitmap.data());
  EXPECT_EQ(header->biSize, 40u);
  EXPECT_EQ(header->biWidth, 3);
  EXPECT_EQ(header->biHeight, 2);
  EXPECT_EQ(header->biBitCount, 32);
  EXPECT_EQ(header->biCompression, 3u);

  // The first buffer is one byte short of a header, the second lacks most of its pixels and the
  // third ends inside its colour table. A refused buffer must come back unchanged.
  for (std::string bad : {Bitmap(3, 2, 32).substr(0, 39), Bitmap(64, 64, 24, 0, 0, 10), Bitmap(2, 2, 8, 200).substr(0, 100)}) {
    const std::string before = bad;
    EXPECT_FALSE(CQuorvinGame::SwapBitmapByName("piece", reinterpret_cast<BITMAPINFO*>(bad.data()), bad.size()));
    EXPECT_EQ(bad, before);
  }
}

TEST(SwapBitmapBigHeaderLittleData, TheMasksOfDeepBitmapsAreConvertedAndBadSizesRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    long covered;
  };
  // The expected number is the count of bytes covered: the header plus masks or table, without the
  // pixels. Four colours give 40 + 16 = 56, so cutting that bitmap to 50 bytes gives 0. The 32-bit
  // case counts 12 bytes after the header even though its compression is 0.
  const Case cases[] = {{"bitfields16", Bitmap(3, 2, 16, 0, 3), 40 + 12},
                        {"rgb32", Bitmap(3, 2, 32), 40 + 12},
                        {"indexed8", Bitmap(3, 2, 8, 4), 40 + 16},
                        {"rgb24", Bitmap(3, 2, 24), 40},
                        {"truncated", Bitmap(3, 2, 8, 4).substr(0, 50), 0},
                        {"tooWide", Bitmap(40000, 1, 8, 0, 0, 0).substr(0, 40), 0}};
  // Each case is taken by value because the function works in place on the bytes it is given.
  for (Case c : cases) {
    const std::string before = c.bytes;
    EXPECT_EQ(CQuorvinGame::SwapBitmapBigHeaderLittleData(reinterpret_cast<BITMAPINFO*>(c.bytes.data()), c.bytes.size()),
              c.covered)
        << c.name;
    EXPECT_EQ(c.bytes, before) << c.name << ": the machine is little-endian, so nothing moves";
  }
  EXPECT_EQ(CQuorvinGame::SwapBitmapBigHeaderLittleData(nullptr, 0), 0);
}

}  // namespace
