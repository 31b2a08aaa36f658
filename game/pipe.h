// The application's side of the link to one engine process, a pipe: it
// starts the engine program, opens the pair of message ports over which the
// two processes exchange text lines, sends lines to the engine and hands the
// engine's lines, on the run loop of the thread that made the pipe and at
// most every 500 ms, to the pipe's owner (the xboard driver).
//
// Wire format, both ways one message per line, message id 0, time-outs of
// one second, no reply:
// - our port is "QVXKPort_<n>_in", the engine's "QVXKPort_<n>"; the engine
//   program is started with the one argument "QVXKPort_<n>";
// - a command goes out as its text (with its line feed) and a NUL, the NUL
//   counted in the length; a control word ("MacQVXK_Quit", "MacQVXK_Suspend",
//   "MacQVXK_Resume") as the word and its NUL;
// - the engine sends each output line with its line feed and no NUL; a
//   message with "Engine Error: " at its first or second byte is the
//   engine's fatal error.
//
// An engine that reports a fatal error, or whose program ends without being
// asked, has its link closed; the owner is told once through the pipe's end
// callback and the rest of the program goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CFMessagePort.h"
#include "CFRunLoop.h"

struct PIPE;

// The error codes of the link; pipeErrorMsg gives their string ids.
inline constexpr int kPipeOk = 0;
inline constexpr int kPipeCannotStart = -2;       // the engine program could not be started
inline constexpr int kPipeNoPort = -3;            // our own port could not be made
inline constexpr int kPipeNoMemory = -5;          // no memory for the pipe record
inline constexpr int kPipeEngineEndedEarly = -6;  // the engine program ended before its port appeared
inline constexpr int kPipeNoEnginePort = -7;      // the engine's port did not appear in time

// Receives each engine line (NUL-terminated, with its line feed) with the
// context given to pipeCreate; the text is valid during the call only.
using PipeCallback = void (*)(const char* line, void* context);

// How a pipe's link closed on its own.
enum class PipeEndKind {
  kFatalLine,    // the engine reported a fatal error
  kEngineEnded,  // the engine program ended without being asked
};
// Told once when the link closes on its own (never for pipeDestroy); `text`
// is the fatal line (up to 10,239 bytes) or empty; `exitStatus` is the
// program's exit status (128 + a signal), -1 when unknown.
using PipeEndCallback = void (*)(PipeEndKind kind, const char* text, int exitStatus, void* context);

// Starts the engine program (see pipeSetEngineProgram) and connects to it.
// `engineCommand`, `engineFolder` and `priority` are accepted and not used:
// no other engine program is ever started. On success stores the new pipe
// in *out, lists it and returns 0; on failure leaves nothing behind (no
// process, port or timer), stores null and returns a code above. A program
// that cannot start or ends before its port appears fails at once.
int pipeCreate(const char* engineCommand, const char* engineFolder, PipeCallback callback, void* context, PIPE** out,
               int priority, PipeEndCallback onEnd = nullptr);
// Sends the NUL-terminated text, NUL included, as one message. Returns the
// send's result (0 success, a negative message-port result on failure;
// kCFMessagePortIsInvalid for a missing pipe or text or a closed link).
int pipeWrite(PIPE* pipe, const char* text);
// Stops the engine ("MacQVXK_Quit", then, when it has not ended within a
// second, it is killed: this pipe's own child only), removes both ports and
// frees the pipe; undelivered lines are dropped. Nothing for a null pipe.
int pipeDestroy(PIPE* pipe);

// The local port's callback; `info` is the pipe.
void pipeCallback(CFMessagePortRef port, int32_t msgid, const uint8_t* data, size_t length, void* info);
// The delivery timer's callback; `info` is the pipe.
void PipeTimer(CFRunLoopTimerRef timer, void* info);

// The string id of a link error code; other codes are returned unchanged.
int pipeErrorMsg(int code);

// Sends the text with its NUL to every listed pipe whose link is open, in
// list order; returns how many took it. Nothing for a null text.
int SendToAllPipes(const char* text);
// Suspends and resumes every engine, as the application is deactivated
// and activated again.
void PauseAllPipes();
void ResumeAllPipes();
// Ends the engine of every listed pipe as pipeDestroy does, keeping the
// pipes (whose links are then closed); touches no other process.
void KillAllPipeEngines();
// The live pipes in creation order (used on the main thread only).
const std::vector<PIPE*>& GetPipeList();

// The engine's port name, "QVXKPort_<n>"; empty for a null pipe.
const char* pipePortName(const PIPE* pipe);
// The engine program's process id; 0 for a null pipe.
int pipeEngineProcessId(const PIPE* pipe);
// Whether the link still runs (not closed by a fatal line or the engine's end).
bool pipeIsOpen(const PIPE* pipe);
// During the callback of a delivered line: the game time (getGameTime) at
// which the line arrived at our port, before the delivery timer handed it
// on; 0 otherwise.
std::uint32_t pipeLineArrival(const PIPE* pipe);

// The engine program that pipes start: by default "Quorvin_MT" in the
// application's resources folder; a tool or test names another file (null
// restores the default).
void pipeSetEngineProgram(const char* path);
// How long pipeCreate waits for the engine's port, in milliseconds
// (default 10,000).
void pipeSetStartWait(int milliseconds);
// How long after a line arrives the pipes hand it on, in seconds (default
// 0.5, as the program's pipe timer does; a negative value restores it). A
// tool that plays engines against each other gives 0.
void pipeSetDeliveryDelay(double seconds);
