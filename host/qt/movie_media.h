// The media of one movie, read with FFmpeg: the container (a file, or bytes
// in memory), a video track decoded to pictures of any size and pixel
// layout, and a sound track decoded to 16-bit stereo at a given rate.
// The video and sound tracks read the container each on its own, so that
// seeking one never disturbs the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace qthost {

// Where a movie's bytes come from. Memory is read in place and must stay
// valid while the media lives. The name (a file name, or "" for none)
// helps recognise the container by its extension; a format name ("wav",
// "mov", …) forces the container format.
struct MediaSource {
  std::string path;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::string name;
  std::string format;
};

// Pixel layouts that pictures are converted to.
enum class PictureLayout {
  kNativeARGB32,  // 32-bit words 0xAARRGGBB in the machine's byte order
  kNativeRGB555,  // 16-bit words, unused top bit, in the machine's byte order
  kYCbCr422,      // '2vuy': bytes Cb Y0 Cr Y1
};

// The media reader lives in a module of its own, loaded the first time a
// movie is opened: FFmpeg and the hundred-odd libraries under it are then
// mapped only by programs that play movies, not by every program at start.
class MovieMedia {
 public:
  // noErr; fnfErr for a missing file; -2048 (no movie found) for anything
  // that is no movie FFmpeg can read, or has neither video nor sound, and
  // when the media module cannot be loaded.
  static OSErr Open(const MediaSource& source, std::unique_ptr<MovieMedia>* media);
  virtual ~MovieMedia() = default;
  MovieMedia(const MovieMedia&) = delete;
  MovieMedia& operator=(const MovieMedia&) = delete;

  virtual bool HasVideo() const = 0;
  virtual bool HasSound() const = 0;
  // Seconds, from the container's start.
  virtual double Duration() const = 0;
  // The natural size of the pictures (0 × 0 without video).
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The start of every video sample, in seconds, ascending.
  virtual const std::vector<double>& VideoSampleTimes() const = 0;

  // Makes the picture showing at `seconds` current; true when it differs
  // from the picture current before. Going back in time seeks.
  virtual bool SeekPicture(double seconds) = 0;
  virtual bool HasPicture() const = 0;
  // Converts the current picture to width × height pixels of `layout` into
  // rows of rowBytes; false without a picture or when it cannot convert.
  virtual bool ConvertPicture(PictureLayout layout, int width, int height, std::uint8_t* pixels,
                              int rowBytes) = 0;

  // Sound from `seconds` on is what NextSound delivers next.
  virtual void SeekSound(double seconds) = 0;
  // Appends the next decoded piece of sound as interleaved stereo 16-bit
  // frames at `rate` Hz; false at the end of the sound.
  virtual bool NextSound(std::uint32_t rate, std::vector<std::int16_t>* frames) = 0;

 protected:
  MovieMedia() = default;
};

// The media module's one entry point, looked up by this name.
using OpenMovieMediaFunction = OSErr (*)(const MediaSource& source, std::unique_ptr<MovieMedia>* media);
inline constexpr char kOpenMovieMediaSymbol[] = "QuorvinOpenMovieMedia";

}  // namespace qthost
