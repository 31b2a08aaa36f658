#include "dbgwin_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>

#include "engine_link_strings.h"
#include "xboard.h"

namespace {

// Before each character is copied, text reaching this size makes room.
constexpr std::size_t kCopyLimit = 29996;
// What goes when the text that must make room holds no line break.
constexpr std::size_t kCutWithoutLineBreak = 1024;
constexpr char kLogHeaderFormat[] = "---------------------------\n--- %s: %s\n---------------------------\n";
constexpr char kLogWriteFailedFormat[] = "--- The log file %s could not be written; logging is off.\n";

using Lock = std::lock_guard<std::recursive_mutex>;

struct Removed {
  std::size_t bytes = 0;
  std::size_t lines = 0;
};

void RemoveFront(tag_DBGWINDATA& data, std::size_t count) {
  std::memmove(data.text, data.text + count, data.textLength - count);
  data.textLength -= count;
  data.text[data.textLength] = '\0';
}

// The first line's length with its LF; 0 when the text holds no LF.
std::size_t FirstLineLength(const tag_DBGWINDATA& data) {
  const void* lineFeed = std::memchr(data.text, '\n', data.textLength);
  return lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - data.text) + 1 : 0;
}

// Drops whole lines from the front while the text and the incoming text
// together exceed the buffer; without a line break, the excess bytes.
void MakeRoom(tag_DBGWINDATA& data, std::size_t incoming, Removed& removed) {
  std::size_t needed = data.textLength + incoming;
  while (needed > kDbgTextSize) {
    const std::size_t line = FirstLineLength(data);
    if (line == 0) {
      const std::size_t cut = std::min(needed - kDbgTextSize, data.textLength);
      RemoveFront(data, cut);
      removed.bytes += cut;
      return;
    }
    RemoveFront(data, line);
    removed.bytes += line;
    ++removed.lines;
    needed -= line;
  }
}

// Keeps the text below the copy limit while characters are copied in: whole
// lines go from the front, or 1,024 bytes when there is no line break. As
// many go as it takes, since a short first line ("\r\n") frees less than a
// converted character (three blanks) takes.
void MakeRoomWhileCopying(tag_DBGWINDATA& data, Removed& removed) {
  while (data.textLength >= kCopyLimit) {
    const std::size_t line = FirstLineLength(data);
    if (line != 0) {
      RemoveFront(data, line);
      removed.bytes += line;
      ++removed.lines;
    } else {
      RemoveFront(data, kCutWithoutLineBreak);
      removed.bytes += kCutWithoutLineBreak;
    }
  }
}

// The form a character of the text takes: TAB three blanks, LF CR LF,
// other control bytes nothing, any other byte itself.
std::string_view Converted(const char& c) {
  if (c == '\t') return "   ";
  if (c == '\n') return "\r\n";
  if (static_cast<unsigned char>(c) < 0x20) return {};
  return std::string_view(&c, 1);
}

// The note that the log file could not be written (logging is then off).
std::string LogFailureNote(const tag_DBGWINDATA& data) {
  char note[kDbgFormatSize];
  std::snprintf(note, sizeof note, kLogWriteFailedFormat, data.logPath);
  return note;
}

void AppendUnlocked(tag_DBGWINDATA& data, const char* text, bool toLog, Removed& removed) {
  const std::size_t length = std::strlen(text);
  MakeRoom(data, length, removed);
  std::string logged;
  for (std::size_t i = 0; i < length; ++i) {
    MakeRoomWhileCopying(data, removed);
    const std::string_view unit = Converted(text[i]);
    if (unit.empty()) continue;
    std::memcpy(data.text + data.textLength, unit.data(), unit.size());
    data.textLength += unit.size();
    logged.append(unit);
  }
  data.text[data.textLength] = '\0';
  if (!toLog || data.logFile == nullptr || logged.empty()) return;
  if (std::fwrite(logged.data(), 1, logged.size(), data.logFile) != logged.size() || std::fflush(data.logFile) != 0) {
    std::fclose(data.logFile);
    data.logFile = nullptr;
    AppendUnlocked(data, LogFailureNote(data).c_str(), false, removed);
  }
}

