// Movies: making them from files and memory, their time bases, callbacks,
// pictures and sound.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Movies.h"
#include "QDRegions.h"
#include "cf_time.h"
#include "movie_media.h"
#include "movie_sound.h"

// Plays movies through a C-style toolbox API: the free functions check their arguments and pass on
// to a HostMovie, which ties together opened media, a sound player and a drawing port. The movie's
// time is not ticked forward but worked out from an anchor time and the clock reading that belongs
// to it. Pictures, sound feeding, reaching the end and callbacks advance only when Task runs, so
// it has to be called repeatedly while a movie plays. Callbacks are separate objects owned by the
// caller; movie and callback point at each other, and whichever goes first clears the link.
struct TimeBaseRecord {
  class HostMovie* movie;
};

struct QTCallBackHeader {
  class HostMovie* movie;  // null once the movie is gone
  std::int16_t type;
  QTCallBackUPP procedure = nullptr;
  long refCon = 0;
  long param1 = 0;
  long param2 = 0;
  long param3 = 0;
  bool armed = false;
};

namespace {

// Units per second for every movie time kept here; dividing a time by it gives seconds.
constexpr TimeScale kMovieTimeScale = 600;

double Seconds(cfhost::Clock::duration span) { return std::chrono::duration<double>(span).count(); }

// Seconds as a time value of the movie's scale, within the value's range.
TimeValue TimeValueOf(double seconds) {
  // For example, 2.5 seconds gives 1500.
  const double units = std::round(seconds * kMovieTimeScale);
  // Written as a negated test so that NaN also ends up as 0, along with zero and negative lengths.
  if (!(units > 0)) return 0;
  // The limit is tested before the cast, because converting a double that is out of the integer's
  // range is undefined.
  return units >= INT32_MAX ? INT32_MAX : static_cast<TimeValue>(units);
}

// Returns its layout argument as a sign of success. For a port without a pixel map, or with
// another pixel format, it returns null and leaves both outputs untouched.
qthost::PictureLayout* LayoutOfPort(CGrafPtr port, qthost::PictureLayout* layout, int* bytesPerPixel) {
  PixMapHandle pixMap = GetPortPixMap(port);
  if (pixMap == nullptr) return nullptr;
  switch ((*pixMap)->pixelFormat) {
    case k32ARGBPixelFormat:
      *layout = qthost::PictureLayout::kNativeARGB32;
      *bytesPerPixel = 4;
      return layout;
    case k16BE555PixelFormat:
      *layout = qthost::PictureLayout::kNativeRGB555;
      *bytesPerPixel = 2;
      return layout;
    default: return nullptr;
  }
}

}  // namespace

class HostMovie final : public MovieType {
 public:
  // The box starts at the media's own size with its corner at 0, 0. The active list gets a bare
  // pointer, which the destructor takes out again.
  explicit HostMovie(std::unique_ptr<qthost::MovieMedia> media) : mMedia(std::move(media)) {
    mDuration = TimeValueOf(mMedia->Duration());
    mBox = Rect{0, 0, static_cast<std::int16_t>(mMedia->Height()), static_cast<std::int16_t>(mMedia->Width())};
    qthost::AddActiveMovie(this);
  }

  // Deleted at once, or after the Task in which a callback disposed of it.
  void Dispose() {
    mDisposed = true;
    if (mTaskDepth == 0) delete this;
  }

  void Task(long) override {
    ++mTaskDepth;
    // Kept from before arrival clears mPlaying, so that a time callback due at or just before the
    // end still fires in the pass that reaches it.
    const bool wasPlaying = mPlaying;
    // One reading serves the whole pass, so the picture and the callbacks agree on the time even
    // though the clock runs on. CurrentTime clamps to the duration, so arrival shows as equality.
    const TimeValue now = CurrentTime();
    const bool arrived = mPlaying && now >= mDuration;
    if (arrived) {
      // The sound queued by now plays out.
      mAnchorTime = mDuration;
      // Not done through Stop, which would also stop the sound.
      mPlaying = false;
    }
    if (mPlaying) mSound.Feed(*mMedia);
    DrawDuePicture(now);
    CallBackWhatIsDue(now, wasPlaying, arrived);
    // Procedures called above may run Task again or dispose of the movie. Only the outermost pass
    // deletes, and nothing may touch a member after that.
    if (--mTaskDepth == 0 && mDisposed) delete this;
  }

