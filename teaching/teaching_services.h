// What the teaching library asks of the program around it: random numbers
// (to vary its wording and draw positions), the contents of its data files,
// which it names by relative Windows-style names ("ENGMESS.CEL"), a
// millisecond clock, the texts of its string ids, the current user's name
// and the curriculum's completion report. The default services use a
// generator seeded from the clock, the platform's file layer with its
// Windows path mapping, the steady clock and English texts; a program or a
// test installs others.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "CFile.h"

class TeachingServices {
 public:
  virtual ~TeachingServices() = default;
  // A number from 0 to n - 1, every one as likely; 0 when n < 1.
  virtual int random(int n) = 0;
  // The whole file of that name, or nothing when it cannot be opened or read
  // in full (the standard services refuse a file over 64 MB unread).
  virtual std::optional<std::vector<std::uint8_t>> readFile(const char* name) = 0;
  // Milliseconds of a clock that only moves forward (it may wrap).
  virtual std::uint32_t milliseconds();
  // The text of a string id; format ids hold %s, %d and %c fields.
  virtual std::string text(int id);
  // The name of the user who plays.
  virtual std::string currentUserName();
  // Tells the curriculum that its running part was done, with a value (a
  // drill's time in seconds, 1 for an exercise or a memory drill).
  virtual void reportToCurriculum(int value);
};

// A seeded generator and files read through the platform's CFile.
class StandardTeachingServices : public TeachingServices {
 public:
  // Seeded from the clock.
  StandardTeachingServices();
  explicit StandardTeachingServices(std::uint32_t seed);
  // Starts the generator's sequence afresh from seed.
  void reseed(std::uint32_t seed);

  int random(int n) override;
  std::optional<std::vector<std::uint8_t>> readFile(const char* name) override;

 protected:
  // The file a name stands for: a Windows path translated through the
  // path mapping, relative ones from the emulated current folder.
  virtual CFile fileNamed(const char* name);

 private:
  std::mt19937 generator_;
};

// The installed services, or the default ones while none is installed.
TeachingServices& teachingServices();
// Installs services for every later call (null: the default ones again);
// the caller keeps them alive while they are installed.
void teachingInstallServices(TeachingServices* services);

// The program's shared random source: a number from 0 to n - 1 drawn from
// the installed services (0 when n < 1).
int zul_random(int n);
// Seeds the default services' generator afresh from the clock (a worker
// thread that draws positions calls it when it starts).
void zul_randomize();

// One value for a field of a text: a number (%d, or %c for a character
// code) or a text (%s).
struct TextArgument {
  TextArgument(int number) : value(number) {}
  TextArgument(std::string text) : value(std::move(text)) {}
  TextArgument(const char* text) : value(std::string(text)) {}
  std::string render(char conversion, bool twoDigits) const;
  std::variant<int, std::string> value;
};

// The text with its %d, %02d, %s and %c fields filled from the values in
// order; "%%" is a percent sign. A field without a value and anything else
// after a percent sign stay as they are, so that a text from outside cannot
// read past the values given.
std::string formatText(const std::string& format, std::initializer_list<TextArgument> arguments);
