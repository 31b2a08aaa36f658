// Where message-port sockets live and which port names are allowed.
#pragma once

#include <string>
#include <string_view>

namespace cfhost {

// The folder of the port sockets: $XDG_RUNTIME_DIR/msgports when that
// variable is set and not empty, else /tmp/msgports-<uid>.
std::string MessagePortDirectory();

// Sets `path` to the socket path of the port `name` and returns 0, or
// returns why there is none (an errno value): EINVAL for a bad name,
// ENAMETOOLONG for a path a socket address cannot hold, or the port
// directory's fault (see CheckMessagePortDirectory). With `create`, a missing
// port directory is made, mode 0700 (its parent must exist).
int MessagePortPath(std::string_view name, bool create, std::string& path);

// 0 when `directory` is a directory (not a symbolic link) that the user owns
// and that grants nothing to group or others; else ENOTDIR, EPERM, or the
// errno of lstat(2).
int CheckMessagePortDirectory(const std::string& directory);

}  // namespace cfhost
