/*
 * Builds a movie from a file, from a block of memory or through an importer, and keeps it in
 * mMovie, which is null while nothing is loaded. The memory routes differ in who owns the bytes:
 * mData merely points at a caller's block, while mDataCopy owns a private copy. Unload returns the
 * fields to their initial values and runs at the start of each route, so a failed load also loses
 * the movie that was there before.
 */
#include "CQuickTimeMovie.h"

#include <cstring>
#include <new>

#include "CSessionManager.h"
#include "CSystemUtilities.h"

namespace {

// The name as the movie reader sees a file name: at most 255 characters.
std::string ShortName(const CString& name) { return std::string(name.Left(255).GetUTF8()); }

}  // namespace

CQuickTimeMovie::CQuickTimeMovie() { CSessionManager::EnterSession(CSessionManager::kSessionQuickTime); }

CQuickTimeMovie::~CQuickTimeMovie() {
  // The movie goes first, because leaving the session may call ExitMovies, and QuickTime must
  // still be entered when a movie is disposed of.
  Unload();
  CSessionManager::ExitSession(CSessionManager::kSessionQuickTime);
}

OSErr CQuickTimeMovie::Load(const CFile& file) {
  Unload();
  std::int16_t refNum = 0;
  if (const OSErr error = OpenMovieFile(file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(), &refNum, fsRdPerm)) {
    return error;
  }
  const OSErr error = NewMovieFromFile(&mMovie, refNum, nullptr, nullptr, newMovieActive, nullptr);
  // The reference is needed only while the movie is built, so it is closed on success and failure
  // alike.
  CloseMovieFile(refNum);
  return error;
}

bool CQuickTimeMovie::UsesPointerMethod() {
  static const bool usesPointers = !CSystemUtilities::HasQuickTime5();
  return usesPointers;
}

OSErr CQuickTimeMovie::Load(const void* data, unsigned long size, const CString& name, bool hold) {
  // A failed attempt in place falls through to the copy, so the caller sees only the copy's error.
  // mHeld is set last because both routes call Unload, which clears it.
  if (!UsesPointerMethod() || CreateMovieFromData(data, size, name) != noErr) {
    if (const OSErr error = CreateMovieFromHandle(data, size, name)) return error;
  }
  // Memory here is never paged out behind the program's back, so holding
  // it only marks it held.
  mHeld = hold;
  return noErr;
}

OSErr CQuickTimeMovie::CreateMovieFromData(const void* data, unsigned long size, const CString& name) {
  Unload();
  if (const OSErr error = NewMovieFromMemory(&mMovie, data, size, ShortName(name), newMovieActive)) return error;
  mData = data;
  mDataSize = static_cast<std::uint32_t>(size);
  return noErr;
}

OSErr CQuickTimeMovie::TakeCopy(const void* data, unsigned long size, std::unique_ptr<std::uint8_t[]>* copy) {
  // A size of 0 still allocates one byte, so a null pointer here can only mean that memory ran
  // out. The block starts zeroed and stays so when data is null.
  copy->reset(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]());
  if (*copy == nullptr) return memFullErr;
  if (size != 0 && data != nullptr) std::memcpy(copy->get(), data, size);
  return noErr;
}

OSErr CQuickTimeMovie::CreateMovieFromHandle(const void* data, unsigned long size, const CString& name) {
  Unload();
  std::unique_ptr<std::uint8_t[]> copy;
  if (const OSErr error = TakeCopy(data, size, &copy)) return error;
  if (const OSErr error = NewMovieFromMemory(&mMovie, copy.get(), size, ShortName(name), newMovieActive)) {
    return error;
  }
  // Moving the pointer does not move the bytes, so the address the movie was given stays good. On
  // the error path above, the local copy frees itself.
  mDataCopy = std::move(copy);
  mData = mDataCopy.get();
  mDataSize = static_cast<std::uint32_t>(size);
  return noErr;
}

OSErr CQuickTimeMovie::ImportTrackFromData(const void* data, unsigned long size, unsigned long fileType) {
  Unload();
  std::unique_ptr<std::uint8_t[]> copy;
  if (const OSErr error = TakeCopy(data, size, &copy)) return error;
  const OSErr error = ImportMovieFromMemory(&mMovie, copy.get(), size, static_cast<OSType>(fileType));
  // The copy stays as long as the movie may read it.
  if (error == noErr) mDataCopy = std::move(copy);
  return error;
}

OSErr CQuickTimeMovie::ImportTrackFromFile(CFile& file, unsigned long fileType) {
  Unload();
  if (!HasMovieImporter(static_cast<OSType>(fileType))) return memFullErr;
  return ImportMovieFromFile(&mMovie, file.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(),
                             static_cast<OSType>(fileType));
}

void CQuickTimeMovie::Unload() {
  // Disposed of before mDataCopy is freed, since the movie may still read those bytes.
  if (mMovie != nullptr) DisposeMovie(mMovie);
  mMovie = nullptr;
  mDataCopy.reset();
  mData = nullptr;
  mDataSize = 0;
  mHeld = false;
}

long CQuickTimeMovie::GetMovieNumberOfFrames() const {
  if (mMovie == nullptr) return 0;
  const OSType video = VideoMediaType;
  long frames = 0;
  TimeValue time = 0;
  // The edge flag lets the first search count a sample lying exactly at time 0; later searches
  // drop it so that they move on. Samples at 0, 20 and 40 are found in turn, then the time turns
  // negative and the result is 3.
  std::int16_t flags = nextTimeMediaSample | nextTimeEdgeOK;
  for (;;) {
    GetMovieNextInterestingTime(mMovie, flags, 1, &video, time, 0, &time, nullptr);
    if (time < 0) return frames;
    ++frames;
    flags = nextTimeMediaSample;
  }
}

TimeValue CQuickTimeMovie::GetMovieStartTime() const {
  if (mMovie == nullptr) return 0;
  return GetTimeBaseStartTime(GetMovieTimeBase(mMovie), GetMovieTimeScale(mMovie), nullptr);
}

TimeValue CQuickTimeMovie::GetMovieEndTime() const {
  if (mMovie == nullptr) return 0;
  return GetTimeBaseStopTime(GetMovieTimeBase(mMovie), GetMovieTimeScale(mMovie), nullptr);
}

std::int32_t CQuickTimeMovie::GetMovieDurationMS() const {
  if (mMovie == nullptr) return 0;
  // The product needs 64 bits: a duration of 3,000,000 at scale 600 gives 3,000,000,000 before the
  // division brings it to 5,000,000 ms.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(GetMovieDuration(mMovie)) * 1000 /
                                   GetMovieTimeScale(mMovie));
}
