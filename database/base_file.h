// One file of the open base, opened by its extension and closed with its
// owner; the reads and checked writes the game operations share.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "db_engine.h"

namespace basefile {
struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// The open base's file with the extension, or null.
File open(const char* extension, const char* mode);
// Reads count items at a byte offset; false when they lie beyond the end.
bool readAt(std::FILE* file, long offset, void* items, std::size_t size, std::size_t count,
            ByteSwapTemplate itemTemplate);
// A fixed-size text record at a record index into text (room for size + 1,
// always terminated); an index beyond the file leaves it empty (false).
bool readText(std::FILE* file, std::uint32_t index, std::size_t size, char* text);
// Flushes the stream and forces its bytes to the disk; false on failure.
bool sync(std::FILE* file);

// The steps of a durable change that tests make fail, each standing for the
// program stopping right there: a write, forcing a file to the disk, a rename.
enum class Step { kWrite, kFlush, kRename };
// Asked before each such step; true fails it. Null (the default) fails none.
using FaultHook = bool (*)(Step step);
void setFaultHook(FaultHook hook);
bool failsAt(Step step);
// rename(2) behind the fault hook, which replaces only a regular file;
// false on failure.
bool rename(const char* from, const char* to);

// A small file written whole (replacing it), or lines appended, and forced
// to the disk; false on failure.
bool writeDurably(const std::string& path, const std::string& text);
bool appendDurably(const std::string& path, const std::string& lines);
// Forces the entries of the file's folder (renames, new and removed files) to the disk.
bool syncFolder(const std::string& path);
// The path of the open base's file with the extension.
std::string pathOf(const char* extension);

// The eleven value files of the open base (texts and players), in one mode.
struct ValueFiles {
  explicit ValueFiles(const char* mode);
  bool allOpen() const { return firstUnopened() == nullptr; }
  // The extension of the first file that did not open; null when all did.
  const char* firstUnopened() const;
  File events, sites, dates, rounds, players, countries, titles, keyCodes, results, annotators, remarks;
};
}  // namespace basefile