// Appends under the lock, then tells the window (outside the lock, as a
// posted message would).
void AppendAndRefresh(tag_DBGWINDATA& data, const char* text, bool toLog) {
  Removed removed;
  DbgRefreshCallback refresh = nullptr;
  void* window = nullptr;
  {
    const Lock lock(data.lock);
    if (data.paused != 0) return;
    AppendUnlocked(data, text, toLog, removed);
    refresh = data.refresh;
    window = data.window;
  }
  if (refresh != nullptr) refresh(window, removed.bytes, removed.lines);
}

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  char text[64] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

void WriteLogHeader(tag_DBGWINDATA* data, int stringId) {
  dbgwinODS(data, kLogHeaderFormat, engineLinkString(stringId), LocalTimeText().c_str());
}

}  // namespace

tag_DBGWINDATA* dbgwinDataCreate(std::int32_t windowId) {
  auto* data = new (std::nothrow) tag_DBGWINDATA{};
  if (data != nullptr) data->windowId = windowId > 0 ? windowId : 0;
  return data;
}

void dbgwinDataDestroy(tag_DBGWINDATA* data) {
  if (data == nullptr) return;
  if (data->logFile != nullptr) std::fclose(data->logFile);
  delete data;
}

void dbgwinSetRefresh(tag_DBGWINDATA* data, DbgRefreshCallback refresh, void* window) {
  if (data == nullptr) return;
  const Lock lock(data->lock);
  data->refresh = refresh;
  data->window = window;
}

void dbgwinODS(tag_DBGWINDATA* data, const char* format, ...) {
  if (data == nullptr || format == nullptr) return;
  char text[kDbgFormatSize];
  {
    const Lock lock(data->lock);
    if (data->paused != 0) return;
    va_list arguments;
    va_start(arguments, format);
    const int formatted = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (formatted <= 0) return;
  }
  AppendAndRefresh(*data, text, true);
}

void dbgwinClear(tag_DBGWINDATA* data) {
  if (data == nullptr) return;
  const Lock lock(data->lock);
  data->textLength = 0;
  data->text[0] = '\0';
}

void dbgwinSetPaused(tag_DBGWINDATA* data, bool paused) {
  if (data == nullptr) return;
  const Lock lock(data->lock);
  data->paused = paused ? 1 : 0;
}

bool dbgwinSetLogFile(tag_DBGWINDATA* data, const char* path) {
  if (data == nullptr || path == nullptr || path[0] == '\0' || std::strlen(path) >= kDbgLogPathSize) return false;
  {
    const Lock lock(data->lock);
    if (data->logFile != nullptr) std::fclose(data->logFile);
    std::strcpy(data->logPath, path);
    data->logFile = std::fopen(path, "ab");
    if (data->logFile == nullptr) return false;
  }
  WriteLogHeader(data, kStringMonitorLogOpened);
  const Lock lock(data->lock);
  return data->logFile != nullptr;  // the header may have found the file unwritable
}

void dbgwinCloseLog(tag_DBGWINDATA* data) {
  if (data == nullptr) return;
  const Lock lock(data->lock);
  if (data->logFile == nullptr) return;
  WriteLogHeader(data, kStringMonitorLogClosed);
  if (data->logFile == nullptr) return;  // writing the header failed, which closed it
  const bool closed = std::fclose(data->logFile) == 0;
  data->logFile = nullptr;
  if (!closed) AppendAndRefresh(*data, LogFailureNote(*data).c_str(), false);
}

void dbgwinSetBrain(tag_DBGWINDATA* data, WB_ENGINE* engine) {
  if (data == nullptr) return;
  const Lock lock(data->lock);
  data->engine = engine;
}

int dbgwinSendCommand(tag_DBGWINDATA* data, const char* text) {
  if (data == nullptr) return kCFMessagePortIsInvalid;
  const Lock lock(data->lock);
  if (data->engine == nullptr) return kCFMessagePortIsInvalid;
  return wbSendString(data->engine, text);
}

std::string dbgwinGetText(tag_DBGWINDATA* data) {
  if (data == nullptr) return {};
  const Lock lock(data->lock);
  return std::string(data->text, data->textLength);
}
