#include "output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

PipeHook PipeRead = nullptr;
PipeHook PipeWrite = nullptr;
PipeHook gPipeSleep = nullptr;
PipeHook gPipeDead = nullptr;
void* hStdIn = nullptr;
void* hStdOut = nullptr;
int Xboard = 0;

namespace {

// The host channel's formatting buffer: one reply line, line feed included.
constexpr int kHostLine = 256;

void ReportFatal(const char* text) {
  OutMess("\nERROR: %s\n", text);
  OutFile("\nERROR: %s\n", text);
  if (gPipeDead) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
    gPipeDead(hStdOut, bytes, static_cast<int>(std::strlen(text)));
  }
  std::quick_exit(1);  // runs the process's end steps (the engine removes its port)
}

void WriteText(const char* text) {
  if (PipeWrite) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
    PipeWrite(hStdOut, bytes, static_cast<int>(std::strlen(text)));
  }
}

// Standard input, read without blocking.
int StdioRead(void*, uint8_t* bytes, int count) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0 || !(input.revents & (POLLIN | POLLHUP))) return 0;
  const ssize_t got = read(STDIN_FILENO, bytes, static_cast<size_t>(count));
  return got > 0 ? static_cast<int>(got) : 0;
}

int StdioWrite(void*, uint8_t* bytes, int count) {
  std::fwrite(bytes, 1, static_cast<size_t>(count), stdout);
  std::fflush(stdout);
  return 0;
}

int StdioSleep(void*, uint8_t*, int microseconds) {
  usleep(static_cast<useconds_t>(microseconds));
  return 0;
}

int StdioDead(void*, uint8_t* bytes, int count) {
  std::fprintf(stderr, "Engine Error: %.*s\n", count, reinterpret_cast<const char*>(bytes));
  std::fflush(stderr);
  return 0;
}

}  // namespace

void InstallEngineErrorReport() { SetOutErrorHandler(ReportFatal); }

int ReadKey() {
  uint8_t byte = 0;
  if (!PipeRead || PipeRead(hStdIn, &byte, 1) <= 0) return kNoKey;
  if (byte == 13) return 10;
  return static_cast<signed char>(byte);
}

void TakeNap() {
  if (gPipeSleep) gPipeSleep(hStdOut, nullptr, 100000);
}

void OutStd(const char* format, ...) {
  char text[kHostLine];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  WriteText(text);
}

// The engine program has neither a console nor a log: those channels drop
// their text unformatted.
void OutMess(const char*, ...) {}
int OutMessPrinter(const char*, ...) { return 0; }
void OutFile(const char*, ...) {}

void OutX(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  OutFile("%s\n", text);
  OutMess("%.79s\n", text);
  // The host channel holds kHostLine bytes: cut the text so its line feed fits.
  if (Xboard) OutStd("%.*s\n", kHostLine - 2, text);
}

void InstallStdioLink() {
  PipeRead = StdioRead;
  PipeWrite = StdioWrite;
  gPipeSleep = StdioSleep;
  gPipeDead = StdioDead;
  hStdIn = hStdOut = nullptr;
  InstallEngineErrorReport();
}
