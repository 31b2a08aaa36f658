// The engine's output channels and its link hooks.
//
// Every Part of the engine reads the host, writes its replies and reports
// its fatal errors through this layer: four replaceable link hooks, one-byte
// input, the idle pause, the channels (host, console, log) and the reply
// writer OutX, through which every line the host sees passes. Fatal errors
// go through OutError (engine/core/out_error.h); InstallEngineErrorReport
// makes it report through the gPipeDead hook.
#pragma once

#include <cstdint>

#include "core/out_error.h"

// A link hook: (handle, bytes, count) -> count or status.
using PipeHook = int (*)(void* handle, uint8_t* bytes, int count);

extern PipeHook PipeRead;    // reads up to count bytes; returns the number read
extern PipeHook PipeWrite;   // writes count bytes; returns 0
extern PipeHook gPipeSleep;  // one idle pause of count microseconds
extern PipeHook gPipeDead;   // the fatal report of count bytes of text
extern void* hStdIn;
extern void* hStdOut;
extern int Xboard;  // set by "xboard": only from then on do replies reach the host

// Makes OutError report its text through gPipeDead (when installed) and end
// the process with status 1 through std::quick_exit, so that the steps
// registered with std::at_quick_exit run first.
void InstallEngineErrorReport();

// What ReadKey returns when nothing was read: no byte has this value.
constexpr int kNoKey = -256;
// One byte of input: kNoKey when nothing was read, a carriage return as a
// line feed, any other byte (a NUL as 0) as a signed character.
int ReadKey();
// One idle pause: gPipeSleep with 100,000 microseconds.
void TakeNap();

// The host channel: formats (at most 255 characters) and writes the text
// without a NUL through PipeWrite.
void OutStd(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The console and log channels: the engine program has neither, the text is
// dropped.
void OutMess(const char* format, ...) __attribute__((format(printf, 1, 2)));
void OutFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
// OutMess as a printf-style printer, for the core's and the board's dumps.
int OutMessPrinter(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The reply writer: one line to the log and console channels and, when
// Xboard is set, to the host with a line feed. A line too long for the host
// channel is cut, keeping its line feed.
void OutX(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Link hooks over standard input and output, for console use and tools:
// read takes what standard input holds without blocking, write goes to
// standard output, sleep sleeps, the fatal report goes to standard error.
void InstallStdioLink();
