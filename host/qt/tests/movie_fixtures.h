// Small movies for tests, made by Debian's ffmpeg command the first time a
// test asks for one and kept in the build tree (MOVIE_FIXTURE_FOLDER) for
// the tests after it: two seconds, 64 × 48, red for the first second and
// blue for the second, with a 1000 Hz tone; and the tone alone.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef MOVIE_FIXTURE_FOLDER
#error "MOVIE_FIXTURE_FOLDER names the folder that keeps the made movies"
#endif

namespace moviefixtures {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr double kToneHz = 1000.0;

struct Fixture {
  const char* name;  // file name, its extension naming the container
  const char* codecs;
  bool hasVideo;
  int frames;  // pictures in the two seconds
  const char* soundFilter = "";  // MPEG-1 audio wants pieces of its own size
};

// The containers and codecs movies and sounds come in.
inline const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"colours.mp4", "-c:v mpeg4 -c:a aac", true, 20},
      {"colours.avi", "-c:v mjpeg -c:a pcm_s16le", true, 20},
      {"colours.mov", "-c:v mjpeg -c:a pcm_s16le", true, 20},
      {"colours.mpg", "-c:v mpeg1video -r 25 -c:a mp2", true, 50, ",asetnsamples=n=1152:p=0"},
      {"tone.wav", "-c:a pcm_s16le", false, 0},
      {"tone.aiff", "-c:a pcm_s16be", false, 0},
      {"tone.mp3", "-c:a libmp3lame", false, 0},
  };
  return fixtures;
}

inline std::string Command(const Fixture& fixture, const std::string& path) {
  const std::string tone = "sine=frequency=1000:sample_rate=22050:duration=2" + std::string(fixture.soundFilter) + "[s]";
  const std::string pictures =
      "color=c=red:s=64x48:r=10:d=1[a];color=c=blue:s=64x48:r=10:d=1[b];[a][b]concat=n=2:v=1:a=0[v];";
  const std::string graph = fixture.hasVideo ? pictures + tone : tone;
  const std::string maps = fixture.hasVideo ? "-map [v] -map [s]" : "-map [s]";
  return "ffmpeg -nostdin -v error -y -filter_complex '" + graph + "' " + maps + " " + fixture.codecs + " '" + path +
         "'";
}

// The path of a fixture, made when missing. Each is written under a name of
// this process and renamed into place, so tests running side by side never
// see half a file.
inline std::string PathOf(const std::string& name) {
  const std::filesystem::path folder = MOVIE_FIXTURE_FOLDER;
  const std::filesystem::path path = folder / name;
  if (std::filesystem::exists(path)) return path.string();
  for (const Fixture& fixture : Fixtures()) {
    if (name != fixture.name) continue;
    std::filesystem::create_directories(folder);
    const std::filesystem::path made = folder / ("making-" + std::to_string(::getpid()) + "-" + name);
    if (std::system(Command(fixture, made.string()).c_str()) == 0) std::filesystem::rename(made, path);
  }
  return path.string();
}

inline std::vector<std::uint8_t> BytesOf(const std::string& name) {
  std::ifstream in(PathOf(name), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A private folder for the files a test writes itself, removed when the
// test program ends. Never destroyed, so the removal can still read it.
inline void RemoveScratchFolder();

inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "movie-tests-XXXXXX").string();
    auto* made = new std::filesystem::path(::mkdtemp(pattern.data()));
    std::atexit(RemoveScratchFolder);
    return made;
  }();
  return *folder;
}

inline void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

}  // namespace moviefixtures
