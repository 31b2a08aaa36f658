/*
 * Checks the exact text of hex dumps, the way a command line splits, joins and looks up its
 * arguments, and the switch for assert alerts. Text turns each CString into a std::string, so that
 * a failed comparison prints both sides. The dump and assert tests call static functions, while
 * the command line tests fill the one line object of their fixture and query it. That object keeps
 * its arguments between calls, so a test clears it before filling it again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCommandLine.h"
#include "CDebugLog.h"
#include "PAssert.h"

namespace {

std::string Text(const CString& text) { return text.GetUTF8(); }

TEST(HexDumpTest, ThreeBytesMakeOnePaddedLine) {
  const std::string dump = Text(CDebugLog::GetHexDump(3, "ABC", 0, false));
  // Each column is two digits and a space; a space more before every fourth.
  EXPECT_EQ(dump, "00000000  41 42 43 " + std::string(13 * 3 + 3, ' ') + " ABC" + std::string(13, ' ') + "\n");
  // 10 for the offset and its spaces, 9 for the three bytes, 42 of padding, 17 for the character
  // column and 1 for the newline.
  EXPECT_EQ(dump.size(), 79u);
}

TEST(HexDumpTest, LinesMarkersAndBareForm) {
  // Seventeen bytes are one more than a line holds, so the second line starts at offset 0x10.
  unsigned char bytes[17];
  for (int i = 0; i < 17; ++i) bytes[i] = static_cast<unsigned char>(i == 0 ? 0x7F : 0x41 + i);
  const std::string two = Text(CDebugLog::GetHexDump(17, bytes, '>', false));
  EXPECT_EQ(two.substr(0, 11), "> 00000000 ");
  EXPECT_EQ(two.substr(two.find('\n') + 1, 11), "> 00000010 ");
  EXPECT_EQ(two.substr(two.find('\n') - 16, 16), ".BCDEFGHIJKLMNOP");  // 0x7F shows as "."
  EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 2);
  const std::string sixteen = Text(CDebugLog::GetHexDump(16, bytes, 0, false));
  EXPECT_EQ(std::count(sixteen.begin(), sixteen.end(), '\n'), 1);
  // In the bare form the offset, the characters and even the '>' passed in are left out, but the
  // hex column is still padded to full width.
  const std::string bare = Text(CDebugLog::GetHexDump(2, "\x01\xFF", '>', true));
  EXPECT_EQ(bare, " 01 FF " + std::string(14 * 3 + 3, ' ') + "\n");
  EXPECT_EQ(Text(CDebugLog::GetHexDump(0, bytes, 0, false)), "");
}

class CommandLineTest : public ::testing::Test {
 protected:
  void Set(std::initializer_list<const char*> arguments) {
    line.ClearArguments();
    for (const char* argument : arguments) line.AddArgument(CString(argument));
  }
  CCommandLine line;
};

TEST_F(CommandLineTest, ArgumentRanges) {
  Set({"app", "a", "b"});
  EXPECT_EQ(line.GetCount(), 3u);
  EXPECT_EQ(Text(line.GetArguments(1, -1)), "a b");
  // The second number is a count: five arguments from index 2 are "b" and four empty ones past the
  // end, joined by single spaces, hence four trailing spaces. A count of -1 runs to the end.
  EXPECT_EQ(Text(line.GetArguments(2, 5)), "b    ");
  EXPECT_EQ(Text(line.GetArguments(3, -1)), "");
  EXPECT_EQ(Text(line.GetArguments(0, 0)), "");
  EXPECT_EQ(Text(line.GetArgument(7)), "");
}

TEST_F(CommandLineTest, MultipleArgumentsSplitAtSpacesWithoutQuoting) {
  Set({"app"});
  // The double space and the trailing one yield no empty arguments, and a quoted part is cut at
  // its space with the quotes kept.
  line.AddMultipleArguments(CString("-a  -b \"c d\" "));
  std::vector<std::string> arguments;
  for (unsigned long n = 0; n < line.GetCount(); ++n) arguments.push_back(Text(line.GetArgument(n)));
  EXPECT_EQ(arguments, (std::vector<std::string>{"app", "-a", "-b", "\"c", "d\""}));
}

TEST_F(CommandLineTest, FlagValues) {
  struct Case {
    std::initializer_list<const char*> arguments;
    const char* text;
    SInt32 number;
  };
  // The integer is read as hexadecimal, so "ff" gives 255. A flag in last place has no value, case
  // counts, and the first of two equal flags wins.
  const Case cases[] = {
      {{"app", "-x"}, "", 0},          {{"app", "-x", "5"}, "5", 5},   {{"app", "-x", "ff"}, "ff", 255},
      {{"app", "-X", "5"}, "", 0},     {{"app"}, "", 0},               {{"app", "-x", "7", "-x", "8"}, "7", 7},
  };
  for (const Case& c : cases) {
    Set(c.arguments);
    EXPECT_EQ(Text(line.GetFlagValueAsString(CString("-x"))), c.text);
    EXPECT_EQ(line.GetFlagValueAsInteger(CString("-x")), c.number);
  }
  Set({"app", "-Disable3D"});
  EXPECT_TRUE(line.HasArgument(CString("-Disable3D")));
  EXPECT_FALSE(line.HasArgument(CString("-disable3d")));
}

TEST_F(CommandLineTest, ApplicationName) {
  line.ClearArguments();
  line.AddApplicationNameArgument(CString("Quorvin"));
  line.AddArgument(CString("-a"));
  // The second name replaces argument 0 instead of being added, so the count stays at 2.
  line.AddApplicationNameArgument(CString("Other"));
  EXPECT_EQ(line.GetCount(), 2u);
  EXPECT_EQ(Text(line.GetArgument(0)), "Other");
  line.AddApplicationNameArgument(CString(""));
  EXPECT_EQ(Text(line.GetArgument(0)), "platform_tests");
  EXPECT_EQ(&CCommandLine::GetDefaultCommandLine(), &CCommandLine::GetDefaultCommandLine());
}

TEST(AssertAlertsTest, OffUntilSwitchedOn) {
  EXPECT_FALSE(PAssert::ShowAssertAlerts());
  PAssert::SetShowAssertAlerts(true);
  EXPECT_TRUE(PAssert::ShowAssertAlerts());
  // The switch is static and outlives the test, so it is put back for whatever runs next in this
  // process.
  PAssert::SetShowAssertAlerts(false);
}

}  // namespace
