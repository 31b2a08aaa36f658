// The value files (texts and players) store each distinct record once. While
// a base is open, an index of each value file's records (record bytes to the
// first equal record) answers the search that would otherwise read the
// whole file for every text of every stored game. The index is rebuilt
// whenever the file's size is not the one it knows (another writer, another
// base), and gives the same record numbers as the plain search.
#pragma once

#include <cstdio>

// Stores a record given in file order: the index of the first equal record,
// or of the one appended after the last whole record; -1 on a read or
// write failure. extension names the file of the open base.
long storeValueRecord(std::FILE* file, const char* extension, const void* record, int size);

// With indexing off (for comparison), every store searches the file.
void setValueIndexing(bool enabled);
// Drops every index (the base closes).
void forgetValueIndexes();
