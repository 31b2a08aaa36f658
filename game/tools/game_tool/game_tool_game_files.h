// Game files named on game_tool's command line: the formats the tool reads
// and writes, chosen by the file's extension, each registering itself with
// one static GameFileFormatRegistration; and the reporting of their
// failures as "%s %s." (the message and the file as the user named it).
#pragma once

#include <string>

#include "game_record.h"

class GameServices;

struct GameFileFormat {
  const char* extension;  // with its dot; compared without regard to case
  // Reads the file (the game's name of it) into a fresh game: 1, or 0 after
  // reporting the failure. Null for a format the tool only writes.
  int (*load)(const char* name, tag_GAME* game);
  // Writes the game into the file: 0, or the code of the failure's message.
  // Null for a format the tool only reads.
  int (*save)(const char* name, tag_GAME* game);
};

class GameFileFormatRegistration {
 public:
  explicit GameFileFormatRegistration(const GameFileFormat& format);
};

// The registered format of the path's extension; null when none.
const GameFileFormat* gameFileFormatOf(const std::string& path);

// While it lives, the game's messages go to the standard error stream as
// "%s %s.", each game name of a path given to `name` shown as that path.
class ToolMessages {
 public:
  ToolMessages();
  ~ToolMessages();
  ToolMessages(const ToolMessages&) = delete;
  ToolMessages& operator=(const ToolMessages&) = delete;

  // The game's name of the path, remembered for the messages.
  std::string name(const std::string& path);
  // Reports the failure of code about the game's name of a file.
  void report(int code, const std::string& gameName);
  // Whether a message was shown.
  bool reported() const;

 private:
  class Services;
  Services* services_;
  GameServices* previous_;
};

// Saves the game as a version-9 saved game at the path: true, or false
// after printing the failure.
bool saveGameAtPath(const std::string& path, tag_GAME* game);
