// A root's window as it is shown (content colour, collapsed), and the
// drawing contexts over its pixels: the CoreGraphics context it keeps and
// the current OpenGL context, which lets go of it when it dies.
#include <gtest/gtest.h>

#include <vector>

#include "AGL.h"
#include "WinWindows.h"
#include "WindowSystem.h"
#include "gl_test_support.h"
#include "window_test_support.h"

namespace win32test {
namespace {

// A document window with the collapse box.
constexpr LONG kFramedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// A pixel of the root's content as the window system drew it.
std::uint32_t ContentPixel(const CHWindow* root, int x, int y) {
  // The pixels cover the whole structure with the title bar, while x and y count from the content,
  // so the distance between the two corners is added first. If the content began 22 rows below the
  // structure, (5, 5) would be read from row 27. Rows lie one after another, hence row * width +
  // column. The alpha bits are forced on so that callers compare colour alone.
  Rect structure{}, content{};
  GetWindowBounds(root->GetWindowRef(), kWindowStructureRgn, &structure);
  GetWindowBounds(root->GetWindowRef(), kWindowContentRgn, &content);
  int width = 0, height = 0;
  const std::vector<std::uint32_t> pixels = wshost::WindowPixels(root->GetWindowRef(), &width, &height);
  const int column = content.left - structure.left + x, row = content.top - structure.top + y;
  return pixels.at(static_cast<std::size_t>(row) * width + column) | 0xFF000000u;
}

// Handles are kept, not pointers, because a test may release a window itself. FromHandle then
// finds nothing for it, and TearDown does not release it twice.
class WindowAppearanceTest : public WindowsTest {
 protected:
  void TearDown() override {
    for (HWND handle : handles_) {
      if (CHWindow* window = CHWindow::FromHandle(handle)) window->Release();
    }
    WindowsTest::TearDown();
  }
  // Position and size are left to the defaults. A failed creation is returned as null and not
  // recorded, so the caller has to check.
  CHWindow* MakeRoot(LONG style, LONG exStyle) {
    CHWindow* window = CHWindow::Create(nullptr, nullptr, CWinResourceID("WindowsTest"), nullptr, style, exStyle,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CString("root"),
                                        nullptr, 0, false);
    if (window != nullptr) handles_.push_back(window->GetHWND());
    return window;
  }
  static RGBColor ContentColour(const CHWindow* window) {
    // The starting value is neither black nor white, so a call that leaves the colour unwritten
    // cannot pass for either expected answer.
    RGBColor colour{1, 2, 3};
    EXPECT_EQ(GetWindowContentColor(window->GetWindowRef(), &colour), noErr);
    return colour;
  }

