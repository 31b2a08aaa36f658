// Runs the command loop on a script of host lines through test link hooks
// and records the replies.
//
// A script line is delivered as the host would send it (its characters, a
// line feed and a NUL). By default a line waits until the loop is idle
// (it has taken a nap since the previous line), so that a search is not
// interrupted by the next line. "@k:" in front of a line delivers it as
// soon as k replies have been recorded, even while a search runs ("@:" for
// at once). "$hint" in a line stands for the move of the last "Hint: "
// reply. After the last line the script sends "quit" once the loop is idle,
// unless the script ends in a quit of its own.
#pragma once

#include <string>
#include <vector>

struct ScriptRun {
  std::vector<std::string> replies;  // each reply message without its final line feed
  bool hung = false;                 // the loop waited for input the script no longer had
};

// Runs Play on the script with the engine's hooks replaced and restored.
ScriptRun RunScript(const std::vector<std::string>& lines);

// Whether a reply matches an expected text: exactly, or by prefix when the
// expected text ends in "*".
bool ReplyMatches(const std::string& reply, const std::string& expected);
