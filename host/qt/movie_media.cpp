// Opens movie media through the media module, loaded once, on first use.
// The module is looked for beside the application (the bundle's Frameworks
// folder) and then where the build put it.
#include "movie_media.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace qthost {

namespace {

constexpr OSErr kNoMovieFound = -2048;
constexpr char kModuleName[] = "libquorvin_media.so";

// Climbs two levels from the running executable, so a program at App/bin/player looks for
// App/Frameworks/libquorvin_media.so. An unreadable link gives an empty path, which LoadModule
// skips.
std::filesystem::path BundledModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().parent_path() / "Frameworks" / kModuleName;
}

// The first candidate that exists settles the outcome: if it fails to load or lacks the entry
// point, the next one is not tried. A loaded module is never closed here, because the returned
// function pointer lies inside it.
OpenMovieMediaFunction LoadModule() {
  const std::array<std::filesystem::path, 2> candidates{BundledModulePath(),
                                                        std::filesystem::path(QUORVIN_MEDIA_MODULE)};
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    if (candidate.empty() || !std::filesystem::exists(candidate, error)) continue;
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      std::fprintf(stderr, "Quorvin: movies cannot be played: %s\n", dlerror());
      return nullptr;
    }
    if (void* entry = dlsym(module, kOpenMovieMediaSymbol)) return reinterpret_cast<OpenMovieMediaFunction>(entry);
    std::fprintf(stderr, "Quorvin: movies cannot be played: %s has no entry point\n", candidate.c_str());
    return nullptr;
  }
  std::fprintf(stderr, "Quorvin: movies cannot be played: %s is missing\n", kModuleName);
  return nullptr;
}

}  // namespace

OSErr MovieMedia::Open(const MediaSource& source, std::unique_ptr<MovieMedia>* media) {
  static std::once_flag loaded;
  static OpenMovieMediaFunction open = nullptr;
  // Callers that arrive together wait here until the pointer is set. A failed load is remembered
  // too, so later calls fail without another search.
  std::call_once(loaded, [] { open = LoadModule(); });
  // Cleared before the check below, so a failed load leaves the caller with no earlier media.
  media->reset();
  if (open == nullptr) return kNoMovieFound;
  return open(source, media);
}

}  // namespace qthost
