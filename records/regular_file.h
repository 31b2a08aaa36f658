// Opening files the chess library reads (books, PGN files) so that a path
// naming something else cannot stall or mislead it: the open does not wait
// (a FIFO would wait for a writer), and only a regular file is read.
#pragma once

enum class RegularFileOpen { kOpened, kCannotOpen, kNotARegularFile };

// Opens path for reading; on kOpened, descriptor is the open file's (the
// caller closes it), whose reads block as usual.
RegularFileOpen openRegularFileForReading(const char* path, int& descriptor);
