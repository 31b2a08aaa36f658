/*
 * Decodes the leading bytes of a version resource one at a time, so the result does not depend on
 * the host's byte order.
 */
#include "CVersionInfo.h"

#include "Resources.h"

namespace {

constexpr ResType kVersType = 0x76657273;  // "vers"
constexpr long kVersionBytes = 6;         // version, stage, pre-release, region

const char* StageName(std::uint8_t stage) {
  switch (stage) {
    case 0x20:
      return "Development";
    case 0x40:
      return "Alpha";
    case 0x60:
      return "Beta";
    default:
      return "Release";
  }
}

}  // namespace

void CVersionInfo::InitFromVersResource(short index) {
  Handle resource = GetIndResource(kVersType, index != 0 ? index : 1);
  if (resource == nullptr && index == 0) resource = GetIndResource(kVersType, 2);
  if (resource == nullptr) return;
  if (GetHandleSize(resource) >= kVersionBytes) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(*resource);
    mMajor = bytes[0];
    // One byte packs two digits: 0x94 gives minor 9 and bug fix 4.
    mMinor = bytes[1] >> 4;
    mBugFix = bytes[1] & 0x0F;
    mStage = bytes[2];
    mPreRelease = bytes[3];
    // High byte first: 0x01 then 0x02 gives 0x0102, or 258.
    mRegion = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    mStageName = CString(StageName(bytes[2]));
  }
  // A resource that is too short is released as well.
  ReleaseResource(resource);
}