  std::vector<HWND> handles_;
};

TEST_F(WindowAppearanceTest, ANewRootIsWhiteAndABorderlessOneBlack) {
  CHWindow* framed = MakeRoot(kFramedStyle, 0);
  EXPECT_EQ(ContentColour(framed), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  // The stored content colour and the pixels drawn are checked separately, since one could be
  // right without the other. Row 298 lies near the bottom of a default window 300 points high.
  EXPECT_EQ(ContentPixel(framed, 150, 298), 0xFFFFFFFFu);
  CHWindow* borderless = MakeRoot(WS_OVERLAPPED, WS_EX_TOPMOST);
  EXPECT_EQ(ContentColour(borderless), (RGBColor{0, 0, 0}));
  EXPECT_EQ(ContentPixel(borderless, 150, 298), 0xFF000000u);
}

TEST_F(WindowAppearanceTest, MinimisingCollapsesARootThatHasTheCollapseBox) {
  CHWindow* collapsing = MakeRoot(kFramedStyle, 0);
  CHWindow* fixed = MakeRoot(WS_OVERLAPPED, 0);
  ASSERT_NE(collapsing, nullptr);
  ASSERT_NE(fixed, nullptr);
  // Both roots get the same command; what differs is the style. Only the one with WS_MINIMIZEBOX
  // collapses on the screen, while the minimised flag is set on both.
  for (CHWindow* window : {collapsing, fixed}) Wyndle::ShowWindow(window->GetHWND(), SW_MINIMIZE);
  EXPECT_TRUE(collapsing->IsMinimised());
  EXPECT_TRUE(IsWindowCollapsed(collapsing->GetWindowRef()));
  EXPECT_TRUE(fixed->IsMinimised()) << "the flag is kept all the same";
  EXPECT_FALSE(IsWindowCollapsed(fixed->GetWindowRef()));

  // Maximising has to undo both halves, the flag and the collapsed window.
  Wyndle::ShowWindow(collapsing->GetHWND(), SW_SHOWMAXIMIZED);
  EXPECT_FALSE(collapsing->IsMinimised());
  EXPECT_FALSE(IsWindowCollapsed(collapsing->GetWindowRef()));

  CHWindow* child = MakeChild(root_, 0, 0, 10, 10);
  // A child shares its root's window, so its flag must stay its own: passing it on would collapse
  // the root with everything in it.
  child->SetMinimised(true);
  EXPECT_TRUE(child->IsMinimised());
  EXPECT_FALSE(IsWindowCollapsed(root_->GetWindowRef())) << "a child has no window of its own";
}

void FillAll(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue) {
  CGContextSetRGBFillColor(context, red, green, blue, 1);
  // The rectangle runs from -1000 to 3000 on both axes, so it covers the test windows wherever the
  // context has its origin. The flush is needed before the pixels are read back from the window.
  CGContextFillRect(context, CGRectMake(-1000, -1000, 4000, 4000));
  CGContextFlush(context);
}

TEST_F(WindowAppearanceTest, TheCoreGraphicsContextIsKeptUntilTheWindowsPixelsMove) {
  CHWindow* child = MakeChild(root_, 10, 10, 20, 20);
  CGContextRef context = root_->GetCGContext();
  ASSERT_NE(context, nullptr);
  // Asking twice gives the same context, so callers may fetch it for each drawing.
  EXPECT_EQ(root_->GetCGContext(), context);
  EXPECT_EQ(child->GetCGContext(), context) << "children draw with their root's";
  ContentPixel(root_, 0, 0);  // what the window system had to draw is drawn
  FillAll(context, 1, 0, 0);
  EXPECT_EQ(ContentPixel(root_, 5, 5), 0xFFFF0000u);

  const CGRect larger{{50, 100}, {700, 500}};
  root_->SetFrame(larger, false);
  // The context has to be fetched again after the frame changes; the earlier pointer is not used
  // from here on.
  CGContextRef after = root_->GetCGContext();
  ASSERT_NE(after, nullptr);
  ContentPixel(root_, 0, 0);
  // Blue, not red again, so that the pixel cannot be left over from the first fill.
  FillAll(after, 0, 0, 1);
  EXPECT_EQ(ContentPixel(root_, 690, 490), 0xFF0000FFu) << "the new context covers the larger window";
}

// This fixture builds on the OpenGL one and not on WindowsTest, so it registers a window class of
// its own. TearDown also empties the shared message list, which would otherwise carry this test's
// messages into later ones.
class WindowOpenGLTest : public gltest::OpenGLTest {
 protected:
  void SetUp() override {
    gltest::OpenGLTest::SetUp();
    WNDCLASSA record{};
    record.lpfnWndProc = RecordingProcedure;
    record.lpszClassName = "WindowOpenGLTest";
    ASSERT_NE(RegisterClassA(&record), 0);
  }
  void TearDown() override {
    UnregisterClassA("WindowOpenGLTest", nullptr);
    gReceived.clear();
    gltest::OpenGLTest::TearDown();
  }
  // The windows are not recorded for cleaning up: the test that makes them releases them.
  static CHWindow* MakeRoot() {
    return CHWindow::Create(nullptr, nullptr, CWinResourceID("WindowOpenGLTest"), nullptr, kFramedStyle, 0,
                            20, 50, 64, 48, CString("gl"), nullptr, 0, false);
  }
};

TEST_F(WindowOpenGLTest, TheCurrentContextLetsGoOfItsWindowWhenTheWindowDies) {
  QUORVIN_REQUIRE_OPENGL();
  CHWindow* drawnInto = MakeRoot();
  CHWindow* other = MakeRoot();
  ASSERT_NE(drawnInto, nullptr);
  ASSERT_NE(other, nullptr);
  WindowRef window = drawnInto->GetWindowRef();
  gltest::ContextPointer context(new COpenGLContext);
  // The window is set before the AGL context is created, and the checks below expect that context
  // to be drawing into the window's port and to be current.
  context->SetContextWindow(window);
  ASSERT_NE(context->CreateAGLContext(8, 8, 8, 8, 0, 0, 0, kOpenGLContextAccelerated, nullptr, true), nullptr);
  ASSERT_EQ(COpenGLUtilities::GetCurrentContext(), context.get());
  ASSERT_EQ(aglGetDrawable(context->GetAGLContext()), GetWindowPort(window));

  // The unrelated window dies first, which shows that the context reacts to its own window and not
  // to just any window's death.
  other->Release();
  EXPECT_EQ(aglGetDrawable(context->GetAGLContext()), GetWindowPort(window)) << "another window's death changes nothing";
  EXPECT_EQ(context->GetWindow(), window);

  // From here on the WindowRef is stale, so the remaining checks compare with null and no longer
  // use it.
  drawnInto->Release();
  EXPECT_EQ(aglGetDrawable(context->GetAGLContext()), nullptr);
  EXPECT_EQ(context->GetWindow(), nullptr);
  EXPECT_EQ(COpenGLUtilities::GetCurrentContext(), context.get()) << "it stays the current context";
}

}  // namespace
}  // namespace win32test
