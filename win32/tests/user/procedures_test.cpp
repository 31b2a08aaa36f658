// Procedure values: records and bare procedures, and window text carried
// across the widths by the CallWindowProc calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CWindowProcedure.h"
#include "WinClasses.h"
#include "WinMessages.h"

namespace win32test {
namespace {

// What the procedures last received, and the text they answer WM_GETTEXT
// with (a count of their own, when set, instead of the characters written).
std::string gNarrowSeen;
std::u16string gWideSeen;
std::string gNarrowText = "Knights!";
std::u16string gWideText = u"Bishops!";
// Negative means that the count really written is answered.
LRESULT gClaimedCount = -1;

// Any message but WM_GETTEXT is answered with its number plus 1000, and plus 2000 in the wide
// procedure, so a result shows which one ran.
LRESULT CALLBACK NarrowProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) gNarrowSeen = reinterpret_cast<const char*>(lParam);
  if (message != WM_GETTEXT) return static_cast<LRESULT>(message) + 1000;
  if (wParam == 0) return 0;
  // One place is held back for the terminator: with wParam 5, "Knights!" gives four characters and
  // a zero. The early return for size 0 matters, since 0 - 1 would wrap to a huge count.
  const std::size_t count = std::min<std::size_t>(gNarrowText.size(), wParam - 1);
  std::memcpy(reinterpret_cast<char*>(lParam), gNarrowText.data(), count);
  reinterpret_cast<char*>(lParam)[count] = 0;
  return gClaimedCount >= 0 ? gClaimedCount : static_cast<LRESULT>(count);
}

// Works like the narrow one, but the size in wParam counts 16-bit units, not bytes.
LRESULT CALLBACK WideProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) gWideSeen = reinterpret_cast<const char16_t*>(lParam);
  if (message != WM_GETTEXT) return static_cast<LRESULT>(message) + 2000;
  if (wParam == 0) return 0;
  const std::size_t count = std::min<std::size_t>(gWideText.size(), wParam - 1);
  auto* out = reinterpret_cast<WCHAR*>(lParam);
  for (std::size_t i = 0; i < count; ++i) out[i] = gWideText[i];
  out[count] = 0;
  return gClaimedCount >= 0 ? gClaimedCount : static_cast<LRESULT>(count);
}

class ProceduresTest : public testing::Test {
 protected:
  void SetUp() override {
    gNarrowSeen.clear();
    gWideSeen.clear();
    // Set back here because one test overstates the count and the global would carry that into the
    // next.
    gClaimedCount = -1;
  }
  // The last argument is the record's width, false for narrow and true for wide. The value taken
  // from a record carries that width into the CallWindowProc calls, whereas the plain address of a
  // procedure carries none.
  WNDPROC narrow_ = CWindowProcedure::Make(GCL_WNDPROC, NarrowProcedure, false)->GetValue();
  WNDPROC wide_ = CWindowProcedure::Make(GCL_WNDPROC, WideProcedure, true)->GetValue();
};

TEST_F(ProceduresTest, NullAndBareProceduresAndOtherMessagesPassUnchanged) {
  EXPECT_EQ(CallWindowProcA(nullptr, nullptr, WM_NULL, 0, 0), 0);
  EXPECT_EQ(CallWindowProcW(nullptr, nullptr, WM_NULL, 0, 0), 0);
  EXPECT_EQ(CallWindowProcW(NarrowProcedure, nullptr, WM_USER, 0, 0), WM_USER + 1000);
  // The wide record is called through the narrow entry point, but a message without text needs no
  // conversion.
  EXPECT_EQ(CallWindowProcA(wide_, nullptr, WM_USER, 0, 0), WM_USER + 2000);
  // A bare procedure gets the text as it is, whatever its width.
  const char text[] = "as is";
  CallWindowProcW(NarrowProcedure, nullptr, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(gNarrowSeen, "as is");
}

TEST_F(ProceduresTest, RecordsOfTheOtherWidthGetTheirTextConverted) {
  const char narrowText[] = "Rook\x8E";  // é in the default encoding, Mac Roman
  const WCHAR wideText[] = {'Q', 'u', 'e', 'e', 'n', 0xE9, 0};
  // The narrow call meets a wide record, so the text is converted on the way in: byte 0x8E becomes
  // U+00E9. The procedure copies what it gets, so the converted text need only last for the call.
  CallWindowProcA(wide_, nullptr, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(narrowText));
  EXPECT_EQ(gWideSeen, u"Rook\u00E9");
  CallWindowProcW(narrow_, nullptr, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wideText));
  EXPECT_EQ(gNarrowSeen, "Queen\x8E");
  // Same width: the pointer itself is passed.
  CallWindowProcA(narrow_, nullptr, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(narrowText));
  EXPECT_EQ(gNarrowSeen, narrowText);
}

