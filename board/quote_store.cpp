/*
 * Reads quotations into one text buffer and deals them from a shuffled list of pointers into it.
 * getQuote loads on its first call, counts next_ down to 0 and then shuffles for another round.
 */
#include "quote_store.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "chess_set_files.h"

QuoteStore g_TheQuoteStore;

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || IsLineEnd(c); }

}  // namespace

QuoteStore::QuoteStore() = default;
QuoteStore::~QuoteStore() = default;

std::uint32_t QuoteStore::LoadQuotes() {
  // The pointers lead into text_, so they go before the buffer is replaced.
  quotes_.clear();
  next_ = 0;
  text_.reset(loadRawData("quotes_fr.txt", setfolder::kSets));
  if (!text_) return 0;
  char* c = text_->GetText();
  char* end = c + text_->GetSize();
  long declared = 0;
  if (std::sscanf(c, "%ld", &declared) != 1 || declared <= 0) return 0;
  while (c < end && !IsLineEnd(*c)) ++c;
  while (c < end && quotes_.size() < static_cast<unsigned long>(declared)) {
    while (c < end && IsBlank(*c)) ++c;
    if (c == end || *c == '\0') break;
    quotes_.push_back(c);
    while (c < end && !IsLineEnd(*c)) ++c;
    // Ending the line in place makes the stored pointer a string of its own.
    if (c < end) *c++ = '\0';
  }
  return count();
}

void QuoteStore::Shuffle() {
  // The size test also guards the empty list, whose size minus one wraps round. Fewer than three
  // quotations keep their order.
  for (std::size_t j = quotes_.size() - 1; quotes_.size() >= 3 && j >= 2; --j)
    std::swap(quotes_[j], quotes_[static_cast<std::size_t>(std::rand()) % j]);
}

const char* QuoteStore::getQuote() {
  if (!loaded_) {
    // Set before loading, so a missing file is not tried again on each call.
    loaded_ = true;
    LoadQuotes();
    Shuffle();
    next_ = count();
  }
  if (quotes_.empty()) return nullptr;
  if (next_ == 0) {
    Shuffle();
    next_ = count();
  }
  return quotes_[--next_];
}
