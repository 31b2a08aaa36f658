#include "teaching_services.h"

#include <chrono>

#include "CMacFilePath.h"

namespace {

TeachingServices* installed = nullptr;

std::uint32_t clockSeed() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

StandardTeachingServices& standardServices() {
  static StandardTeachingServices standard;
  return standard;
}

}  // namespace

StandardTeachingServices::StandardTeachingServices() : generator_(clockSeed()) {}

StandardTeachingServices::StandardTeachingServices(std::uint32_t seed) : generator_(seed) {}

void StandardTeachingServices::reseed(std::uint32_t seed) { generator_.seed(seed); }

int StandardTeachingServices::random(int n) {
  if (n < 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(generator_);
}

std::optional<std::vector<std::uint8_t>> StandardTeachingServices::readFile(const char* name) {
  CFile file = fileNamed(name);
  if (!file.FileExists()) return std::nullopt;
  StOpenDataFile open(file, fsRdPerm);
  if (!file.IsForkOpen(kDataFork)) return std::nullopt;
  const long long size = file.GetForkSize(kDataFork);
  if (size < 0) return std::nullopt;
  std::vector<std::uint8_t> contents(static_cast<std::size_t>(size));
  long long count = size;
  if (size > 0 && (file.ReadData(contents.data(), &count, 0, fsFromStart) != noErr || count != size))
    return std::nullopt;
  return contents;
}

CFile StandardTeachingServices::fileNamed(const char* name) {
  return CMacFilePath(CString(name), CMacFilePath::kConvertPath).GetFile();
}

TeachingServices& teachingServices() { return installed ? *installed : standardServices(); }

void teachingInstallServices(TeachingServices* services) { installed = services; }

int zul_random(int n) { return teachingServices().random(n); }

void zul_randomize() { standardServices().reseed(clockSeed()); }