TEST_F(ProceduresTest, GetTextAcrossWidthsTruncatesToTheCallersBuffer) {
  char narrow[16];
  // The filler shows where writing stopped. A size of 5 covers indexes 0 to 4, so index 5 must
  // keep its mark.
  std::memset(narrow, '#', sizeof narrow);
  EXPECT_EQ(CallWindowProcA(wide_, nullptr, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(narrow)), 4);
  EXPECT_STREQ(narrow, "Bish");
  EXPECT_EQ(narrow[5], '#');

  WCHAR wide[16];
  std::fill(std::begin(wide), std::end(wide), WCHAR{'#'});
  EXPECT_EQ(CallWindowProcW(narrow_, nullptr, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(wide)), 4);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide)), u"Knig");
  EXPECT_EQ(wide[5], WCHAR{'#'});

  // With room for 16 the whole text fits, and the answer is its 8 characters without the
  // terminator.
  EXPECT_EQ(CallWindowProcW(narrow_, nullptr, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(wide)), 8);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide)), u"Knights!");
}

TEST_F(ProceduresTest, GetTextWithSizeZeroWritesNothing) {
  char narrow[4] = {'#', '#', '#', '#'};
  WCHAR wide[4] = {'#', '#', '#', '#'};
  // Not even a terminator may be written, because a size of 0 gives the converter no place for
  // one.
  EXPECT_EQ(CallWindowProcA(wide_, nullptr, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(narrow)), 0);
  EXPECT_EQ(CallWindowProcW(narrow_, nullptr, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(wide)), 0);
  EXPECT_EQ(narrow[0], '#');
  EXPECT_EQ(wide[0], WCHAR{'#'});
}

TEST_F(ProceduresTest, AnOverstatedCountNeverReadsPastTheBuffer) {
  // The procedure writes five characters and a zero but claims 500. The conversion has to stay
  // within the six places the caller gave, while the claimed count is passed back unchanged.
  gClaimedCount = 500;
  char narrow[6];
  EXPECT_EQ(CallWindowProcA(wide_, nullptr, WM_GETTEXT, 6, reinterpret_cast<LPARAM>(narrow)), 500);
  EXPECT_STREQ(narrow, "Bisho");
  WCHAR wide[6];
  EXPECT_EQ(CallWindowProcW(narrow_, nullptr, WM_GETTEXT, 6, reinterpret_cast<LPARAM>(wide)), 500);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide)), u"Knigh");
}

TEST_F(ProceduresTest, WrappingARecordCopiesItWithItsOwnWidth) {
  // The value already stands for a wide record, so the false given here is overruled: the new
  // record has a value of its own but stays wide and runs the same procedure.
  CWindowProcedure* wrapped = CWindowProcedure::Make(GCL_WNDPROC, wide_, false);
  EXPECT_NE(wrapped->GetValue(), wide_);
  EXPECT_TRUE(wrapped->IsUnicode());
  EXPECT_TRUE(wrapped->IsValid());
  EXPECT_EQ(wrapped->Execute(nullptr, WM_USER, 0, 0), WM_USER + 2000);
  // The index given to Make decides whether the record counts as a dialog procedure.
  EXPECT_TRUE(CWindowProcedure::Make(DWL_DLGPROC, NarrowProcedure, false)->IsDialog());
  EXPECT_FALSE(CWindowProcedure::Make(GCL_WNDPROC, NarrowProcedure, false)->IsDialog());
}

}  // namespace
}  // namespace win32test
