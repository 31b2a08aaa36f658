// The chat's speed goals: the word filter on a 500-character text against
// the built-in list and 1,000 words of the user's own, beside a plain
// substring loop over the same words (goal: under 0.2 ms); and a line added
// to a conversation already holding 5,000 lines, which trims its oldest
// hundred at once (the list's part of a line's 2 ms goal; drawing is not
// timed here).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "online_chat.h"
#include "online_chat_filter.h"

namespace {

std::vector<std::string> UserWords() {
  std::vector<std::string> words;
  for (int i = 0; i < 1000; ++i) words.push_back("mot" + std::to_string(i * 7919 % 100000) + "x");
  return words;
}

std::string LongText() {
  std::string text;
  while (text.size() < 500) text += "Une partie rapide ce soir, qui veut jouer ? ";
  text.resize(500);
  return text;
}

void BM_BannedString(benchmark::State& state) {
  std::string list;
  for (const std::string& word : UserWords()) list += word + "\n";
  LoadWordListFromBytes(list.data(), list.size());
  const std::string text = LongText();
  for (auto _ : state) benchmark::DoNotOptimize(BannedString(text.data(), text.size()));
}

void BM_PlainSubstringLoop(benchmark::State& state) {
  const std::vector<std::string> words = UserWords();
  const std::string text = " " + LongText() + " ";
  for (auto _ : state) {
    bool found = false;
    for (const std::string& word : words) found = found || std::strstr(text.c_str(), word.c_str()) != nullptr;
    benchmark::DoNotOptimize(found);
  }
}

void BM_LineAddedToAFullConversation(benchmark::State& state) {
  qvlChatReset();
  for (int i = 0; i < 5000; ++i) qvlChatDlg_MLAddEntry("ligne " + std::to_string(i), "Ann", kChatSeveral);
  for (auto _ : state) {
    qvlChatDlg_MLAddEntry("une ligne de plus", "Ann", kChatSeveral);
    state.PauseTiming();
    while (qvlChatState().lines.size() < 5000) qvlChatDlg_MLAddEntry("ligne", "Ann", kChatSeveral);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_BannedString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSubstringLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineAddedToAFullConversation)->Unit(benchmark::kMicrosecond);
