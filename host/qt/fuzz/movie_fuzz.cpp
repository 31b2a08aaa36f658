// Reads a movie from the bytes, counts its pictures, draws the first and
// the last into a small world and decodes its sound: nothing the bytes say
// may crash the reader, and once the movie is disposed of the reader holds
// no more memory than before it (a few bytes of input must not leave
// megabytes behind).
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>

#include "Movies.h"
#include "SoundOutput.h"

namespace {

// What an input may leave allocated after its movie is gone: first uses of
// a decoder may keep small tables for the rest of the process.
constexpr std::size_t kMostKeptBytes = std::size_t{1} << 20;

}  // namespace

// The movie reader loads its media module on first use; loaded here, before
// fuzzing starts, the module's code is measured for coverage like the rest.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Movie movie = nullptr;
  static const std::uint8_t kNoMovie[1] = {0};
  if (NewMovieFromMemory(&movie, kNoMovie, sizeof kNoMovie, "", newMovieActive) == noErr) DisposeMovie(movie);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Sound is mixed only when asked for: no audio device is opened.
  static const bool rendered = SndHostUseRenderedOutput(8000) == noErr;
  (void)rendered;
  const std::size_t allocatedBefore = __sanitizer_get_current_allocated_bytes();
  Movie movie = nullptr;
  if (NewMovieFromMemory(&movie, data, size, "", newMovieActive) != noErr) {
    if (__sanitizer_get_current_allocated_bytes() > allocatedBefore + kMostKeptBytes) __builtin_trap();
    return 0;
  }
  const OSType video = VideoMediaType;
  TimeValue time = 0;
  GetMovieNextInterestingTime(movie, nextTimeMediaSample | nextTimeEdgeOK, 1, &video, time, 0, &time, nullptr);
  const Rect bounds{0, 0, 24, 32};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) == noErr) {
    SetMovieGWorld(movie, world, nullptr);
    MoviesTask(movie, 0);
    StartMovie(movie);
    MoviesTask(movie, 0);
    StopMovie(movie);
    SetMovieTimeValue(movie, GetMovieDuration(movie));
    MoviesTask(movie, 0);
  }
  DisposeMovie(movie);
  DisposeGWorld(world);
  if (__sanitizer_get_current_allocated_bytes() > allocatedBefore + kMostKeptBytes) __builtin_trap();
  return 0;
}
