/*
 * Wraps system and kit calls so that most failures come back as false or 0 rather than as an error
 * code. Reachability goes through a framework function found by name at run time and kept in
 * static members shared by all callers. The suppress file is looked for on every host check,
 * before that lookup, so adding or removing it takes effect without a restart.
 */
#include "CInternetUtilities.h"

#include <cstdio>

#include "CFileUtilities.h"
#include "CSystemUtilities.h"
#include "InternetServices.h"
#include "ProgramRunner.h"

const char* const CInternetUtilities::kNetworkTestSuppress = "ForceNoNetwork";
const char* const CInternetUtilities::kNetworkTestHost = "www.debian.org";

SCNetworkCheckReachabilityByNameProcPtr CInternetUtilities::mSCNetworkCheckReachabilityByName = nullptr;
bool CInternetUtilities::mReachabilityLookedUp = false;

bool CInternetUtilities::IsHostReachable(const CString& host) {
  if (NetworkSuppressed()) return false;
  if (!mReachabilityLookedUp) {
    mSCNetworkCheckReachabilityByName = reinterpret_cast<SCNetworkCheckReachabilityByNameProcPtr>(
        CSystemUtilities::GetFrameworkFunction(CString("SystemConfiguration.framework"),
                                               CString("SCNetworkCheckReachabilityByName")));
    // Set even when the lookup fails, so a missing function is not searched for again and later
    // calls return false.
    mReachabilityLookedUp = true;
  }
  if (mSCNetworkCheckReachabilityByName == nullptr) return false;
  uint32_t flags = 0;
  // A host that would first need a connection to be set up counts as unreachable.
  return mSCNetworkCheckReachabilityByName(host.GetUTF8(), &flags) && (flags & kSCNetworkFlagsReachable) != 0 &&
         (flags & kSCNetworkFlagsConnectionRequired) == 0;
}

bool CInternetUtilities::NetworkSuppressed() {
  return CFileUtilities::GetFileInAppFolder(CString(kNetworkTestSuppress)).Exists();
}

bool CInternetUtilities::IsNetworkAvailable(NetworkType type) {
  switch (type) {
    case kNetworkTypeIP:
      return GetIPAddress(-1) != 0;
    case kNetworkTypeInternet:
      return IsHostReachable(CString(kNetworkTestHost));
  }
  return false;
}

CString CInternetUtilities::ConvertIPAddress(unsigned long ip) {
  // Four three-digit parts, three dots and the terminator fill exactly 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(ip >> 24 & 0xFF), static_cast<int>(ip >> 16 & 0xFF),
                static_cast<int>(ip >> 8 & 0xFF), static_cast<int>(ip & 0xFF));
  return CString(text);
}

unsigned long CInternetUtilities::ConvertIPAddress(const CString& text, bool resolve) {
  const char* at = text.GetUTF8();
  if (resolve) {
    uint32_t address = 0;
    return OTInetStringToAddress(at, address) == 0 ? address : 0;
  }
  unsigned long address = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && *at++ != '.') break;
    unsigned value = 0;
    int digits = 0;
    // The value test ends the loop once 255 is passed, so a long run of digits cannot overflow:
    // "3000" stops at 300 and is then rejected.
    for (; *at >= '0' && *at <= '9' && value <= 255; ++at, ++digits) value = value * 10 + unsigned(*at - '0');
    if (digits == 0 || value > 255) break;
    // Part 0 is shifted by 24 bits and part 3 by 0, so "7.300" keeps 7 and returns 0x07000000.
    address |= static_cast<unsigned long>(value) << (24 - 8 * part);
  }
  return address;
}

unsigned long CInternetUtilities::GetIPAddress(long interfaceIndex) {
  InetInterfaceInfo info;
  return OTInetGetInterfaceInfo(info, static_cast<int32_t>(interfaceIndex)) == 0 ? info.address : 0;
}

OSStatus CInternetUtilities::LaunchURL(const CString& url) {
  if (url.IsEmpty()) return paramErr;
  // The address goes to the opener as one argument, never through a shell.
  return processhost::OpenWithPreferredApplication(url.GetUTF8()) ? noErr : memFullErr;
}
