// Buffered access to an open data fork: a read cache and a write buffer of
// 64 KB each in front of a file reference number that the caller opens and
// closes.
//
// Writes are seen by later reads. Pending bytes are written back before
// every other operation; a write-back error is that operation's result,
// and the bytes stay pending for the next try.
#pragma once

#include "CMemBuffer.h"
#include "MacTypes.h"

class CCachedFile {
 public:
  static constexpr unsigned long kCacheSize = 65536;

  explicit CCachedFile(short refNum);
  // Writes pending bytes back; the reference number stays open.
  virtual ~CCachedFile();

  // The position; always 0.
  OSStatus GetPosition(long& position);
  OSStatus ReadData(void* buffer, unsigned long count, unsigned long& actual);
  OSStatus WriteData(void const* buffer, unsigned long count, unsigned long& actual);
  // Modes 1 from the start, 2 back from the end, 3 from the position; -50
  // for others, -39 for a position beyond the end.
  OSStatus SetPosition(unsigned long mode, long offset);
  OSStatus GetLength(long& length);
  // Writes pending bytes back; the status of doing so.
  OSStatus Flush();

 private:
  OSStatus WriteBack();
  OSStatus ReadDirect(void* buffer, unsigned long count, unsigned long& actual);
  OSStatus WriteDirect(void const* buffer, unsigned long count, unsigned long& actual);
  // Copies written bytes over the cached bytes they replace.
  void UpdateReadCache(unsigned long offset, void const* bytes, unsigned long count);

  short mRefNum;
  unsigned long mPosition = 0;
  CMemBuffer mReadCache;
  unsigned long mReadCacheOffset = 0;
  unsigned long mReadCacheLength = 0;
  CMemBuffer mWriteBuffer;
  unsigned long mWriteBufferOffset = 0;
  unsigned long mPendingLength = 0;
};
