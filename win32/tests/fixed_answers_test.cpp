// The calls that answer fixed results, as one table, and the printer that
// the print code finds through them.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "WinFixedAnswers.h"
#include "win32_test_support.h"

namespace win32test {
namespace {

using Win32FixedAnswersTest = Win32Test;

// Most calls here pass null handles, and every test compares what comes back with constants, so no
// real window, device or printer is involved. The first test runs a table of lambdas against one
// shared block of bytes. The later tests use the functions that do write something, and surround
// their buffers with filler bytes so that a write outside the stated size shows up. Printer
// enumeration is a sequence: ask for the size, fail with a short buffer, then fill a record.
TEST_F(Win32FixedAnswersTest, EveryCallAnswersItsFixedResultAndTouchesNothing) {
  // Every out-parameter points into this block, which must stay as it is.
  std::vector<unsigned char> untouched(256, 0xAB);
  void* out = untouched.data();
  const auto rect = static_cast<LPRECT>(out);
  struct Case {
    const char* name;
    // The common long long return type lets calls with BOOL, int and unsigned results share one
    // table.
    std::function<long long()> call;
    long long expected;
  };
  // The EnumWindows row passes a callback that fails the test if it runs, so that row also proves
  // no window is visited. OpenPrinterA is the one row that answers 1, and it too must leave the
  // handle slot unwritten.
  const Case cases[] = {
      {"GetScrollInfo", [&] { return GetScrollInfo(nullptr, 0, static_cast<LPSCROLLINFO>(out)); }, 0},
      {"OpenIcon", [] { return OpenIcon(nullptr); }, 0},
      {"CloseWindow", [] { return CloseWindow(nullptr); }, 0},
      {"EnumWindows", [] { return EnumWindows([](HWND, LPARAM) -> BOOL { ADD_FAILURE(); return TRUE; }, 0); }, 0},
      {"GetWindowPlacement", [&] { return GetWindowPlacement(nullptr, static_cast<WINDOWPLACEMENT*>(out)); }, 0},
      {"SetWindowPlacement", [&] { return SetWindowPlacement(nullptr, static_cast<WINDOWPLACEMENT*>(out)); }, 0},
      {"GetWindowTextLengthA", [] { return GetWindowTextLengthA(nullptr); }, 0},
      {"GetSystemDirectoryA", [&] { return GetSystemDirectoryA(static_cast<LPSTR>(out), 256); }, 0},
      {"SetBrushOrgEx", [&] { return SetBrushOrgEx(nullptr, 1, 2, static_cast<LPPOINT>(out)); }, 0},
      {"ScrollDC", [&] { return ScrollDC(nullptr, 1, 1, nullptr, nullptr, nullptr, rect); }, 0},
      {"ScrollWindow", [] { return ScrollWindow(nullptr, 1, 1, nullptr, nullptr); }, 0},
      {"AbortDoc", [] { return AbortDoc(nullptr); }, 0},
      {"Escape", [&] { return Escape(nullptr, 1, 0, nullptr, out); }, 0},
      {"GetClipBox", [&] { return GetClipBox(nullptr, rect); }, 0},
      {"ClosePrinter", [] { return ClosePrinter(nullptr); }, 0},
      {"DocumentPropertiesA", [] { return DocumentPropertiesA(nullptr, nullptr, nullptr, nullptr, nullptr, 0); }, 0},
      {"OpenPrinterA", [&] { return OpenPrinterA(nullptr, static_cast<LPHANDLE>(out), nullptr); }, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(test.call(), test.expected);
    // The block is not refilled between rows, so after a stray write the first row reported is the
    // one that caused it.
    EXPECT_EQ(untouched, std::vector<unsigned char>(256, 0xAB));
  }
}

TEST_F(Win32FixedAnswersTest, CharNextStepsOverOneByteButNotOverTheEnd) {
  const char text[] = "ab";
  EXPECT_EQ(CharNextA(text), text + 1);
  EXPECT_EQ(CharNextA(text + 2), text + 2);
}

TEST_F(Win32FixedAnswersTest, TheProfilesPrinterIsCutToTheBuffer) {
  char buffer[32];
  // The answer is 1 and not the 21 characters copied, so callers cannot use it as a length.
  EXPECT_EQ(GetProfileStringA("windows", "device", "", buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "PRINTER,DRIVER,OUTPUT");
  for (DWORD size : {0u, 1u, 2u, 10u}) {
    SCOPED_TRACE(size);
    std::string small(12, 'x');
    EXPECT_EQ(GetProfileStringA(nullptr, nullptr, nullptr, small.data(), size), size > 0 ? 1u : 0u);
    // The size includes the terminating null: 10 gives the nine characters "PRINTER,D" and a null,
    // 1 gives just the null, and 0 writes nothing.
    const std::string written = size > 0 ? std::string("PRINTER,DRIVER,OUTPUT").substr(0, size - 1) + '\0' : "";
    EXPECT_EQ(small, written + std::string(12 - written.size(), 'x'));
  }
}

TEST_F(Win32FixedAnswersTest, EnumeratingPrintersFindsOne) {
  DWORD needed = 0;
  // Starting at 99 shows that the call really stores the zero.
  DWORD count = 99;
  EXPECT_TRUE(EnumPrintersA(2, nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(needed, sizeof(PRINTER_INFO_2A));

  // The extra byte leaves room to place the record at offset 1 later.
  std::vector<unsigned char> bytes(needed + 1, 0xAB);
  const std::vector<unsigned char> before = bytes;
  EXPECT_FALSE(EnumPrintersA(2, nullptr, 2, bytes.data(), needed - 1, &needed, &count));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(needed, sizeof(PRINTER_INFO_2A));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(bytes, before);

  // The record need not be aligned in the caller's buffer.
  EXPECT_TRUE(EnumPrintersA(2, nullptr, 2, bytes.data() + 1, needed, &needed, &count));
  // Success resets the needed size to 0, so a caller that wants the size must keep it from an
  // earlier call.
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 1u);
  PRINTER_INFO_2A printer;
  // The record starts one byte into the buffer, so it is copied out instead of being read through
  // a possibly misaligned pointer.
  std::memcpy(&printer, bytes.data() + 1, sizeof printer);
  EXPECT_STREQ(printer.pPrinterName, "PRINTER");
  EXPECT_STREQ(printer.pPortName, "PORT");
  EXPECT_STREQ(printer.pDriverName, "DRIVER");
  EXPECT_EQ(bytes[0], 0xAB);
  EXPECT_EQ(printer.Attributes, 0xABABABABu) << "the other fields stay";
}

}  // namespace
}  // namespace win32test
