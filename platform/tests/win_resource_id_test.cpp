// Resource IDs: Win32 resource arguments in, names compared ignoring case,
// the order of ordered maps, and the argument form out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CWinResourceID.h"

namespace {

CWinResourceID Number(unsigned long number) {
  CWinResourceID id;
  id.SetID(number);
  return id;
}

CWinResourceID Name(const char* name) { return CWinResourceID(name); }

std::string NameOf(const CWinResourceID& id) { return id.GetNameID().GetUTF8(); }

TEST(WinResourceIDTest, SmallPointerValuesAreNumbersAndOthersAreText) {
  CWinResourceID id;
  EXPECT_TRUE(id.IsNumericID());
  EXPECT_EQ(id.GetNumericID(), 0UL);

  id.SetID(reinterpret_cast<const void*>(uintptr_t{65535}), false);
  EXPECT_TRUE(id.IsNumericID());
  EXPECT_EQ(id.GetNumericID(), 65535UL);

  // Spelled out as 16-bit units with a closing 0, because a wide string literal has 32-bit
  // characters on Linux.
  const unsigned short wide[] = {'D', 'l', 'g', 0};
  id.SetID(wide, true);
  EXPECT_TRUE(id.IsNameID());
  EXPECT_EQ(NameOf(id), "Dlg");
  EXPECT_EQ(id.GetNumericID(), 0UL);

  // The ID still holds "Dlg" here, so this also shows that a number replaces an earlier name. The
  // text flag does not matter for so small a value.
  id.SetID(reinterpret_cast<const void*>(uintptr_t{7}), true);
  EXPECT_TRUE(id.IsNumericID());
  EXPECT_TRUE(id.GetNameID().IsEmpty());

  EXPECT_EQ(NameOf(CWinResourceID("Menu")), "Menu");
  EXPECT_TRUE(CWinResourceID("").IsNumericID());
  // A name goes in first so that the empty text has something to clear; the result is the number
  // 0, not an empty name.
  id.SetID(CString("x"));
  id.SetID(CString(""));
  EXPECT_TRUE(id.IsNumericID());
  EXPECT_EQ(id.GetNumericID(), 0UL);
}

TEST(WinResourceIDTest, NamesAreEqualIgnoringCaseAndNeverEqualANumber) {
  EXPECT_EQ(Name("MyData"), Name("MYDATA"));
  EXPECT_NE(Name("MyData"), Name("MyDat"));
  EXPECT_EQ(Number(5), Number(5));
  EXPECT_NE(Number(5), Number(6));
  // Digits in a name are not parsed: "5" stays text.
  EXPECT_NE(Name("5"), Number(5));
  EXPECT_NE(Number(0), Name("0"));
}

TEST(WinResourceIDTest, NumbersOrderBeforeNamesAndNamesOrderCaseSensitively) {
  EXPECT_TRUE(Number(3) < Number(7));
  EXPECT_FALSE(Number(7) < Number(3));
  EXPECT_TRUE(Number(7) < Name("A"));
  EXPECT_FALSE(Name("A") < Number(7));
  // Exactly one of the two directions must hold; which one is left open. Equality takes these
  // names as the same, yet an ordered map keeps them as two keys.
  EXPECT_NE(Name("abc") < Name("ABC"), Name("ABC") < Name("abc"));
  EXPECT_FALSE(Name("abc") < Name("abc"));
  EXPECT_FALSE(Number(4) < Number(4));
}

TEST(WinResourceIDTest, ArgumentFormGivesTheLow16BitsOrTheText) {
  // 70000 - 65536 = 4464: the bits above the low 16 are dropped.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Number(70000).GetIdOrName(false)), 4464U);
  const CWinResourceID name = Name("Dlg");
  EXPECT_STREQ(static_cast<const char*>(name.GetIdOrName(false)), "Dlg");
  const auto* wide = static_cast<const unsigned short*>(name.GetIdOrName(true));
  EXPECT_EQ(wide[0], 'D');
  EXPECT_EQ(wide[2], 'g');
  EXPECT_EQ(wide[3], 0);
}

}  // namespace
