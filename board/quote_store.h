// The quotations the 3D board shows, from "quotes_fr.txt" (the sets folder
// of the user base, else the set archive): a first line with the number of
// quotations, then one quotation a line. They are dealt in a shuffled
// order, each once a round.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class tRawData;

class QuoteStore {
 public:
  QuoteStore();
  ~QuoteStore();
  QuoteStore(const QuoteStore&) = delete;
  QuoteStore& operator=(const QuoteStore&) = delete;

  // Reads the file afresh: at most the declared number of lines, and never
  // more than the file holds. The number of quotations read.
  std::uint32_t LoadQuotes();
  // The next quotation (loading and shuffling on the first call), or null
  // when there are none.
  const char* getQuote();
  std::uint32_t count() const { return static_cast<std::uint32_t>(quotes_.size()); }

 private:
  void Shuffle();

  std::uint32_t next_ = 0;
  bool loaded_ = false;
  std::vector<char*> quotes_;
  std::unique_ptr<tRawData> text_;
};

extern QuoteStore g_TheQuoteStore;
