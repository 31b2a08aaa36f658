// A log of the GL state calls the code under test makes: the test program
// is linked with its GL setters wrapped (see CMakeLists.txt), and each
// wrapper notes the call's name before passing it on. Tests start it,
// act, and read which calls reached GL.
#pragma once

#include <string>
#include <vector>

namespace gllog {

void Start();
// The calls since Start; logging stops.
std::vector<std::string> Stop();

}  // namespace gllog
