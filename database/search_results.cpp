/*
 * Collects the numbers of the games a query matches into a result mask. SearchForGames readies the
 * array, copies the query into one static block and starts the thread; its SearchGameHdrs run
 * hands tested games to SearchCallBack, which appends matches, grows the array and reports
 * progress. The mask's thread field is the running flag: the starter sets it, the thread's end
 * clears it, and AbortSearch raises gAbortSearch and waits. A capacity of 0 means there is no
 * array and item i is game i + 1.
 */
#include "search_results.h"

#include <algorithm>
#include <cstring>

#include "database_searches.h"
#include "db_services.h"

volatile int gAbortSearch = 0;

namespace {
// The one parameter block of the search thread: one search at a time.
struct SearchBlock {
  unsigned int word = 0;
  DBQuery query{};
  SearchCallback callback = nullptr;
  tag_sSearchResult* mask = nullptr;
};
SearchBlock& searchBlock() {
  static SearchBlock block;
  return block;
}

// The last tick at which progress was reported.
std::uint32_t& lastProgressTick() {
  static std::uint32_t tick = 0;
  return tick;
}

std::int32_t* allocateGames(long count) {
  return static_cast<std::int32_t*>(dbServices().allocate(static_cast<std::size_t>(count) * sizeof(std::int32_t)));
}

void freeArray(tag_sSearchResult* mask) {
  dbServices().release(mask->array);
  mask->array = nullptr;
  mask->capacity = 0;
}

// Grows the array by a step (no more than the games not yet covered); false
// when the memory cannot be had, the array then unchanged.
bool growArray(tag_sSearchResult* mask) {
  // With 12000 games and 10000 slots the step is 2000, not 5000; at 12000 slots it is 0 and growth
  // is refused.
  const long added = std::min(mask->totalGames - mask->capacity, kSearchResultStep);
  if (added <= 0) return false;
  std::int32_t* grown = allocateGames(mask->capacity + added);
  if (!grown) return false;
  std::copy(mask->array, mask->array + mask->itemCount, grown);
  dbServices().release(mask->array);
  mask->array = grown;
  mask->capacity += added;
  return true;
}

void reportProgress(tag_sSearchResult* mask, long gameNumber) {
  const SearchServices& services = dbSearchServices();
  if (services.yieldThreads) services.yieldThreads();
  // tickCount must be set: unlike the yield and the message, it is called without a null test.
  const std::uint32_t now = services.tickCount();
  std::uintptr_t place;
  // The first and last game are reported whatever the time. In between, the unsigned difference
  // survives the wrap: from tick 4294967000 to tick 1000 it is 1296, so a report is due.
  if (gameNumber == 1 || gameNumber == mask->totalGames)
    place = gameNumber == 1 ? 1 : 2;
  else if (static_cast<std::uint32_t>(now - lastProgressTick()) > 1000)
    place = 0;
  else
    return;
  lastProgressTick() = now;
  if (services.sendMessage)
    services.sendMessage(mask->notifyWindow, kSearchProgressMessage, place, reinterpret_cast<std::intptr_t>(mask));
}

// Makes sure the mask has an array for a new search; false when it cannot.
bool prepareArray(tag_sSearchResult* mask) {
  mask->itemCount = 0;
  mask->partial = false;
  // An array from an earlier search is kept and overwritten from item 0.
  if (mask->capacity > 0) return true;
  const long slots = std::min(mask->totalGames, kSearchResultStep);
  if (slots <= 0) return true;
  mask->array = allocateGames(slots);
  if (!mask->array) return false;
  mask->capacity = slots;
  return true;
}
}  // namespace

long NumSearchItems(const tag_sSearchResult* mask) { return mask->itemCount; }

long ItemToGameNr(const tag_sSearchResult* mask, unsigned long item) {
  if (mask->capacity == 0) return static_cast<long>(item) + 1;
  // A negative count is raised to 0 first; converted to unsigned it would be huge and let any item
  // through.
  if (item >= static_cast<unsigned long>(std::max(mask->itemCount, 0L))) return 1;
  return mask->array[item];
}

