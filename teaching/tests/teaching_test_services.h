// Teaching services for the tests: a seeded generator, a clock that moves
// only when told, a fixed user name, the English texts, and the curriculum
// reports kept for inspection. Installed for the lifetime of the object.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "teaching_services.h"

class FakeTeachingServices : public TeachingServices {
 public:
  explicit FakeTeachingServices(std::uint32_t seed = 1) : generator_(seed) { teachingInstallServices(this); }
  ~FakeTeachingServices() override { teachingInstallServices(nullptr); }
  FakeTeachingServices(const FakeTeachingServices&) = delete;
  FakeTeachingServices& operator=(const FakeTeachingServices&) = delete;

  int random(int n) override { return n < 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(generator_); }
  std::optional<std::vector<std::uint8_t>> readFile(const char*) override { return std::nullopt; }
  std::uint32_t milliseconds() override { return clock; }
  std::string currentUserName() override { return "Tess"; }
  void reportToCurriculum(int value) override { reports.push_back(value); }

  void advance(std::uint32_t milliseconds) { clock += milliseconds; }

  std::uint32_t clock = 0xFFFF0000u;  // near the wrap, which the stopwatch must survive
  std::vector<int> reports;

 private:
  std::mt19937 generator_;
};