  void Start() {
    // A second start must not move the clock anchor, or the time played since the first one would
    // be lost.
    if (mPlaying) return;
    mPlaying = true;
    mAnchorClock = cfhost::TimerNow();
    mSound.Start(*mMedia, static_cast<double>(mAnchorTime) / kMovieTimeScale);
  }

  void Stop() {
    // The time has to be read while mPlaying is still true; afterwards CurrentTime would return
    // the old anchor and the movie would jump back to where it last started.
    mAnchorTime = CurrentTime();
    mPlaying = false;
    mSound.Stop();
  }

  void SetTime(TimeValue time) {
    // Times outside the movie go to its nearer end: with a duration of 6000, 7000 becomes 6000 and
    // -5 becomes 0.
    mAnchorTime = std::clamp<TimeValue>(time, 0, mDuration);
    mAnchorClock = cfhost::TimerNow();
    // Asks for a redraw even if the seek lands on the picture already shown.
    mPictureWanted = true;
    if (mPlaying) mSound.Start(*mMedia, static_cast<double>(mAnchorTime) / kMovieTimeScale);
  }

  TimeValue CurrentTime() const {
    if (!mPlaying) return mAnchorTime;
    // With an anchor of 300 and 1.5 seconds gone by, elapsed is 900 and the time is 1200.
    const double elapsed = Seconds(cfhost::TimerNow() - mAnchorClock) * kMovieTimeScale;
    return static_cast<TimeValue>(std::clamp<double>(mAnchorTime + std::floor(elapsed), 0, mDuration));
  }

  TimeValue Duration() const { return mDuration; }
  TimeBase GetTimeBase() { return &mTimeBase; }
  const qthost::MovieMedia& Media() const { return *mMedia; }

  void SetGWorld(CGrafPtr port, GDHandle device) {
    mPort = port;
    mDevice = device;
    mPictureWanted = true;
  }
  void GetGWorld(CGrafPtr* port, GDHandle* device) const {
    if (port != nullptr) *port = mPort;
    if (device != nullptr) *device = mDevice;
  }
  const Rect& Box() const { return mBox; }
  void SetBox(const Rect& box) {
    mBox = box;
    mPictureWanted = true;
  }
  void SetDrawingComplete(MovieDrawingCompleteUPP procedure, long refCon) {
    mDrawingComplete = procedure;
    mDrawingCompleteRefCon = refCon;
  }

  // The list does not own its callbacks; DisposeCallBack takes one out before freeing it.
  void AddCallBack(QTCallBack callBack) { mCallBacks.push_back(callBack); }
  void RemoveCallBack(QTCallBack callBack) { std::erase(mCallBacks, callBack); }

 private:
  // Private, so that a movie can only end through Dispose or the Task that finishes a put-off
  // disposal. Callbacks outlive it with a null movie, which makes CallMeWhen answer invalidMovie
  // and DisposeCallBack skip the unlinking.
  ~HostMovie() {
    qthost::RemoveActiveMovie(this);
    for (QTCallBack callBack : mCallBacks) callBack->movie = nullptr;
  }

  void DrawDuePicture(TimeValue now) {
    // The port is tested at each pass, since it may have gone away after SetGWorld stored it.
    if (!mMedia->HasVideo() || !IsValidPort(mPort)) return;
    const bool changed = mMedia->SeekPicture(static_cast<double>(now) / kMovieTimeScale);
    // The request is cleared only once DrawPicture has succeeded, so a wanted redraw that fails is
    // tried again at the next Task.
    if (!(changed || mPictureWanted) || !DrawPicture()) return;
    mPictureWanted = false;
    // A window's port shows the picture on the screen now.
    OpaqueRgnHandle drawn;
    RectRgn(&drawn, &mBox);
    QDFlushPortBuffer(mPort, &drawn);
    if (mDrawingComplete != nullptr) mDrawingComplete(this, mDrawingCompleteRefCon);
  }

