/*
 * Buffers reads and writes on a file reference number while keeping its own position, mPosition.
 * The file's mark is set from that position, or from the write buffer's offset, before each
 * transfer, so the mark is not relied on between calls. Consecutive writes collect in one
 * contiguous run that WriteBack sends out; reading, seeking and asking for the length do that
 * first. Written bytes are also copied into the overlapping part of the read cache, which keeps it
 * in step with the file.
 */
#include "CCachedFile.h"

#include <algorithm>
#include <cstring>

#include "Files.h"

CCachedFile::CCachedFile(short refNum) : mRefNum(refNum) {}

// The write-back status is lost here, so a caller that needs it calls Flush beforehand. The
// reference number must still be open at this point.
CCachedFile::~CCachedFile() { WriteBack(); }

OSStatus CCachedFile::GetPosition(long& position) {
  position = static_cast<long>(mPosition);
  return noErr;
}

OSStatus CCachedFile::Flush() { return WriteBack(); }

OSStatus CCachedFile::WriteBack() {
  if (mPendingLength == 0) return noErr;
  OSStatus result = SetFPos(mRefNum, fsFromStart, static_cast<long>(mWriteBufferOffset));
  long count = static_cast<long>(mPendingLength);
  if (result == noErr) result = FSWrite(mRefNum, &count, mWriteBuffer.GetBufferData());
  // A short write counts as a failure, so the next try sends the whole run again from
  // mWriteBufferOffset.
  if (result == noErr && count != static_cast<long>(mPendingLength)) result = ioErr;
  // Bytes that did not reach the file stay pending for the next try.
  if (result != noErr) return result;
  mWriteBuffer.SetBufferSize(0, false);
  mWriteBufferOffset = 0;
  mPendingLength = 0;
  return noErr;
}

OSStatus CCachedFile::ReadDirect(void* buffer, unsigned long count, unsigned long& actual) {
  OSStatus result = SetFPos(mRefNum, fsFromStart, static_cast<long>(mPosition));
  if (result != noErr) return result;
  long read = static_cast<long>(count);
  result = FSRead(mRefNum, &read, buffer);
  // FSRead leaves the number of bytes it delivered in read, even when it stops at the end of the
  // file, so the position advances by what really arrived.
  actual = static_cast<unsigned long>(read);
  mPosition += actual;
  return result;
}

OSStatus CCachedFile::ReadData(void* buffer, unsigned long count, unsigned long& actual) {
  actual = 0;
  const OSStatus written = WriteBack();
  if (written != noErr) return written;
  if (count == 0) return noErr;
  // After a fill, the cache's valid length also sets the size of the next fill. Only an empty
  // cache is sized from the file: a request for the whole file or more bypasses it, and otherwise
  // it gets the file's length up to 65,536 bytes.
  unsigned long cacheSize = mReadCacheLength;
  if (cacheSize == 0) {
    long length = 0;
    if (GetEOF(mRefNum, &length) != noErr) {
      cacheSize = kCacheSize;
    } else if (count >= static_cast<unsigned long>(length)) {
      return ReadDirect(buffer, count, actual);
    } else {
      cacheSize = std::min(static_cast<unsigned long>(length), kCacheSize);
    }
  }
  if (!mReadCache.GrowBufferToSize(cacheSize, false)) return ReadDirect(buffer, count, actual);
  const auto* cache = static_cast<const char*>(mReadCache.GetBufferData());
  // A hit needs the whole range in the cache. With bytes 0 to 65,535 cached, 10 bytes at 65,530
  // would end at 65,540, so the cache is refilled starting at 65,530.
  if (mReadCacheLength > 0 && mPosition >= mReadCacheOffset &&
      mPosition + count <= mReadCacheOffset + mReadCacheLength) {
    std::memcpy(buffer, cache + (mPosition - mReadCacheOffset), count);
    actual = count;
    mPosition += count;
    return noErr;
  }
  if (cacheSize < count) return ReadDirect(buffer, count, actual);
  OSStatus result = SetFPos(mRefNum, fsFromStart, static_cast<long>(mPosition));
  if (result != noErr) return result;
  long read = static_cast<long>(cacheSize);
  result = FSRead(mRefNum, &read, mReadCache.GetBufferData());
  mReadCacheOffset = mPosition;
  mReadCacheLength = static_cast<unsigned long>(read);
  actual = std::min(count, mReadCacheLength);
  std::memcpy(buffer, cache, actual);
  mPosition += actual;
  // Reaching the end while filling the cache is no error when the request
  // itself was met.
  return result == eofErr && actual == count ? OSStatus{noErr} : result;
}

