// The personality table: slots, defaults, the "qv_parm" name table and the
// ranges values from the host are held to.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "personality.h"

namespace {

TEST(PersonalityTest, DefaultsFillEverySlot) {
  // Some slots are spoiled first, so a value that PersonDefault left standing would show up below.
  // Slot 30, for one, has to go from 5 back to 0.
  Person.slot[kMyP] = 7;
  Person.slot[kTableValid] = 0;
  Person.slot[30] = 5;
  PersonDefault();
  // slot: myp opp myn opn myb opb myr opr myq opq myk -- mycc opcc mymob opmob
  //       myks opks mypp oppp mypw oppw avd sop rnd sel cfd md ana tts mark valid
  const int32_t expected[kPersonSlots] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0, 0, 100, 100, 100, 100,
                                          100, 100, 100, 100, 100, 100, 0, 100, 0, 6, 0, 999, 0, 1048576, 0, 1};
  for (int slot = 0; slot < kPersonSlots; ++slot) EXPECT_EQ(Person.slot[slot], expected[slot]) << "slot " << slot;
}

TEST(PersonalityTest, NameTableInOrderWithItsSlots) {
  struct Entry {
    const char* name;
    int primary;
    // -1 when the name stands for a single slot. "mob" pairs 14 with 15, which "mymob" and "opmob"
    // also reach one at a time.
    int secondary;
  };
  // Row i is checked against PersonNames[i], so inserting or moving a name in the table means the
  // same change here. More rows than kPersonNames do not compile; fewer leave null names at the
  // end.
  const Entry expected[kPersonNames] = {
      {"myp", 0, -1},   {"opp", 1, -1},    {"myn", 2, -1},   {"opn", 3, -1},   {"myb", 4, -1},  {"opb", 5, -1},
      {"myr", 6, -1},   {"opr", 7, -1},    {"myq", 8, -1},   {"opq", 9, -1},   {"myk", 10, -1}, {"cc", 12, 13},
      {"mob", 14, 15},  {"ks", 16, 17},    {"pp", 18, 19},   {"pw", 20, 21},   {"mycc", 12, -1}, {"mymob", 14, -1},
      {"myks", 16, -1}, {"mypp", 18, -1},  {"mypw", 20, -1}, {"opcc", 13, -1}, {"opmob", 15, -1}, {"opks", 17, -1},
      {"oppp", 19, -1}, {"oppw", 21, -1},  {"avd", 22, -1},  {"sop", 23, -1},  {"rnd", 24, -1}, {"sel", 25, -1},
      {"cfd", 26, -1},  {"md", 27, -1},    {"ana", 28, -1},  {"tts", 29, -1},
  };
  for (int i = 0; i < kPersonNames; ++i) {
    EXPECT_STREQ(PersonNames[i].name, expected[i].name) << i;
    EXPECT_EQ(PersonNames[i].primary, expected[i].primary) << expected[i].name;
    EXPECT_EQ(PersonNames[i].secondary, expected[i].secondary) << expected[i].name;
    // Compares addresses: the lookup must return the table's own entry, not a copy or an earlier
    // entry with the same name.
    ASSERT_EQ(PersonFind(expected[i].name), &PersonNames[i]) << expected[i].name;
  }
}

TEST(PersonalityTest, NamesAreComparedExactly) {
  // Near misses: other case, a bare prefix ("my"), a trailing space and the empty string. A lookup
  // that folded case, trimmed or matched prefixes would fail here.
  for (const char* name : {"MYP", "Myp", "Tts", "MOB", "my", "mypp ", "", "x"})
    EXPECT_EQ(PersonFind(name), nullptr) << name;
}

TEST(PersonalityTest, ClampHoldsValuesToTheirRanges) {
  struct Case {
    int slot;
    int32_t value;
    int32_t held;
  };
  // Values outside a range move to its nearer end: kMd turns 0 into 1 and 5000 into 999. Values
  // inside stay, as 37 does for kCfd, whose range reaches below zero. The kMyK, kAna and
  // kReportMark rows expect their value back unchanged, even INT32_MIN for kMyK.
  const Case cases[] = {
      {kMyP, -5, 0},          {kMyP, 250, 250},          {kOpQ, INT32_MAX, 1000},   {kMyPw, 1001, 1000},
      {kOpCc, INT32_MIN, 0},  {kAvd, -1, 0},             {kAvd, 5000, 1000},        {kSop, -50, 0},
      {kSop, 101, 100},       {kSop, 60, 60},            {kRnd, -1, 0},             {kRnd, 1001, 1000},
      {kSel, -3, 0},          {kSel, 99, 46},            {kCfd, -2000, -1000},      {kCfd, 37, 37},
      {kMd, 0, 1},            {kMd, 5000, 999},          {kTts, 100, 4096},         {kTts, INT32_MAX, 1073741824},
      {kTts, 1048576, 1048576}, {kMyK, INT32_MIN, INT32_MIN}, {kAna, 7, 7},         {kReportMark, -9, -9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PersonClamp(c.slot, c.value), c.held) << "slot " << c.slot << " value " << c.value;
}

}  // namespace
