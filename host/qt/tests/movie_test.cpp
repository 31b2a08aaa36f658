/*
 * Plays small fixture movies through the Movies API and checks what they draw, sound like and
 * report. Time is the test's own: `Advance` moves `gNow`, which the host reads through `FakeNow`,
 * and a following `MoviesTask` draws the due picture and fires due callbacks. `Pixel` then reads
 * the drawing back from `world_`. `movie_` and `world_` are disposed of in `TearDown`, so a test
 * that disposes of its movie early must also null `movie_`. Two tests build their input with the
 * `ffmpeg` command, which has to be on the path.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Movies.h"
#include "SoundOutput.h"
#include "cf_time.h"
#include "movie_fixtures.h"

namespace {

using moviefixtures::BytesOf;
using moviefixtures::PathOf;

constexpr OSType kWaveType = 0x57415645;   // kWaveType
constexpr OSType kMovieType = 0x4D6F6F56;  // kMovieType
constexpr OSType kTextType = 0x54455854;   // kTextType

cfhost::Clock::time_point gNow;
cfhost::Clock::time_point FakeNow() { return gNow; }

constexpr std::uint32_t kRate = 44100;

// Movies run on a clock the test moves; their sound is mixed only when a
// test asks for the mix.
class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from the same instant, however far the one before it moved the clock.
    gNow = cfhost::Clock::time_point{} + std::chrono::hours(1);
    cfhost::SetTimeSource(FakeNow);
    SndHostUseRenderedOutput(kRate);
  }
  void TearDown() override {
    // The movie goes before the world it draws into, and the real sound output and clock come back
    // only once both are gone.
    if (movie_ != nullptr) DisposeMovie(movie_);
    if (world_ != nullptr) DisposeGWorld(world_);
    SndHostUseDeviceOutput();
    cfhost::SetTimeSource(nullptr);
  }

  static void Advance(double seconds) {
    // A fraction smaller than one clock tick is dropped by the cast.
    gNow += std::chrono::duration_cast<cfhost::Clock::duration>(std::chrono::duration<double>(seconds));
  }

  // Uses EXPECT because gtest's ASSERT macros need a void function; after a failure the test
  // therefore runs on, possibly with a null movie. It overwrites `movie_`, so a movie loaded
  // earlier must be disposed of first or `TearDown` can no longer reach it. The file is closed at
  // once: the movie has to play without the reference number.
  Movie LoadFile(const std::string& name) {
    std::int16_t refNum = 0;
    EXPECT_EQ(OpenMovieFile(PathOf(name), &refNum, fsRdPerm), noErr) << name;
    EXPECT_EQ(NewMovieFromFile(&movie_, refNum, nullptr, nullptr, newMovieActive, nullptr), noErr) << name;
    CloseMovieFile(refNum);
    return movie_;
  }

  // A 32-bit world of the given size, all zero, drawn into by the movie.
  void DrawInto(int width, int height) {
    // A Rect is ordered top, left, bottom, right, so height comes before width: 64 by 48 gives {0,
    // 0, 48, 64}.
    const Rect bounds{0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetMovieGWorld(movie_, world_, nullptr);
  }

  // Rows are stepped by `rowBytes`, which may exceed four bytes times the width. Nothing checks
  // the range, so x and y must lie inside the world made by `DrawInto`.
  std::uint32_t Pixel(int x, int y) const {
    PixMapHandle pixMap = GetGWorldPixMap(world_);
    std::uint32_t word;
    std::memcpy(&word, static_cast<const std::uint8_t*>((*pixMap)->baseAddr) + y * (*pixMap)->rowBytes + x * 4, 4);
    return word;
  }

  // Walks from picture to picture, with `time` as both the start of each search and its result.
  // The first search allows the edge, so a picture starting exactly at 0 is counted; later
  // searches leave it out, or they would find the same picture for ever. A negative time ends the
  // walk, at once with a count of 0 when there is no video.
  int CountFrames() const {
    const OSType video = VideoMediaType;
    int frames = 0;
    TimeValue time = 0;
    std::int16_t flags = nextTimeMediaSample | nextTimeEdgeOK;
    for (;;) {
      GetMovieNextInterestingTime(movie_, flags, 1, &video, time, 0, &time, nullptr);
      if (time < 0) return frames;
      ++frames;
      flags = nextTimeMediaSample;
    }
  }

  Movie movie_ = nullptr;
  GWorldPtr world_ = nullptr;
};

// The margins leave room for lossy codecs, and the top byte is ignored: 0xFFF01010 has red 240 and
// green and blue 16, so it passes. An untouched zero pixel is neither red nor blue.
bool IsRed(std::uint32_t argb) { return (argb >> 16 & 0xFF) > 200 && (argb >> 8 & 0xFF) < 60 && (argb & 0xFF) < 60; }
bool IsBlue(std::uint32_t argb) { return (argb >> 16 & 0xFF) < 60 && (argb >> 8 & 0xFF) < 60 && (argb & 0xFF) > 200; }

TEST_F(MovieTest, EveryFixtureLoadsFromFileAndMemoryWithItsLengthAndPictures) {
  for (const auto& fixture : moviefixtures::Fixtures()) {
    SCOPED_TRACE(fixture.name);
    for (bool fromMemory : {false, true}) {
      // Declared inside the loop so that the bytes outlive the movie made from them, which is
      // disposed of at the end of the same pass.
      const std::vector<std::uint8_t> bytes = BytesOf(fixture.name);
      if (fromMemory) {
        ASSERT_EQ(NewMovieFromMemory(&movie_, bytes.data(), bytes.size(), fixture.name, newMovieActive), noErr);
      } else {
        LoadFile(fixture.name);
      }
      ASSERT_NE(movie_, nullptr);
      // Two seconds, give or take a tenth of a second: at a time scale of 600 that is 1200 with a
      // margin of 60.
      EXPECT_NEAR(GetMovieDuration(movie_), 2 * GetMovieTimeScale(movie_), GetMovieTimeScale(movie_) / 10);
      Rect box;
      GetMovieBox(movie_, &box);
      // A movie with sound alone must report an empty box.
      EXPECT_EQ(box.right - box.left, fixture.hasVideo ? moviefixtures::kWidth : 0);
      EXPECT_EQ(box.bottom - box.top, fixture.hasVideo ? moviefixtures::kHeight : 0);
      EXPECT_EQ(CountFrames(), fixture.frames);
      DisposeMovie(movie_);
      // Keeps `TearDown` from disposing of it again, and lets the null check of the next pass mean
      // something.
      movie_ = nullptr;
    }
  }
}

int gDrawn = 0;
// Registered with a `refCon` of 1, it counts calls. The total is global and outlives a test, so
// the test that reads it sets it to 0 first.
OSErr CountDrawing(Movie, long refCon) {
  gDrawn += static_cast<int>(refCon);
  return noErr;
}

int gEnded = 0;
// Adds `refCon` too, so a callback armed with 1 counts its firings in `gEnded`.
void CountEnd(QTCallBack, long refCon) { gEnded += static_cast<int>(refCon); }

TEST_F(MovieTest, PlaysItsPicturesOnTheClockAndCallsBackAtTheEnd) {
  LoadFile("colours.avi");
  DrawInto(64, 48);
  gDrawn = gEnded = 0;
  SetMovieDrawingCompleteProc(movie_, movieDrawingCallWhenChanged, CountDrawing, 1);
  QTCallBack end = NewCallBack(GetMovieTimeBase(movie_), callBackAtExtremes);
  ASSERT_EQ(CallMeWhen(end, CountEnd, 1, triggerAtStop, 0, 0), noErr);

  GoToBeginningOfMovie(movie_);
  // The movie has not been started yet: this task alone must draw the first picture.
  MoviesTask(movie_, 0);
  EXPECT_TRUE(IsRed(Pixel(0, 0))) << std::hex << Pixel(0, 0);
  EXPECT_EQ(gDrawn, 1);
  StartMovie(movie_);
  Advance(0.55);
  MoviesTask(movie_, 0);
  // 0.55 s in the movie's own units, for instance 330 at a time scale of 600.
  EXPECT_EQ(GetMovieTime(movie_, nullptr), GetMovieTimeScale(movie_) * 55 / 100);
  EXPECT_TRUE(IsRed(Pixel(63, 47)));
  // One task draws once, however many pictures the clock has passed since the last.
  EXPECT_EQ(gDrawn, 2);
  Advance(0.9);
  // A null movie serves the active ones, which this movie joined through `newMovieActive`. It now
  // stands at 1.45 s of 2, in the blue part and short of its end.
  MoviesTask(nullptr, 0);
  EXPECT_TRUE(IsBlue(Pixel(63, 47))) << std::hex << Pixel(63, 47);
  EXPECT_FALSE(IsMovieDone(movie_));
  EXPECT_EQ(gEnded, 0);
  // The clock reaches 2.45 s, past the end; the movie's time must stop at its duration.
  Advance(1.0);
  MoviesTask(movie_, 0);
  EXPECT_TRUE(IsMovieDone(movie_));
  EXPECT_EQ(GetMovieTime(movie_, nullptr), GetMovieDuration(movie_));
  EXPECT_TRUE(IsBlue(Pixel(32, 24)));
  EXPECT_EQ(gEnded, 1);
  // Stopped at its end: no second arrival until it plays through again.
  Advance(1.0);
  MoviesTask(movie_, 0);
  EXPECT_EQ(gEnded, 1);
  GoToBeginningOfMovie(movie_);
  // The callback is not armed again: the one `CallMeWhen` above has to serve this second arrival
  // as well.
  StartMovie(movie_);
  Advance(2.5);
  MoviesTask(movie_, 0);
  EXPECT_EQ(gEnded, 2);
  DisposeCallBack(end);
}

TEST_F(MovieTest, DrawsScaledIntoItsBoxInsideThePort) {
  LoadFile("colours.mp4");
  DrawInto(100, 80);
  // Right and bottom are exclusive, so the picture covers x 20 to 51 and y 10 to 33, which is 32
  // by 24.
  const Rect box{10, 20, 34, 52};  // top, left, bottom, right: half size
  SetMovieBox(movie_, &box);
  MoviesTask(movie_, 0);
  EXPECT_TRUE(IsRed(Pixel(20, 10)));
  EXPECT_TRUE(IsRed(Pixel(51, 33)));
  // One pixel outside the left, right and bottom edges the world must still hold the zeros it was
  // made with.
  EXPECT_EQ(Pixel(19, 10), 0u);
  EXPECT_EQ(Pixel(52, 33), 0u);
  EXPECT_EQ(Pixel(30, 34), 0u);
}

TEST_F(MovieTest, ABoxReachingPastThePortIsCut) {
  LoadFile("colours.avi");
  DrawInto(40, 30);
  // The full 64 by 48 picture moved up and left by 10: it spans x -10 to 53 and y -10 to 37, so it
  // covers the whole 40 by 30 world and is cut on all four sides.
  const Rect box{-10, -10, 38, 54};
  SetMovieBox(movie_, &box);
  MoviesTask(movie_, 0);
  EXPECT_TRUE(IsRed(Pixel(0, 0)));
  EXPECT_TRUE(IsRed(Pixel(39, 29)));
}

TEST_F(MovieTest, ATimeCallbackFiresOnceWhenThePlayingMovieGetsThere) {
  LoadFile("tone.wav");
  gEnded = 0;
  QTCallBack atOneSecond = NewCallBack(GetMovieTimeBase(movie_), callBackAtTime);
  // The last two arguments are a time and its scale: 1000 at 1000 per second is one second,
  // whatever scale the movie uses. The clock stops at 0.9 s first, then at 1.1 s.
  ASSERT_EQ(CallMeWhen(atOneSecond, CountEnd, 1, triggerTimeFwd, 1000, 1000), noErr);
  StartMovie(movie_);
  Advance(0.9);
  MoviesTask(movie_, 0);
  EXPECT_EQ(gEnded, 0);
  Advance(0.2);
  MoviesTask(movie_, 0);
  // A second task at the same instant shows that the callback is spent once it has fired.
  MoviesTask(movie_, 0);
  EXPECT_EQ(gEnded, 1);
  DisposeCallBack(atOneSecond);
}

Movie gDisposeFromCallBack = nullptr;
// Runs inside `MoviesTask`, which afterwards may touch neither the callback nor the movie. The
// movie comes from a global that the test sets before playing.
void DisposeBoth(QTCallBack callBack, long) {
  DisposeCallBack(callBack);
  DisposeMovie(gDisposeFromCallBack);
  ++gEnded;
}

TEST_F(MovieTest, ACallbackMayDisposeOfItselfAndItsMovie) {
  LoadFile("tone.wav");
  gEnded = 0;
  gDisposeFromCallBack = movie_;
  QTCallBack end = NewCallBack(GetMovieTimeBase(movie_), callBackAtExtremes);
  ASSERT_EQ(CallMeWhen(end, DisposeBoth, 0, triggerAtStop, 0, 0), noErr);
  StartMovie(movie_);
  Advance(3);
  // Serving the active movies is the harder case: the list loses its movie while it is being
  // walked.
  MoviesTask(nullptr, 0);
  EXPECT_EQ(gEnded, 1);
  // Already disposed of by the callback; left set, `TearDown` would do it a second time.
  movie_ = nullptr;
}

TEST_F(MovieTest, ACallbackOutlivesItsMovie) {
  LoadFile("tone.wav");
  QTCallBack end = NewCallBack(GetMovieTimeBase(movie_), callBackAtExtremes);
  DisposeMovie(movie_);
  movie_ = nullptr;
  // The handle stays usable without its movie: arming it fails with an error, and it still has to
  // be disposed of by its owner.
  EXPECT_EQ(CallMeWhen(end, CountEnd, 0, triggerAtStop, 0, 0), invalidMovie);
  DisposeCallBack(end);
}

// Zero crossings per second of the left channel.
double CrossingsPerSecond(const std::vector<std::int16_t>& frames, std::uint32_t rate) {
  int crossings = 0;
  // Samples alternate left and right, so steps of two compare each left sample with the left one
  // before it. A tone changes sign twice in each period: 100 Hz gives about 200 crossings per
  // second.
  for (std::size_t i = 2; i < frames.size(); i += 2) crossings += (frames[i - 2] < 0) != (frames[i] < 0);
  // Half the sample count is the frame count: 22050 samples are 11025 frames, a quarter of a
  // second at 44100, so the crossings are multiplied by 4.
  return crossings * static_cast<double>(rate) / (frames.size() / 2.0);
}

TEST_F(MovieTest, ItsSoundReachesTheMixer) {
  for (const char* name : {"tone.wav", "colours.mp4", "tone.mp3"}) {
    SCOPED_TRACE(name);
    LoadFile(name);
    StartMovie(movie_);
    // The test clock stands still here; the render call below is what asks for half a second of
    // sound.
    MoviesTask(movie_, 0);
    // 22050 frames of two channels, 44100 samples. The half judged below starts 22050 samples in,
    // at a quarter of a second.
    std::vector<std::int16_t> mix(kRate / 2 * 2);
    ASSERT_EQ(SndHostRender(mix.data(), kRate / 2), kRate / 2);
    // Encoders may put a little silence first: judge the second half.
    const std::vector<std::int16_t> heard(mix.begin() + kRate / 2, mix.end());
    double energy = 0;
    for (std::int16_t sample : heard) energy += static_cast<double>(sample) * sample;
    // The root mean square must pass about 3% of full scale, which rules out silence; the
    // crossings then show that it is the right tone.
    EXPECT_GT(std::sqrt(energy / heard.size()), 1000.0);
    EXPECT_NEAR(CrossingsPerSecond(heard, kRate), 2 * moviefixtures::kToneHz, 100);
    DisposeMovie(movie_);
    movie_ = nullptr;
  }
}

// Runs without `MoviesTask`: the movie's time follows the clock by itself. It stops at 0.5 s,
// ignores the five seconds spent stopped, and reads 0.75 s a quarter second after the restart.
TEST_F(MovieTest, StoppingSilencesAndStartingAgainGoesOnFromThere) {
  LoadFile("tone.wav");
  StartMovie(movie_);
  Advance(0.5);
  StopMovie(movie_);
  const TimeValue stoppedAt = GetMovieTime(movie_, nullptr);
  EXPECT_EQ(stoppedAt, GetMovieTimeScale(movie_) / 2);
  Advance(5);
  EXPECT_EQ(GetMovieTime(movie_, nullptr), stoppedAt);
  EXPECT_FALSE(IsMovieDone(movie_));
  StartMovie(movie_);
  Advance(0.25);
  EXPECT_EQ(GetMovieTime(movie_, nullptr), stoppedAt + GetMovieTimeScale(movie_) / 4);
}

TEST_F(MovieTest, ImportersReadTheirFileTypes) {
  const std::vector<std::uint8_t> wave = BytesOf("tone.wav");
  EXPECT_TRUE(HasMovieImporter(kWaveType));
  EXPECT_FALSE(HasMovieImporter(kTextType));
  ASSERT_EQ(ImportMovieFromMemory(&movie_, wave.data(), wave.size(), kWaveType), noErr);
  EXPECT_NEAR(GetMovieDuration(movie_), 2 * GetMovieTimeScale(movie_), 10);
  DisposeMovie(movie_);
  movie_ = nullptr;
  // No importer takes this type, so the bytes do not matter. The next call names a type that has
  // an importer but hands it a file of another kind, which is a different error.
  EXPECT_EQ(ImportMovieFromMemory(&movie_, wave.data(), wave.size(), kTextType), badComponentSubType);
  EXPECT_EQ(ImportMovieFromFile(&movie_, PathOf("colours.mp4"), kWaveType), noMovieFound);
  // Holds only because `movie_` was nulled above: the failed imports must leave no movie behind.
  EXPECT_EQ(movie_, nullptr);
  ASSERT_EQ(ImportMovieFromFile(&movie_, PathOf("colours.mov"), kMovieType), noErr);
  EXPECT_EQ(CountFrames(), 20);
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = (moviefixtures::ScratchFolder() / name).string();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is returned. Binary mode keeps the bytes exactly as given.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST_F(MovieTest, BadFilesAreReportedNotPlayed) {
  std::int16_t refNum = 0;
  EXPECT_EQ(OpenMovieFile((moviefixtures::ScratchFolder() / "missing.mov").string(), &refNum, fsRdPerm), fnfErr);
  // A folder exists but is no file, and gets the same error as a missing one.
  EXPECT_EQ(OpenMovieFile(moviefixtures::ScratchFolder().string(), &refNum, fsRdPerm), fnfErr);
  // A reference number that no `OpenMovieFile` call here returned.
  EXPECT_EQ(NewMovieFromFile(&movie_, 999, nullptr, nullptr, 0, nullptr), rfNumErr);

  const std::vector<std::uint8_t> mp4 = BytesOf("colours.mp4");
  const std::vector<std::uint8_t> wave = BytesOf("tone.wav");
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Besides empty, text and noise files, two come from good fixtures: one keeps just its first 300
  // bytes, the other loses its first 64 and so its header.
  const Case cases[] = {
      {"empty.mov", ""},
      {"text.mov", "this is no movie at all\n"},
      {"truncated.mp4", std::string(mp4.begin(), mp4.begin() + 300)},
      {"headless.wav", std::string(wave.begin() + 64, wave.end())},
      {"noise.avi", std::string(4096, '\x5A')},
  };
  for (const Case& bad : cases) {
    SCOPED_TRACE(bad.what);
    // Opening succeeds for any of these files; the contents are judged only when a movie is made
    // from them.
    ASSERT_EQ(OpenMovieFile(WriteFile(bad.what, bad.bytes), &refNum, fsRdPerm), noErr);
    EXPECT_EQ(NewMovieFromFile(&movie_, refNum, nullptr, nullptr, 0, nullptr), noMovieFound);
    EXPECT_EQ(movie_, nullptr);
    CloseMovieFile(refNum);
    EXPECT_EQ(NewMovieFromMemory(&movie_, bad.bytes.data(), bad.bytes.size(), bad.what, 0), noMovieFound);
  }
}

// The highest resident size the process has had, in kilobytes.
long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark that never falls, so the difference of two readings is what the work between
  // them added to the peak.
  return usage.ru_maxrss;
}

TEST_F(MovieTest, ADamagedHeaderCannotMakeTheReaderReserveHundredsOfMegabytes) {
  // WAVE files found by fuzzing whose headers declare chunks far larger than
  // the files: the media library reserved and cleared what they declared
  // before it found the file too short.
  const struct {
    const char* name;
    const char* declares;
  } kCases[] = {
      {"wave_with_huge_info_chunk.wav", "an information list of almost 2 GB"},
      {"wave_with_huge_list_entry.wav", "a list entry of 202 MB"},
  };
  for (const auto& damaged : kCases) {
    SCOPED_TRACE(damaged.declares);
    std::ifstream file(std::string(QUORVIN_DAMAGED_WAVES) + "/" + damaged.name, std::ios::binary);
    // The extra parentheses around the first argument stop the line from being parsed as a
    // function declaration.
    const std::vector<char> wave((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be read would also give no movie, and the test would pass without
    // testing anything.
    ASSERT_FALSE(wave.empty());
    const long before = PeakResidentKilobytes();
    EXPECT_EQ(NewMovieFromMemory(&movie_, wave.data(), wave.size(), "damaged.wav", 0), noMovieFound);
    // 128 MB in kilobytes, below the smaller of the two declared sizes, 202 MB.
    EXPECT_LT(PeakResidentKilobytes() - before, 128 * 1024);
  }
}

TEST_F(MovieTest, TheLargestPictureAcceptedStillFitsTheAllocationCap) {
  // 4096 x 4096, the largest side the reader takes, decoded as 32-bit RGBA:
  // the cap on the media library's blocks must leave room for the picture.
  const std::string path = (moviefixtures::ScratchFolder() / "largest.mov").string();
  // A tenth of a second at 10 pictures per second is a single picture. Decoded, it takes 4096 x
  // 4096 x 4 bytes, 64 MB.
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=4096x4096:d=0.1:r=10 "
                         "-pix_fmt rgba -c:v png '" + path + "'").c_str()),
            0);
  std::int16_t refNum = 0;
  ASSERT_EQ(OpenMovieFile(path, &refNum, fsRdPerm), noErr);
  ASSERT_EQ(NewMovieFromFile(&movie_, refNum, nullptr, nullptr, newMovieActive, nullptr), noErr);
  CloseMovieFile(refNum);
  DrawInto(16, 16);
  const Rect box{0, 0, 16, 16};
  SetMovieBox(movie_, &box);
  MoviesTask(movie_, 0);
  EXPECT_TRUE(IsRed(Pixel(8, 8)));
}

TEST_F(MovieTest, AMovieWithNeitherPicturesNorSoundIsNoMovie) {
  const std::string captions = WriteFile("captions.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello\n");
  const std::string path = (moviefixtures::ScratchFolder() / "captions.mkv").string();
  // The result is a well-formed file whose single track is subtitles, so it is refused for what it
  // lacks and not for being damaged.
  ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + captions + "' '" + path + "'").c_str()), 0);
  std::int16_t refNum = 0;
  ASSERT_EQ(OpenMovieFile(path, &refNum, fsRdPerm), noErr);
  EXPECT_EQ(NewMovieFromFile(&movie_, refNum, nullptr, nullptr, 0, nullptr), noMovieFound);
  CloseMovieFile(refNum);
}

TEST_F(MovieTest, AMovieNeverOpensWhatItNames) {
  // A playlist naming a movie that exists: the playlist is no movie.
  const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + PathOf("tone.wav") +
                               "\n#EXT-X-ENDLIST\n";
  std::int16_t refNum = 0;
  ASSERT_EQ(OpenMovieFile(WriteFile("list.m3u8", playlist), &refNum, fsRdPerm), noErr);
  // Following the entry would have led to the playable tone file, so this error shows that the
  // reader did not.
  EXPECT_EQ(NewMovieFromFile(&movie_, refNum, nullptr, nullptr, 0, nullptr), noMovieFound);
  CloseMovieFile(refNum);
}

}  // namespace
