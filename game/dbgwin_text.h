// The text of an engine monitor window: the last 30,000 bytes of the
// traffic between the game and one engine, oldest whole lines dropped as new
// text arrives, with tabs and line ends converted for the edit control; it
// can be paused, copied to a log file as it arrives, and it knows the engine
// that commands typed in the window go to. Any thread may write to it; the
// window reads it on its own thread when told to refresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

inline constexpr std::size_t kDbgTextSize = 30000;    // the buffer, terminator included
inline constexpr std::size_t kDbgFormatSize = 4096;   // one formatted text, terminator included
inline constexpr std::size_t kDbgLogPathSize = 260;

struct WB_ENGINE;

// Tells the window that text was added, with the old text dropped for it,
// so that the selection and the first visible line stay on the same text.
using DbgRefreshCallback = void (*)(void* window, std::size_t removedBytes, std::size_t removedLines);

struct tag_DBGWINDATA {
  std::recursive_mutex lock;  // guards every field below
  char logPath[kDbgLogPathSize];
  std::FILE* logFile;  // null when not logging
  std::int32_t paused;  // 1: new text is lost
  std::size_t textLength;
  std::int32_t windowId;  // managed window id, 0 for an unmanaged window
  char text[kDbgTextSize];  // NUL-terminated
  WB_ENGINE* engine;  // where typed commands go, null when none
  DbgRefreshCallback refresh;
  void* window;
};

// A monitor's text, empty; null when memory runs out.
tag_DBGWINDATA* dbgwinDataCreate(std::int32_t windowId);
// Frees it, closing an open log file (without its closing header).
void dbgwinDataDestroy(tag_DBGWINDATA* data);
void dbgwinSetRefresh(tag_DBGWINDATA* data, DbgRefreshCallback refresh, void* window);

// Appends printf-formatted text (cut to 4,095 bytes): TAB becomes three
// blanks, LF becomes CR LF, other control bytes are dropped; whole old lines
// (or, in text without line breaks, the oldest bytes) make room. Nothing
// while paused; the converted text also goes to the log file.
void dbgwinODS(tag_DBGWINDATA* data, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Empties the text.
void dbgwinClear(tag_DBGWINDATA* data);
void dbgwinSetPaused(tag_DBGWINDATA* data, bool paused);

// Opens the log file at `path` (created when missing, appended to) and
// writes the opening header; false when it cannot be opened or written
// (logging is then off) or the path is missing or too long.
bool dbgwinSetLogFile(tag_DBGWINDATA* data, const char* path);
// Writes the closing header and closes the log; nothing when none is open.
void dbgwinCloseLog(tag_DBGWINDATA* data);

// The engine typed commands go to (null: none).
void dbgwinSetBrain(tag_DBGWINDATA* data, WB_ENGINE* engine);
// Sends a typed command to that engine; the send's result, -3 without one.
int dbgwinSendCommand(tag_DBGWINDATA* data, const char* text);

// A copy of the text.
std::string dbgwinGetText(tag_DBGWINDATA* data);
