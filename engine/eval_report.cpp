// The diagnostic report of the last full evaluation: the option weights by
// colour, the fifty-move count and the noise, then every term.
#include <cstdarg>
#include <cstdio>

#include "eval.h"

namespace {

constexpr const char* kTermNames[kEdatTerms] = {
    "wood", "pcsq", "wpaw", "zpaw", "wsq", "zsq", "wpp", "zpp", "race", "PAW", "PP", "wmob", "zmob", "wkd", "zkd",
    "MOB", "wcc", "zcc", "CC", "wks", "zks", "KS", "bis", "open", "tmp", "sum", "cfd", "end", "fin",
};

char Text[1024];

void Append(int* used, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(int* used, const char* format, ...) {
  if (*used >= static_cast<int>(sizeof Text)) return;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(Text + *used, sizeof Text - *used, format, args);
  va_end(args);
  if (n > 0) *used += n;
}

// One colour's weights (pawn to pawn structure) in 1/64 steps of 100 %.
void AppendBlock(int* used, const int32_t* block) {
  for (int i = kOptPawn; i <= kOptStructure; ++i) {
    const int32_t word = block[i] >> 4;
    if (i == kOptPawn) Append(used, "[%02X", word);
    else if (i == kOptStructure) Append(used, " %02X]", word);
    else Append(used, " %02X", word);
  }
}

}  // namespace

const char* EvalReport(int mode) {
  int used = 0;
  Text[0] = '\0';
  if (mode != 0) {
    AppendBlock(&used, OptsTree.block[0]);
    AppendBlock(&used, OptsTree.block[1]);
    Append(&used, "    nonpx %3d", Spine.pos[0].nonpx);
    Append(&used, " sop %d", OptsTree.noise);
    Append(&used, "\n");
  }
  for (int i = 0; i < kEdatTerms - 1; ++i) Append(&used, " %s%+4d", kTermNames[i], Edat[i]);
  const char* mark = OptsTree.report_mark ? "*" : ".";
  Append(&used, " %s%s%+5d%s", mark, kTermNames[kEdatTerms - 1], Edat[kEdatTerms - 1], "\n");
  return Text;
}
