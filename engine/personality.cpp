/*
 * Holds the tunable playing parameters as one global record and serves their defaults, names and
 * allowed ranges. A name is resolved to one or two slot numbers, and a slot number selects the
 * range to which a value is clamped. Neither the lookup nor the clamp writes to the record;
 * storing the result is up to the caller.
 */
#include "personality.h"

#include <cstdint>
#include <cstring>

person Person = PersonDefaults();

// Slots 11, 30 and 31 have no name here, so a lookup cannot reach them.
const PersonName PersonNames[kPersonNames] = {
    {"myp", kMyP, -1},     {"opp", kOpP, -1},     {"myn", kMyN, -1},       {"opn", kOpN, -1},
    {"myb", kMyB, -1},     {"opb", kOpB, -1},     {"myr", kMyR, -1},       {"opr", kOpR, -1},
    {"myq", kMyQ, -1},     {"opq", kOpQ, -1},     {"myk", kMyK, -1},       {"cc", kMyCc, kOpCc},
    {"mob", kMyMob, kOpMob}, {"ks", kMyKs, kOpKs}, {"pp", kMyPp, kOpPp},   {"pw", kMyPw, kOpPw},
    {"mycc", kMyCc, -1},   {"mymob", kMyMob, -1}, {"myks", kMyKs, -1},     {"mypp", kMyPp, -1},
    {"mypw", kMyPw, -1},   {"opcc", kOpCc, -1},   {"opmob", kOpMob, -1},   {"opks", kOpKs, -1},
    {"oppp", kOpPp, -1},   {"oppw", kOpPw, -1},   {"avd", kAvd, -1},       {"sop", kSop, -1},
    {"rnd", kRnd, -1},     {"sel", kSel, -1},     {"cfd", kCfd, -1},       {"md", kMd, -1},
    {"ana", kAna, -1},     {"tts", kTts, -1},
};

// Value initialisation zeroes the record first, so slots not assigned below, such as kMyK, kAvd,
// kRnd and kCfd, default to 0.
person PersonDefaults() {
  person defaults{};
  for (int slot = kMyP; slot <= kOpQ; ++slot) defaults.slot[slot] = 100;
  for (int slot = kMyCc; slot <= kOpPw; ++slot) defaults.slot[slot] = 100;
  defaults.slot[kSop] = 100;
  defaults.slot[kSel] = 6;
  defaults.slot[kMd] = 999;
  defaults.slot[kTts] = 1048576;
  defaults.slot[kTableValid] = 1;
  return defaults;
}

void PersonDefault() { Person = PersonDefaults(); }

const PersonName* PersonFind(const char* name) {
  for (const PersonName& entry : PersonNames)
    if (std::strcmp(entry.name, name) == 0) return &entry;
  return nullptr;
}

PersonRange PersonLimits(int slot) {
  constexpr PersonRange kPercent{0, 1000};
  constexpr PersonRange kAny{INT32_MIN, INT32_MAX};
  if ((slot >= kMyP && slot <= kOpQ) || (slot >= kMyCc && slot <= kOpPw)) return kPercent;
  switch (slot) {
    case kAvd: return {0, 1000};
    case kSop: return {0, 100};
    case kRnd: return {0, 1000};
    case kSel: return {0, 46};
    case kCfd: return {-1000, 1000};
    case kMd: return {1, 999};
    case kTts: return {4096, 1073741824};
    default: return kAny;
  }
}

// Both ends are inclusive: for kSel 60 becomes 46, and for kMd 0 becomes 1.
int32_t PersonClamp(int slot, int32_t value) {
  const PersonRange range = PersonLimits(slot);
  if (value < range.low) return range.low;
  if (value > range.high) return range.high;
  return value;
}
