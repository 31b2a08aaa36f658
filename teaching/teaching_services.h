// What the teaching library asks of the program around it: random numbers
// (to vary its wording) and the contents of its data files, which it names
// by relative Windows-style names ("ENGMESS.CEL"). The default services use
// a generator seeded from the clock and the platform's file layer with its
// Windows path mapping; a program or a test installs others.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "CFile.h"

class TeachingServices {
 public:
  virtual ~TeachingServices() = default;
  // A number from 0 to n - 1, every one as likely; 0 when n < 1.
  virtual int random(int n) = 0;
  // The whole file of that name, or nothing when it cannot be opened or read
  // in full.
  virtual std::optional<std::vector<std::uint8_t>> readFile(const char* name) = 0;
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
