/*
 * Plays a list of host lines into the engine's own command loop and collects what it sends back.
 * RunScript swaps the four pipe hooks for its own and calls Play. The read hook hands over a line
 * once NextLineDue finds it ready, the write hook stores a reply, and the nap hook marks the loop
 * idle, which releases the next plain line. The hooks are bare functions that reach the current
 * run through gScript, so only one script can run at a time.
 */
#include "command_script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "command.h"
#include "output.h"
#include "search.h"
#include "xgam.h"

namespace {

// Naps in a row without a line to deliver before the script counts as hung.
constexpr int kHungNaps = 2000;

struct ScriptState {
  std::vector<std::string> lines;
  size_t next = 0;
  std::string pending;  // the bytes of the line being delivered
  bool idle = true;     // the loop has napped since the last line
  bool quit_sent = false;
  int idle_naps = 0;
  ScriptRun run;
};

ScriptState* gScript = nullptr;

// Thrown from the nap hook to get out of Play, which would otherwise keep waiting; RunScript
// catches it and reports a hung run.
struct ScriptHung : std::runtime_error {
  ScriptHung() : std::runtime_error("the command loop waits for more input") {}
};

std::string LastHint() {
  for (auto reply = gScript->run.replies.rbegin(); reply != gScript->run.replies.rend(); ++reply)
    if (reply->rfind("Hint: ", 0) == 0) return reply->substr(6);
  return "";
}

std::string Substituted(std::string line) {
  const size_t at = line.find("$hint");
  if (at != std::string::npos) line.replace(at, 5, LastHint());
  return line;
}

// The next line when its time has come: the text, or false.
bool NextLineDue(std::string* text) {
  ScriptState& s = *gScript;
  if (s.next == s.lines.size()) {
    if (s.quit_sent || !s.idle) return false;
    s.quit_sent = true;
    *text = "quit";
    return true;
  }
  std::string line = s.lines[s.next];
  size_t due = 0;
  bool when_idle = true;
  if (line.size() > 1 && line[0] == '@') {
    // For "@2:hint" the count is 2 and the line becomes "hint"; for "@:?" the number is empty,
    // atoi gives 0 and no reply is waited for.
    const size_t colon = line.find(':');
    due = static_cast<size_t>(std::atoi(line.substr(1, colon - 1).c_str()));
    line = line.substr(colon + 1);
    when_idle = false;
  }
  if (when_idle ? !s.idle : s.run.replies.size() < due) return false;
  ++s.next;
  if (line == "quit") s.quit_sent = true;
  *text = Substituted(line);
  return true;
}

int ScriptRead(void*, uint8_t* bytes, int count) {
  ScriptState& s = *gScript;
  if (count <= 0) return 0;
  if (s.pending.empty()) {
    std::string line;
    if (!NextLineDue(&line)) return 0;
    s.pending = line + '\n' + '\0';
    // Closes the gate again: the next plain line now needs a nap that comes after this delivery,
    // and the hung count starts afresh.
    s.idle = false;
    s.idle_naps = 0;
  }
  // As the link delivers them: the characters of the line, then its NUL.
  const size_t nul = s.pending.find('\0');
  // For "bk" the first read yields the three bytes "bk\n" and the next one the NUL alone; a
  // smaller count splits the text further.
  const size_t first = nul == 0 ? 1 : nul;
  const size_t taken = std::min(first, static_cast<size_t>(count));
  std::memcpy(bytes, s.pending.data(), taken);
  s.pending.erase(0, taken);
  return static_cast<int>(taken);
}

int ScriptWrite(void*, uint8_t* bytes, int count) {
  std::string reply(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  if (!reply.empty() && reply.back() == '\n') reply.pop_back();
  gScript->run.replies.push_back(reply);
  return 0;
}

int ScriptSleep(void*, uint8_t*, int) {
  gScript->idle = true;
  if (++gScript->idle_naps > kHungNaps) throw ScriptHung();
  return 0;
}

int ScriptDead(void*, uint8_t* text, int length) {
  std::fprintf(stderr, "Engine Error: %.*s\n", length, reinterpret_cast<const char*>(text));
  return 0;
}

[[noreturn]] void PrintFatal(const char* text) {
  std::fprintf(stderr, "fatal: %s\n", text);
  std::fflush(stderr);
  std::_Exit(1);
}

void InitOnce() {
  // A static local is initialised once per process, so later runs reuse the engine already set up.
  static const bool initialised = (EngineInit(), true);
  (void)initialised;
}

}  // namespace

ScriptRun RunScript(const std::vector<std::string>& lines) {
  InitOnce();
  ScriptState state;
  state.lines = lines;
  gScript = &state;
  const PipeHook saved[] = {PipeRead, PipeWrite, gPipeSleep, gPipeDead};
  const int saved_xboard = Xboard, saved_post = Xpost;
  PipeRead = ScriptRead;
  PipeWrite = ScriptWrite;
  gPipeSleep = ScriptSleep;
  gPipeDead = ScriptDead;
  {
    StOutErrorHandler fatal(PrintFatal);
    try {
      Play();
    } catch (const ScriptHung&) {
      state.run.hung = true;
    }
  }
  PipeRead = saved[0];
  PipeWrite = saved[1];
  gPipeSleep = saved[2];
  gPipeDead = saved[3];
  Xboard = saved_xboard;
  Xpost = saved_post;
  gScript = nullptr;
  return state.run;
}

bool ReplyMatches(const std::string& reply, const std::string& expected) {
  if (!expected.empty() && expected.back() == '*') return reply.rfind(expected.substr(0, expected.size() - 1), 0) == 0;
  return reply == expected;
}