  // Converts the picture to the box's size, then copies what of the box
  // lies inside the port's pixels.
  bool DrawPicture() {
    qthost::PictureLayout layout;
    int bytesPerPixel = 0;
    if (LayoutOfPort(mPort, &layout, &bytesPerPixel) == nullptr) return false;
    const int width = mBox.right - mBox.left;
    const int height = mBox.bottom - mBox.top;
    if (width <= 0 || height <= 0) return false;
    // Rows in the scratch buffer are packed: a box 320 wide and 240 high at 4 bytes a pixel has
    // rows of 1280 bytes and needs 307200 in all.
    const int rowBytes = width * bytesPerPixel;
    try {
      mScratch.resize(static_cast<std::size_t>(rowBytes) * height);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!mMedia->ConvertPicture(layout, width, height, mScratch.data(), rowBytes)) return false;
    PixMapHandle pixMap = GetPortPixMap(mPort);
    const Rect& bounds = (*pixMap)->bounds;
    auto* base = static_cast<std::uint8_t*>((*pixMap)->baseAddr);
    const int left = std::max<int>(mBox.left, bounds.left);
    const int right = std::min<int>(mBox.right, bounds.right);
    // Counts as drawn although nothing is copied, so the redraw request is cleared and the
    // drawing-complete procedure still runs.
    if (base == nullptr || left >= right) return true;
    for (int y = std::max<int>(mBox.top, bounds.top); y < std::min<int>(mBox.bottom, bounds.bottom); ++y) {
      // Skips what is cut off at the left: with the box at -10, the port's bounds at 0 and 4 bytes
      // a pixel, copying starts 40 bytes into the scratch row.
      const std::uint8_t* from = &mScratch[static_cast<std::size_t>(y - mBox.top) * rowBytes +
                                           static_cast<std::size_t>(left - mBox.left) * bytesPerPixel];
      // The port's rows are stepped by its own rowBytes, which need not match the packed scratch
      // rows.
      std::uint8_t* to = base + static_cast<std::size_t>(y - bounds.top) * (*pixMap)->rowBytes +
                         static_cast<std::size_t>(left - bounds.left) * bytesPerPixel;
      std::copy_n(from, static_cast<std::size_t>(right - left) * bytesPerPixel, to);
    }
    return true;
  }

  bool IsDue(const QTCallBackHeader& callBack, TimeValue now, bool wasPlaying, bool arrived) const {
    if (!callBack.armed || callBack.procedure == nullptr) return false;
    // An end callback depends on arrival alone, so stopping a movie midway or setting its time to
    // the end while stopped does not fire it.
    if (callBack.type == callBackAtExtremes) return arrived && (callBack.param1 & triggerAtStop) != 0;
    if (callBack.type != callBackAtTime || !wasPlaying || (callBack.param1 & triggerTimeFwd) == 0) return false;
    // For a time callback param2 is the time and param3 its scale, with the movie's scale standing
    // in when param3 is not positive. A param2 of 50 at scale 25 means 2 seconds, due once now
    // reaches 1200.
    const long scale = callBack.param3 > 0 ? callBack.param3 : kMovieTimeScale;
    return static_cast<double>(now) / kMovieTimeScale >= static_cast<double>(callBack.param2) / scale;
  }

  // Procedures may dispose of callbacks and of the movie: each is checked
  // for still being there before it is called.
  void CallBackWhatIsDue(TimeValue now, bool wasPlaying, bool arrived) {
    // Works on a copy, because procedures may add or remove callbacks and so change mCallBacks
    // during the loop.
    const std::vector<QTCallBack> callBacks = mCallBacks;
    for (QTCallBack callBack : callBacks) {
      if (mDisposed) return;
      // Compares pointers only; a callback disposed of by an earlier procedure is already freed
      // and must not be read.
      if (std::find(mCallBacks.begin(), mCallBacks.end(), callBack) == mCallBacks.end()) continue;
      if (!IsDue(*callBack, now, wasPlaying, arrived)) continue;
      // A time callback fires once per CallMeWhen; the end one at every arrival.
      if (callBack->type == callBackAtTime) callBack->armed = false;
      callBack->procedure(callBack, callBack->refCon);
    }
  }

