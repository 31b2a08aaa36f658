// The engine's personality: 32 integer parameters that give the engine its
// playing character, with their defaults and the name table through which
// "qv_parm" reaches them.
#pragma once

#include <cstdint>

enum PersonSlot : int {
  kMyP = 0, kOpP, kMyN, kOpN, kMyB, kOpB, kMyR, kOpR, kMyQ, kOpQ,
  kMyK = 10, kSlot11 = 11,
  kMyCc = 12, kOpCc, kMyMob, kOpMob, kMyKs, kOpKs, kMyPp, kOpPp, kMyPw, kOpPw,
  kAvd = 22, kSop, kRnd, kSel, kCfd, kMd, kAna, kTts,
  kReportMark = 30, kTableValid = 31,
  kPersonSlots = 32,
};

struct person {
  int32_t slot[kPersonSlots];
};

extern person Person;

// Sets every slot of Person to its default (the table-valid slot to 1).
void PersonDefault();
// The defaults as a record.
person PersonDefaults();

// One entry of the name table: a name, its slot and, for the pairs that set
// both the engine's and the opponent's slot, the second slot (else -1).
struct PersonName {
  const char* name;
  int primary;
  int secondary;
};
constexpr int kPersonNames = 34;
extern const PersonName PersonNames[kPersonNames];
// Looks a name up exactly, case included; null when unknown.
const PersonName* PersonFind(const char* name);

// The range a slot accepts. Values from the host are held to these ranges
// so that no weight or search word can make the evaluation's arithmetic
// overflow or divide by zero: percent weights 0..1000, avd 0..1000,
// sop 0..100, rnd 0..1000, sel 0..46, cfd -1000..1000, md 1..999,
// tts 4096..1073741824; the other slots take any value.
struct PersonRange {
  int32_t low;
  int32_t high;
};
PersonRange PersonLimits(int slot);
// The value held to the slot's range.
int32_t PersonClamp(int slot, int32_t value);
