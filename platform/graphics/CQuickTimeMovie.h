// One QuickTime movie together with the memory it was made from: loaded
// from a file, from a block of memory (read in place, or from a private
// copy) or through a movie importer. Each holder is a user of the QuickTime
// session from its construction to its destruction.
#pragma once

#include <cstdint>
#include <memory>

#include "CFile.h"
#include "CString.h"
#include "MacTypes.h"
#include "Movies.h"

class CQuickTimeMovie {
 public:
  CQuickTimeMovie();
  ~CQuickTimeMovie();
  CQuickTimeMovie(const CQuickTimeMovie&) = delete;
  CQuickTimeMovie& operator=(const CQuickTimeMovie&) = delete;

  // Every loader first unloads what the holder held. Each returns the
  // error of the file or of QuickTime, 0 on success.
  OSErr Load(const CFile& file);
  // Reads the caller's memory in place where the platform allows (the
  // memory must then outlive the movie), else from a private copy. With
  // hold, the data is marked held until unloaded.
  OSErr Load(const void* data, unsigned long size, const CString& name, bool hold);
  // The caller's memory in place; the name's extension picks the reader.
  OSErr CreateMovieFromData(const void* data, unsigned long size, const CString& name);
  // A private copy of the memory.
  OSErr CreateMovieFromHandle(const void* data, unsigned long size, const CString& name);
  // Through the importer of the Mac file type, from a private copy; -108
  // when the copy cannot be made.
  OSErr ImportTrackFromData(const void* data, unsigned long size, unsigned long fileType);
  // -108 when there is no importer for the file type.
  OSErr ImportTrackFromFile(CFile& file, unsigned long fileType);

  bool IsValid() const { return mMovie != nullptr; }
  Movie GetMovie() const { return mMovie; }
  // The bytes the movie reads (the caller's or the private copy) and
  // whether they are held; null, 0 and false for a file.
  const void* GetData() const { return mData; }
  std::uint32_t GetDataSize() const { return mDataSize; }
  bool IsHeld() const { return mHeld; }
  void Unload();

  // The number of video samples (0 without a movie).
  long GetMovieNumberOfFrames() const;
  // Start and stop time of the movie's time base, in its time scale.
  TimeValue GetMovieStartTime() const;
  TimeValue GetMovieEndTime() const;
  std::int32_t GetMovieDurationMS() const;

 private:
  // Whether memory is read in place, decided once for the process.
  static bool UsesPointerMethod();
  OSErr TakeCopy(const void* data, unsigned long size, std::unique_ptr<std::uint8_t[]>* copy);

  Movie mMovie = nullptr;
  std::unique_ptr<std::uint8_t[]> mDataCopy;
  const void* mData = nullptr;
  std::uint32_t mDataSize = 0;
  bool mHeld = false;
};
