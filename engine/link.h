// The engine process frame: the message-port link to the host.
//
// The host (the application) creates its port "<name>_in" and starts the
// engine with one argument, <name>. The engine opens the host's port,
// creates its own port <name>, and runs two threads: the main thread runs
// the run loop and the port callback, which handles the control messages
// and appends every other message to the input buffer; the worker thread
// runs EngineInit and the command loop (Play), and every read, write and
// sleep of the link through the hooks of output.h.
//
// Messages: host to engine, one text line with its line feed and a NUL;
// engine to host, one reply line without a NUL (a reply re-sent from the
// output queue carries its NUL). Message id 0, time-outs of 1 second.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "CFMessagePort.h"

constexpr uint32_t kLinkBufferSize = 10240;
// The longest port name: the host's port, this name with "_in", fits 256
// bytes with its NUL.
constexpr size_t kLinkPortNameMax = 252;

// The link record: one per process, made at start-up, never freed.
struct EngineLink {
  // Messages from the host not yet read by the worker: NUL-terminated
  // strings, filled at the end, consumed at the front.
  uint8_t input[kLinkBufferSize];
  // Replies that could not be delivered, each with a NUL after it.
  uint8_t output[kLinkBufferSize];
  uint32_t input_count = 0;
  uint32_t output_count = 0;
  std::thread worker;
  std::mutex input_mutex;                 // guards input and input_count
  std::condition_variable input_arrived;  // ends the worker's idle pause
  std::mutex suspend_mutex;               // guards the suspend flag's changes and the resume wait
  std::condition_variable resume;
  uint8_t output_pending = 0;  // the output queue holds a reply (worker only)
  std::atomic<bool> suspended{false};
  int32_t last_send = kCFMessagePortSuccess;  // the result of the worker's last send
  CFMessagePortRef host_port = nullptr;
};

// Set once start-up has installed the link hooks.
extern int gEngineInitialised;

// The engine program: start-up, then the main thread's run loop. Returns
// the exit status: 0 with a wrong argument count or when the run loop
// returns; 1 when a port name is too long, the host's port is missing or
// the engine's own port cannot be made (nothing is reported: the host gives
// the engine up when its port does not appear). Every end of the process
// after the engine's port is made ("MacQVXK_Quit", a fatal error, SIGTERM,
// SIGINT or SIGHUP) removes the port. The engine also ends, as on
// "MacQVXK_Quit", once the host's port has gone for good.
int EngineMain(int argc, char** argv);

// The local port's callback (main thread): the control messages
// "MacQVXK_Quit", "MacQVXK_Suspend" and "MacQVXK_Resume", and the input
// buffer for every other message. `info` is the link record.
void chessCallback(CFMessagePortRef port, int32_t msgid, const uint8_t* data, size_t length, void* info);

// The link hooks (worker thread); the handle is the link record.
// EngineRead: the bytes of the first message held, one string at a time
// (a NUL alone is one byte); 0 when nothing is held or after a suspension.
int EngineRead(void* handle, uint8_t* bytes, int count);
// EngineWrite: sends one message, after the queued replies; queues it when
// the host does not take it.
int EngineWrite(void* handle, uint8_t* bytes, int count);
// EngineSleep: sends the oldest queued reply (pausing a little after a
// failed try), or sleeps until the time is up or a message comes.
int EngineSleep(void* handle, uint8_t* unused, int microseconds);
// EngineDead: the fatal report "Engine Error: " + text + NUL.
int EngineDead(void* handle, uint8_t* text, int length);
