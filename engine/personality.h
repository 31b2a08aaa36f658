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
