// The result mask of the open base: the game numbers a search found (or a
// sort ordered), filled by a search that runs on a cooperative thread, with
// progress reported to a window and a global flag that stops it.
#pragma once

#include <cstdint>

#include "queries.h"
#include "search_services.h"

// Messages: search progress to the notify window (wParam 1 first game, 2
// last game, 0 in between; lParam the mask) and the coach's moves are ready
// (wParam the request's identifier, lParam the records in use).
inline constexpr std::uint32_t kSearchProgressMessage = 0x80C8;
inline constexpr std::uint32_t kDatabaseMovesReadyMessage = 0x830D;
// First capacity and growth step of the game-number array.
inline constexpr long kSearchResultStep = 5000;

struct CoachRequest;

struct tag_sSearchResult {
  DbWindow notifyWindow = 0;   // progress, or the coach's done message
  long lastGame = 0;           // last game handed to the callback
  long itemCount = 0;          // items (all games while there is no array)
  long capacity = 0;           // slots of the array; 0: item i is game i + 1
  long totalGames = 0;
  long sortColumn = 0;         // column of the current sort, negative descending
  std::int32_t* array = nullptr;  // game numbers in item order
  std::uintptr_t thread = 0;   // the running search, 0 when none
  CoachRequest* coachRequest = nullptr;
  bool partial = false;        // the search stopped because the array could not grow
};

// Set to stop the running search; cleared when a search starts.
extern volatile int gAbortSearch;

long NumSearchItems(const tag_sSearchResult* mask);
// Without an array item + 1; with one the game number at item, or 1 beyond the items.
long ItemToGameNr(const tag_sSearchResult* mask, unsigned long item);
// Frees the array: every game in base order again. 1.
int ClearSearchMask(tag_sSearchResult* mask, long totalGames);
// An array of 1..count; 0 when it cannot be had (the mask unchanged), else 1.
int SetFullSearchResult(tag_sSearchResult* mask, long count);
// Starts the query on the search thread; nonzero when the thread started.
int SearchForGames(tag_sSearchResult* mask, unsigned int word, const DBQuery* query);
int Searching(const tag_sSearchResult* mask);
// Stops a running search and waits for it; unless keepMessages, the queued
// progress messages of the window are then dispatched. 1.
int AbortSearch(DbWindow window, tag_sSearchResult* mask, int keepMessages);
void* SearchGameHeadersThread(void* block);
// The callback of kinds 1, 2 and 4 (context = the mask).
int SearchCallBack(unsigned int match, long gameNumber, long examined, long context);

// Runs the query at once on the calling thread, collecting the matches into
// the mask (no window, no yield); 1 when it ran to its end.
int SearchGamesNow(tag_sSearchResult* mask, const DBQuery* query);