  std::unique_ptr<qthost::MovieMedia> mMedia;
  // Part of the movie itself, so a TimeBase pointer is good only as long as its movie.
  TimeBaseRecord mTimeBase{this};
  TimeValue mDuration = 0;
  bool mPlaying = false;
  TimeValue mAnchorTime = 0;  // the time at mAnchorClock
  cfhost::Clock::time_point mAnchorClock{};
  CGrafPtr mPort = nullptr;
  GDHandle mDevice = nullptr;
  Rect mBox{};
  // Starts true so that the first picture is drawn even if the seek reports no change.
  bool mPictureWanted = true;
  std::vector<std::uint8_t> mScratch;
  MovieDrawingCompleteUPP mDrawingComplete = nullptr;
  long mDrawingCompleteRefCon = 0;
  std::vector<QTCallBack> mCallBacks;
  qthost::MovieSound mSound;
  int mTaskDepth = 0;
  bool mDisposed = false;
};

namespace {

HostMovie* HostOf(Movie movie) { return static_cast<HostMovie*>(movie); }

qthost::MediaSource FileSource(std::string_view path, const char* format) {
  qthost::MediaSource source;
  source.path = path;
  source.format = format;
  return source;
}

qthost::MediaSource MemorySource(const void* data, std::size_t size, std::string_view name, const char* format) {
  qthost::MediaSource source;
  source.data = static_cast<const std::uint8_t*>(data);
  source.size = size;
  source.name = name;
  source.format = format;
  return source;
}

// Clears the caller's movie before opening, so a failed open leaves null there rather than an old
// pointer.
OSErr MakeMovie(const qthost::MediaSource& source, Movie* movie) {
  if (movie == nullptr) return paramErr;
  *movie = nullptr;
  std::unique_ptr<qthost::MovieMedia> media;
  if (OSErr error = qthost::MovieMedia::Open(source, &media); error != noErr) return error;
  *movie = new HostMovie(std::move(media));
  return noErr;
}

// Reference numbers mapped to paths; an open movie file is only this entry, with no file handle
// held.
std::map<std::int16_t, std::string>& OpenMovieFiles() {
  static std::map<std::int16_t, std::string> files;
  return files;
}

// The FFmpeg container format of each importer's file type.
const char* ImporterFormat(OSType fileType) {
  struct Importer {
    OSType fileType;
    const char* format;
  };
  static constexpr Importer kImporters[] = {
      {0x57415645, "wav"},  // 'WAVE'
      {0x41494646, "aiff"}, // 'AIFF'
      {0x41494643, "aiff"}, // 'AIFC'
      {0x4D6F6F56, "mov"},  // 'MooV'
      {0x6D706734, "mov"},  // 'mpg4'
      {0x56665720, "avi"},  // 'VfW '
      {0x4D504733, "mp3"},  // 'MPG3'
      {0x4D703320, "mp3"},  // 'Mp3 '
      {0x4D503320, "mp3"},  // 'MP3 '
      {0x4D504547, "mpeg"}, // 'MPEG'
  };
  for (const Importer& importer : kImporters) {
    if (importer.fileType == fileType) return importer.format;
  }
  return nullptr;
}

int& MoviesSessions() {
  static int sessions = 0;
  return sessions;
}

}  // namespace

OSErr EnterMovies() {
  ++MoviesSessions();
  return noErr;
}

void ExitMovies() {
  // The count stops at 0, since an unmatched exit taking it to -1 would leave the next EnterMovies
  // at 0, which reads as not entered.
  if (MoviesSessions() > 0) --MoviesSessions();
}

