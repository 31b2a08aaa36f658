// Reads a movie from the bytes, counts its pictures and draws the first and
// the last into a small world: nothing the bytes say may crash the reader.
#include <cstddef>
#include <cstdint>

#include "Movies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Movie movie = nullptr;
  if (NewMovieFromMemory(&movie, data, size, "", newMovieActive) != noErr) return 0;
  const OSType video = VideoMediaType;
  TimeValue time = 0;
  GetMovieNextInterestingTime(movie, nextTimeMediaSample | nextTimeEdgeOK, 1, &video, time, 0, &time, nullptr);
  const Rect bounds{0, 0, 24, 32};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) == noErr) {
    SetMovieGWorld(movie, world, nullptr);
    MoviesTask(movie, 0);
    SetMovieTimeValue(movie, GetMovieDuration(movie));
    MoviesTask(movie, 0);
  }
  DisposeMovie(movie);
  DisposeGWorld(world);
  return 0;
}
