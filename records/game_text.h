// The game's texts are 8-bit, in the text encoding of the program (Mac
// Roman unless the application sets another); files written for people,
// command lines and the host's file names are UTF-8.
#pragma once

#include <string>
#include <string_view>

// The game's 8-bit form of UTF-8 text into text; false when the text is
// not UTF-8 or holds a character that the game's encoding lacks (text then
// holds "?" in its place).
bool gameTextFromUtf8(std::string_view utf8, std::string& text);
// The same when every character is known to convert (command-line
// arguments, names the host gave): the lossy form.
std::string gameTextOf(std::string_view utf8);
// The UTF-8 form of the game's 8-bit text.
std::string utf8OfGameText(std::string_view text);
