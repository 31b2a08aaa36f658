// The searches of a base besides the header search: games classified under
// one key-tree node, games that pass through a position, and the moves that
// the games through a key node played next, tallied for the coach.
#pragma once

#include "queries.h"

// Each reports every tested game to the callback and ends with the closing
// call (0, games, games) unless stopped; 1 when run to the end, 0 when the
// callback stopped it. The game count is the base's (its main file).
int SearchGameHdrsKeys(DBQuery* query, SearchCallback callback, long context);
int SearchGameHdrsPosition(DBQuery* query, SearchCallback callback, long context);
// Kind 16: context is the result mask whose coach request receives the
// tally. The search owns the request: whichever way it ends, it frees the
// game buffer, closes the files opened for the request and frees the request.
int SearchGameHdrsMoves(DBQuery* query, SearchCallback callback, long context);
// The tally of kind 16 (context the result mask); posts the done message
// when the tally is complete and not aborted.
int SearchMovesCallBack(unsigned int match, long gameNumber, long total, long context);
