// The numeric version, release stage and region code of a 'vers' resource.
#pragma once

#include <cstdint>

#include "CString.h"

class CVersionInfo {
 public:
  CVersionInfo() = default;
  explicit CVersionInfo(short index) { InitFromVersResource(index); }

  // Reads the index-th 'vers' resource (from 1) of the current resource
  // chain; index 0 reads the first, or the second when there is no first.
  // Without one (or with one too short to hold the version) the fields stay
  // as they are.
  void InitFromVersResource(short index);

  std::uint16_t GetMajor() const { return mMajor; }  // as stored, in BCD
  std::uint16_t GetMinor() const { return mMinor; }
  std::uint16_t GetBugFix() const { return mBugFix; }
  std::uint16_t GetStage() const { return mStage; }  // 0x20, 0x40, 0x60 or 0x80
  std::uint16_t GetPreRelease() const { return mPreRelease; }
  std::uint16_t GetRegion() const { return mRegion; }
  // "Development", "Alpha", "Beta" or "Release" (for any other stage).
  const CString& GetStageName() const { return mStageName; }

 private:
  std::uint16_t mMajor = 0;
  std::uint16_t mMinor = 0;
  std::uint16_t mBugFix = 0;
  std::uint16_t mStage = 0;
  std::uint16_t mPreRelease = 0;
  std::uint16_t mRegion = 0;
  CString mStageName;
};
