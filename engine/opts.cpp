// Option words: the personality turned into weights (1024 = 100 %) and the
// search and evaluation words.
#include "eval.h"

namespace {

constexpr int32_t kFullWeight = 1024;

// A percentage as a weight: 100 % becomes 1024.
int32_t PercentToWeight(int32_t percent) { return (percent * 1024 + 50) / 100; }

// Amplitude of the evaluation noise: 0 at sop 100, 5300 at sop 0.
int32_t NoiseAmplitude(int32_t sop) {
  const int32_t weakness = 100 - sop;
  return weakness * weakness * weakness / 200 + 3 * weakness;
}

int32_t Slot(const person* personality, int slot) { return PersonClamp(slot, personality->slot[slot]); }

// The personality slots of one side's block: the engine's slots are the
// even ones of each pair, the opponent's the odd ones.
void FillBlock(int32_t* block, const person* personality, int side) {
  block[kOptPawn] = PercentToWeight(Slot(personality, kMyP + side));
  block[kOptKnight] = PercentToWeight(Slot(personality, kMyN + side));
  block[kOptBishop] = PercentToWeight(Slot(personality, kMyB + side));
  block[kOptRook] = PercentToWeight(Slot(personality, kMyR + side));
  block[kOptQueen] = PercentToWeight(Slot(personality, kMyQ + side));
  block[kOptSpace] = PercentToWeight(Slot(personality, kMyCc + side));
  block[kOptMobility] = PercentToWeight(Slot(personality, kMyMob + side));
  block[kOptKingSafety] = PercentToWeight(Slot(personality, kMyKs + side));
  block[kOptPassed] = PercentToWeight(Slot(personality, kMyPp + side));
  block[kOptStructure] = PercentToWeight(Slot(personality, kMyPw + side));
}

}  // namespace

void OptsInit() {
  for (auto& block : Opts.block)
    for (int32_t& word : block) word = kFullWeight;
  Opts.trade_penalty = 0;
  Opts.noise = 0;
  Opts.random_bonus = 0;
  Opts.selectivity = 6;
  Opts.draw_offset = 0;
  Opts.max_depth = 999;
  Opts.analysis = 0;
  Opts.report_mark = 0;
}

void OptsXlat(const person* personality) {
  OptsInit();
  if (personality->slot[kTableValid] == 0) OutError("OptsXlat: BUG");
  FillBlock(Opts.block[0], personality, 0);
  FillBlock(Opts.block[1], personality, 1);
  Opts.trade_penalty = Slot(personality, kAvd);
  Opts.noise = NoiseAmplitude(Slot(personality, kSop));
  Opts.random_bonus = Slot(personality, kRnd);
  Opts.selectivity = Slot(personality, kSel);
  Opts.draw_offset = Slot(personality, kCfd);
  Opts.max_depth = Slot(personality, kMd);
  Opts.analysis = Slot(personality, kAna);
  Opts.report_mark = Slot(personality, kReportMark);
}
