// QuickTime movies: movies read from files or memory by FFmpeg, a time base
// per movie on the host's timer clock, pictures drawn into a QuickDraw port,
// sound played on a Sound Manager channel of its own, and callbacks at the
// movie's end or at a time.
//
// A movie advances only inside MoviesTask, on the main thread: that is
// where it draws the picture due, queues sound ahead of time and calls its
// callbacks and its drawing-complete procedure. A callback may dispose of
// its movie (the movie goes once MoviesTask returns).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Files.h"  // fsRdPerm
#include "MacTypes.h"
#include "QuickDraw.h"

// A movie. What a movie is, and how it plays, is the movie layer's: it
// derives from MovieType and is on the list of active movies from its making
// to its disposal.
using Movie = struct MovieType*;

struct MovieType {
  // Decodes and presents what is due, within about maxMilliSecToUse (0: the
  // default slice).
  virtual void Task(long maxMilliSecToUse) = 0;

 protected:
  ~MovieType() = default;
};

// Gives time to the given movie, or to every active movie when it is null.
void MoviesTask(Movie movie, long maxMilliSecToUse);

using TimeValue = std::int32_t;
using TimeScale = std::int32_t;
using Fixed = std::int32_t;
using TimeBase = struct TimeBaseRecord*;
using QTCallBack = struct QTCallBackHeader*;
using QTCallBackProcPtr = void (*)(QTCallBack callBack, long refCon);
using QTCallBackUPP = QTCallBackProcPtr;
using MovieDrawingCompleteProcPtr = OSErr (*)(Movie movie, long refCon);
using MovieDrawingCompleteUPP = MovieDrawingCompleteProcPtr;

inline QTCallBackUPP NewQTCallBackUPP(QTCallBackProcPtr procedure) { return procedure; }
inline MovieDrawingCompleteUPP NewMovieDrawingCompleteUPP(MovieDrawingCompleteProcPtr procedure) { return procedure; }

enum : OSErr {
  invalidMovie = -2010,
  noMovieFound = -2048,
  badComponentSubType = -2009,  // no movie importer for the file type
};

enum : OSType {
  VideoMediaType = 0x76696465,  // 'vide'
  SoundMediaType = 0x736F756E,  // 'soun'
};

enum : std::int16_t {
  callBackAtTime = 1,
  callBackAtExtremes = 4,
};
enum : long {
  triggerTimeFwd = 1,  // callBackAtTime: when the time is reached playing forward
  triggerAtStart = 1,  // callBackAtExtremes
  triggerAtStop = 2,
};
enum : std::int16_t {
  nextTimeMediaSample = 1,
  nextTimeEdgeOK = 0x4000,  // a sample starting at the given time counts
};
enum : std::int16_t { newMovieActive = 1 };
enum : long { movieDrawingCallWhenChanged = 0 };

// The movie toolbox session. EnterMovies may be called again; each call
// needs its ExitMovies.
OSErr EnterMovies();
void ExitMovies();

// Movie files, by their POSIX path (this host's form of a file).
// fnfErr when the file is missing.
OSErr OpenMovieFile(std::string_view posixPath, std::int16_t* refNum, std::int8_t permission);
OSErr CloseMovieFile(std::int16_t refNum);
// The file's movie; noMovieFound when it holds none this host can play.
OSErr NewMovieFromFile(Movie* movie, std::int16_t refNum, std::int16_t* resId, void* resName, std::int16_t newMovieFlags,
                       bool* dataRefWasChanged);

// A movie over `size` bytes at `data`, read in place: the bytes must stay
// valid while the movie lives. The name, when not empty, picks the
// container by its extension, as a file name would.
OSErr NewMovieFromMemory(Movie* movie, const void* data, std::size_t size, std::string_view name,
                         std::int16_t newMovieFlags);

// Movie importers, by the Mac file type of what they read ('WAVE', 'AIFF',
// 'MooV', 'mpg4', 'VfW ', 'MPG3', 'Mp3 ', 'MP3 ', 'MPEG').
bool HasMovieImporter(OSType fileType);
// A movie imported from memory (read in place, as above) or a file;
// badComponentSubType when no importer reads the file type.
OSErr ImportMovieFromMemory(Movie* movie, const void* data, std::size_t size, OSType fileType);
OSErr ImportMovieFromFile(Movie* movie, std::string_view posixPath, OSType fileType);

void DisposeMovie(Movie movie);

// Playing.
void StartMovie(Movie movie);
void StopMovie(Movie movie);
void GoToBeginningOfMovie(Movie movie);
bool IsMovieDone(Movie movie);

// Time, in the movie's time scale (units per second).
TimeScale GetMovieTimeScale(Movie movie);
TimeValue GetMovieDuration(Movie movie);
TimeValue GetMovieTime(Movie movie, void* currentTime);
void SetMovieTimeValue(Movie movie, TimeValue newTime);
TimeBase GetMovieTimeBase(Movie movie);
// The start and stop times of the time base, in `scale` units (the record
// argument is not used).
TimeValue GetTimeBaseStartTime(TimeBase timeBase, TimeScale scale, void* startTime);
TimeValue GetTimeBaseStopTime(TimeBase timeBase, TimeScale scale, void* stopTime);
// The next time from `time` at which a sample of one of the media types
// starts (nextTimeMediaSample; with nextTimeEdgeOK a sample at `time`
// itself counts); -1 when there is none.
void GetMovieNextInterestingTime(Movie movie, std::int16_t interestingTimeFlags, std::int16_t numMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);

// Where pictures go: a port (a window's or an offscreen world of 16 or 32
// bits), in the movie box.
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device);
void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device);
void GetMovieBox(Movie movie, Rect* box);  // the natural size at (0, 0) until set
void SetMovieBox(Movie movie, const Rect* box);
// Called after each picture drawn.
void SetMovieDrawingCompleteProc(Movie movie, long flags, MovieDrawingCompleteUPP procedure, long refCon);

// Callbacks on a movie's time base. callBackAtExtremes with triggerAtStop
// fires each time the playing movie arrives at its end; callBackAtTime with
// triggerTimeFwd and a time (param2, in param3 units per second) fires once
// when the playing movie gets there. A callback outlives its movie; only
// DisposeCallBack frees it, also from inside its own procedure.
QTCallBack NewCallBack(TimeBase timeBase, std::int16_t callBackType);
OSErr CallMeWhen(QTCallBack callBack, QTCallBackUPP procedure, long refCon, long param1, long param2, long param3);
void DisposeCallBack(QTCallBack callBack);

// What can open a file, decided from its name's extension alone (flag
// kQTDontUseDataToFindImporter; the data is never read): the graphics
// importers read PNG, JPEG, BMP and TIFF pictures, the movie importers the
// containers above. fnfErr for a missing file. The file and extension
// types are not used.
enum : std::uint32_t { kQTDontUseDataToFindImporter = 1 };
OSErr CanQuickTimeOpenFile(std::string_view posixPath, OSType fileType, OSType fileNameExtension,
                           bool* outCanOpenWithGraphicsImporter, bool* outCanOpenAsMovie,
                           bool* outPreferGraphicsImporter, std::uint32_t inFlags);

namespace qthost {

// The active movies, which MoviesTask(null) serves in the order they came.
// A movie may leave the list from inside its Task.
void AddActiveMovie(Movie movie);
void RemoveActiveMovie(Movie movie);

// Whether the movie toolbox session is entered.
bool IsMoviesEntered();

}  // namespace qthost