bool qthost::IsMoviesEntered() { return MoviesSessions() > 0; }

OSErr OpenMovieFile(std::string_view posixPath, std::int16_t* refNum, std::int8_t) {
  if (refNum == nullptr) return paramErr;
  *refNum = 0;
  struct stat status {};
  const std::string path(posixPath);
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return fnfErr;
  auto& files = OpenMovieFiles();
  // Takes the lowest free number: with 1 and 3 open, the next is 2. Counting from 1 keeps 0 as the
  // value left behind on failure.
  std::int16_t number = 1;
  while (files.count(number) != 0) ++number;
  files.emplace(number, path);
  *refNum = number;
  return noErr;
}

OSErr CloseMovieFile(std::int16_t refNum) { return OpenMovieFiles().erase(refNum) != 0 ? noErr : rfNumErr; }

OSErr NewMovieFromFile(Movie* movie, std::int16_t refNum, std::int16_t* resId, void*, std::int16_t, bool* changed) {
  if (resId != nullptr) *resId = 0;
  if (changed != nullptr) *changed = false;
  const auto& files = OpenMovieFiles();
  const auto file = files.find(refNum);
  if (file == files.end()) {
    if (movie != nullptr) *movie = nullptr;
    return rfNumErr;
  }
  return MakeMovie(FileSource(file->second, ""), movie);
}

OSErr NewMovieFromMemory(Movie* movie, const void* data, std::size_t size, std::string_view name, std::int16_t) {
  // A null pointer is accepted only with a size of 0.
  if (data == nullptr && size != 0) return paramErr;
  return MakeMovie(MemorySource(data, size, name, ""), movie);
}

bool HasMovieImporter(OSType fileType) { return ImporterFormat(fileType) != nullptr; }

OSErr ImportMovieFromMemory(Movie* movie, const void* data, std::size_t size, OSType fileType) {
  if (movie != nullptr) *movie = nullptr;
  const char* format = ImporterFormat(fileType);
  if (format == nullptr) return badComponentSubType;
  if (data == nullptr && size != 0) return paramErr;
  return MakeMovie(MemorySource(data, size, "", format), movie);
}

OSErr ImportMovieFromFile(Movie* movie, std::string_view posixPath, OSType fileType) {
  if (movie != nullptr) *movie = nullptr;
  const char* format = ImporterFormat(fileType);
  if (format == nullptr) return badComponentSubType;
  return MakeMovie(FileSource(posixPath, format), movie);
}

void DisposeMovie(Movie movie) {
  if (movie != nullptr) HostOf(movie)->Dispose();
}

void StartMovie(Movie movie) {
  if (movie != nullptr) HostOf(movie)->Start();
}

void StopMovie(Movie movie) {
  if (movie != nullptr) HostOf(movie)->Stop();
}

void GoToBeginningOfMovie(Movie movie) { SetMovieTimeValue(movie, 0); }

bool IsMovieDone(Movie movie) {
  // Compares times rather than asking whether it plays, so a movie stopped midway is not done,
  // while one of zero length is done at once. A null movie counts as done.
  return movie == nullptr || HostOf(movie)->CurrentTime() >= HostOf(movie)->Duration();
}

TimeScale GetMovieTimeScale(Movie movie) { return movie != nullptr ? kMovieTimeScale : 0; }

TimeValue GetMovieDuration(Movie movie) { return movie != nullptr ? HostOf(movie)->Duration() : 0; }

TimeValue GetMovieTime(Movie movie, void*) { return movie != nullptr ? HostOf(movie)->CurrentTime() : 0; }

void SetMovieTimeValue(Movie movie, TimeValue newTime) {
  if (movie != nullptr) HostOf(movie)->SetTime(newTime);
}

TimeBase GetMovieTimeBase(Movie movie) { return movie != nullptr ? HostOf(movie)->GetTimeBase() : nullptr; }

TimeValue GetTimeBaseStartTime(TimeBase, TimeScale, void*) { return 0; }

