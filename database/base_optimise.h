// Optimising a base: deleted games are removed for good. The header, move
// and position files are rewritten without them into temporary files beside
// the base (".hed", ".mov", ".pos"), which are forced to the disk; a small
// journal (".djn") then records the new game count and the statistics of
// the deleted games before the temporaries are renamed over the originals,
// the count written and the deleted games taken out of the key-tree
// statistics. A base opened after an interruption is completed from its
// journal, or, without one, its temporaries are removed (the originals were
// never touched).
#pragma once

// Compacts the open base; progress(0, 0, user) before each game, 0 from it
// cancels. 0 done; 1 cancelled, nothing to compact, the base read-only
// (dbBaseDamage), or a file could not be written, replaced or reopened.
int OptimizeDataBaseDB(int (*progress)(int, int, long), long user);

// The two halves of OptimizeDataBaseDB. The first writes the temporaries and
// the journal (0), or removes what it wrote (1: cancelled or failed); the
// second carries the journal out on the open base and reopens its header
// file (0, or 1 when that failed).
int prepareOptimise(int (*progress)(int, int, long), long user);
int completeOptimise();

// Completes or undoes an interrupted optimisation of the base at path (its
// ".dbg"); called as a base is opened, before its header file is. False
// when a journal could not be carried out (it is then kept).
bool recoverInterruptedOptimise(const char* path);