OSStatus CCachedFile::WriteDirect(void const* buffer, unsigned long count, unsigned long& actual) {
  OSStatus result = SetFPos(mRefNum, fsFromStart, static_cast<long>(mPosition));
  if (result != noErr) return result;
  long written = static_cast<long>(count);
  result = FSWrite(mRefNum, &written, buffer);
  actual = static_cast<unsigned long>(written);
  // Must run before mPosition moves, since it needs the offset at which the bytes were written.
  UpdateReadCache(mPosition, buffer, actual);
  mPosition += actual;
  return result;
}

OSStatus CCachedFile::WriteData(void const* buffer, unsigned long count, unsigned long& actual) {
  actual = 0;
  // Runs at most twice. With 60,000 bytes pending, a write of 10,000 exceeds 65,536, so the run is
  // written back and the second pass stores the bytes in an empty buffer. The buffer is grown on
  // each pass because WriteBack sets its size to 0.
  while (true) {
    if (!mWriteBuffer.GrowBufferToSize(kCacheSize, false)) return WriteDirect(buffer, count, actual);
    if (mPendingLength == 0) mWriteBufferOffset = mPosition;
    if (mPendingLength + count <= kCacheSize) {
      auto* pending = static_cast<char*>(mWriteBuffer.GetBufferData());
      // While bytes are pending, mPosition equals mWriteBufferOffset plus mPendingLength, so this
      // appends directly after them. Code that moves the position has to write back first to keep
      // that true.
      std::memcpy(pending + (mPosition - mWriteBufferOffset), buffer, count);
      actual = count;
      UpdateReadCache(mPosition, buffer, count);
      mPosition += count;
      mPendingLength += count;
      return noErr;
    }
    const OSStatus written = WriteBack();
    if (written != noErr) return written;
    if (count > kCacheSize) return WriteDirect(buffer, count, actual);
  }
}

void CCachedFile::UpdateReadCache(unsigned long offset, void const* bytes, unsigned long count) {
  // Copies only the overlap of the two ranges. With 1,000 to 1,500 cached and 200 bytes written at
  // 1,400, the overlap is 1,400 to 1,500, so 100 bytes go to cache offset 400.
  const unsigned long start = std::max(offset, mReadCacheOffset);
  const unsigned long end = std::min(offset + count, mReadCacheOffset + mReadCacheLength);
  if (mReadCacheLength == 0 || start >= end) return;
  auto* cache = static_cast<char*>(mReadCache.GetBufferData());
  std::memcpy(cache + (start - mReadCacheOffset), static_cast<const char*>(bytes) + (start - offset), end - start);
}

OSStatus CCachedFile::SetPosition(unsigned long mode, long offset) {
  // Pending bytes may extend the file, so they have to be written before its length is asked for.
  const OSStatus written = WriteBack();
  if (written != noErr) return written;
  long length = 0;
  OSStatus result = GetEOF(mRefNum, &length);
  long position = static_cast<long>(mPosition);
  switch (mode) {
    case fsFromStart:
      position = offset;
      break;
    case fsFromMark:
      position += offset;
      break;
    case fsFromLEOF:
      // The offset counts backwards from the end: with a length of 100, 30 gives position 70,
      // while 120 goes below zero, which sets the position to 0 and returns eofErr.
      position = result == noErr ? length - offset : 0;
      if (position < 0) {
        mPosition = 0;
        return eofErr;
      }
      break;
    default:
      return paramErr;
  }
  if (position < 0) {
    mPosition = 0;
    return posErr;
  }
  mPosition = static_cast<unsigned long>(position);
  // The new position is already stored when eofErr or a failed GetEOF is reported, so an error
  // here does not mean that the position stayed put.
  return result == noErr && position > length ? OSStatus{eofErr} : result;
}

OSStatus CCachedFile::GetLength(long& length) {
  const OSStatus written = WriteBack();
  if (written != noErr) return written;
  return GetEOF(mRefNum, &length);
}