TimeValue GetTimeBaseStopTime(TimeBase timeBase, TimeScale scale, void*) {
  if (timeBase == nullptr || timeBase->movie == nullptr || scale <= 0) return 0;
  // Widened before multiplying, as 3000000 units at scale 1000 already pass 32 bits. A duration of
  // 6000 at scale 1000 gives 10000.
  return static_cast<TimeValue>(static_cast<std::int64_t>(timeBase->movie->Duration()) * scale / kMovieTimeScale);
}

void GetMovieNextInterestingTime(Movie movie, std::int16_t flags, std::int16_t numMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed, TimeValue* interestingTime,
                                 TimeValue* interestingDuration) {
  // An answer of -1 means nothing was found, and it stands unless a sample below matches.
  if (interestingTime != nullptr) *interestingTime = -1;
  if (interestingDuration != nullptr) *interestingDuration = 0;
  if (movie == nullptr || (flags & nextTimeMediaSample) == 0 || interestingTime == nullptr) return;
  // No list, or a count that is not positive, places no limit on the media type.
  const bool video = whichMediaTypes == nullptr || numMediaTypes <= 0 ||
                     std::find(whichMediaTypes, whichMediaTypes + numMediaTypes, VideoMediaType) !=
                         whichMediaTypes + numMediaTypes;
  if (!video) return;
  const bool edgeCounts = (flags & nextTimeEdgeOK) != 0;
  // Takes the first match, so it relies on the sample times ascending. With samples at 0, 0.04 and
  // 0.08 seconds, which are 0, 24 and 48, a search from 24 finds 48, or 24 itself if
  // nextTimeEdgeOK is set.
  for (double seconds : HostOf(movie)->Media().VideoSampleTimes()) {
    const TimeValue sample = TimeValueOf(seconds);
    if (sample > time || (edgeCounts && sample == time)) {
      *interestingTime = sample;
      return;
    }
  }
}

void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device) {
  if (movie != nullptr) HostOf(movie)->SetGWorld(port, device);
}

void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device) {
  if (movie != nullptr) HostOf(movie)->GetGWorld(port, device);
}

void GetMovieBox(Movie movie, Rect* box) {
  if (movie != nullptr && box != nullptr) *box = HostOf(movie)->Box();
}

void SetMovieBox(Movie movie, const Rect* box) {
  if (movie != nullptr && box != nullptr) HostOf(movie)->SetBox(*box);
}

void SetMovieDrawingCompleteProc(Movie movie, long, MovieDrawingCompleteUPP procedure, long refCon) {
  if (movie != nullptr) HostOf(movie)->SetDrawingComplete(procedure, refCon);
}

QTCallBack NewCallBack(TimeBase timeBase, std::int16_t callBackType) {
  if (timeBase == nullptr || timeBase->movie == nullptr) return nullptr;
  if (callBackType != callBackAtTime && callBackType != callBackAtExtremes) return nullptr;
  // Starts unarmed and without a procedure, so it cannot fire before CallMeWhen. The caller owns
  // it and frees it with DisposeCallBack.
  auto* callBack = new QTCallBackHeader{timeBase->movie, callBackType};
  timeBase->movie->AddCallBack(callBack);
  return callBack;
}

OSErr CallMeWhen(QTCallBack callBack, QTCallBackUPP procedure, long refCon, long param1, long param2, long param3) {
  if (callBack == nullptr || procedure == nullptr) return paramErr;
  if (callBack->movie == nullptr) return invalidMovie;
  // Overwrites the earlier request, so a callback has at most one pending at a time.
  callBack->procedure = procedure;
  callBack->refCon = refCon;
  callBack->param1 = param1;
  callBack->param2 = param2;
  callBack->param3 = param3;
  callBack->armed = true;
  return noErr;
}

void DisposeCallBack(QTCallBack callBack) {
  if (callBack == nullptr) return;
  // Has to come before the delete, or the movie's list would keep a pointer to freed memory.
  if (callBack->movie != nullptr) callBack->movie->RemoveCallBack(callBack);
  delete callBack;
}