int ClearSearchMask(tag_sSearchResult* mask, long totalGames) {
  freeArray(mask);
  mask->coachRequest = nullptr;
  mask->sortColumn = 0;
  mask->totalGames = totalGames;
  mask->itemCount = totalGames;
  mask->partial = false;
  return 1;
}

int SetFullSearchResult(tag_sSearchResult* mask, long count) {
  // At least one slot is asked for, so a null result means failure even when count is 0.
  std::int32_t* games = allocateGames(std::max(count, 1L));
  if (!games) return 0;
  for (long n = 0; n < count; ++n) games[n] = static_cast<std::int32_t>(n + 1);
  dbServices().release(mask->array);
  mask->array = games;
  mask->capacity = mask->lastGame = mask->totalGames = mask->itemCount = count;
  return 1;
}

int SearchCallBack(unsigned int match, long gameNumber, long, long context) {
  auto* mask = reinterpret_cast<tag_sSearchResult*>(context);
  mask->lastGame = gameNumber;
  if (match && mask->itemCount < mask->capacity) mask->array[mask->itemCount++] = static_cast<std::int32_t>(gameNumber);
  if (mask->notifyWindow) reportProgress(mask, gameNumber);
  // The array grows as soon as it is full, so the next match has a slot: the 5000th match of 12000
  // games makes it 10000 at once. Being full at the last game is not partial.
  if (mask->itemCount >= mask->capacity) {
    if (gameNumber >= mask->totalGames) return 0;
    if (!growArray(mask) || mask->itemCount >= mask->capacity) {
      mask->partial = true;
      return 0;
    }
  }
  return gameNumber == mask->totalGames || gAbortSearch ? 0 : 1;
}

void* SearchGameHeadersThread(void* parameter) {
  auto* block = static_cast<SearchBlock*>(parameter);
  // The mask travels as a long, which must therefore be as wide as a pointer.
  SearchGameHdrs(&block->query, block->callback, reinterpret_cast<long>(block->mask));
  block->mask->thread = 0;
  return nullptr;
}

int SearchForGames(tag_sSearchResult* mask, unsigned int word, const DBQuery* query) {
  if (!prepareArray(mask)) return 0;
  // No search may be running at this point, since the shared block is overwritten before the
  // thread starts. The query is copied, so the caller's may go once this returns.
  SearchBlock& block = searchBlock();
  block.word = word;
  block.query = *query;
  block.callback = query->kind == querykind::kDatabaseMoves ? SearchMovesCallBack : SearchCallBack;
  block.mask = mask;
  // Cleared before the start; clearing it later could wipe out an abort meant for this search.
  gAbortSearch = 0;
  if (mask->totalGames == 0) {
    mask->thread = 0;
    return 0;
  }
  mask->thread = dbSearchServices().startThread(SearchGameHeadersThread, &block);
  return mask->thread != 0;
}

int Searching(const tag_sSearchResult* mask) { return mask->thread != 0; }

int AbortSearch(DbWindow window, tag_sSearchResult* mask, int keepMessages) {
  const SearchServices& services = dbSearchServices();
  if (const std::uintptr_t thread = mask->thread) {
    gAbortSearch = 1;
    if (services.waitCursor) services.waitCursor(true);
    services.waitThread(thread);
    if (services.waitCursor) services.waitCursor(false);
  }
  // Queued progress messages carry the mask's address, so they are handled here while the mask
  // still exists.
  if (!keepMessages && services.dispatchQueued) services.dispatchQueued(window, kSearchProgressMessage);
  return 1;
}

int SearchGamesNow(tag_sSearchResult* mask, const DBQuery* query) {
  if (!prepareArray(mask)) return 0;
  gAbortSearch = 0;
  const DbWindow window = mask->notifyWindow;
  // Without a window SearchCallBack skips reportProgress, and with it the yield.
  mask->notifyWindow = 0;
  SearchGameHdrs(const_cast<DBQuery*>(query), SearchCallBack, reinterpret_cast<long>(mask));
  mask->notifyWindow = window;
  // The callback returns 0 at the last game too, so completion is read from the mask and not from
  // SearchGameHdrs.
  return mask->lastGame >= mask->totalGames && !mask->partial;
}
