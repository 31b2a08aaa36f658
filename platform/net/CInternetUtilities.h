// Network facts and conversions of the library: whether a host can be
// reached, IPv4 addresses as numbers and dotted text, the machine's
// interface addresses, and opening a URL with the user's preferred
// application.
#pragma once

#include "CString.h"
#include "InternetServices.h"
#include "MacTypes.h"

enum NetworkType : long {
  kNetworkTypeIP = 0,        // an IP interface with an address
  kNetworkTypeInternet = 1,  // the test host on the internet can be reached
};

class CInternetUtilities {
 public:
  // False when a file "ForceNoNetwork" exists next to the application, when
  // the host does not resolve, or when there is no route to it.
  static bool IsHostReachable(const CString& host);
  static bool IsNetworkAvailable(NetworkType type);

  // "a.b.c.d", high byte first.
  static CString ConvertIPAddress(unsigned long ip);
  // Without resolve: up to four decimal bytes separated by dots, high byte
  // first; reading stops at the first part that is not a number from 0 to
  // 255, and the bytes not read stay 0. With resolve: the first IPv4 address
  // of the name or dotted text. 0 on failure.
  static unsigned long ConvertIPAddress(const CString& text, bool resolve);
  // The IPv4 address of the interface (-1: the default interface), 0 when
  // there is none.
  static unsigned long GetIPAddress(long interfaceIndex);

  // Opens the URL with the user's preferred application: 0, -50 for an empty
  // URL, -108 when the opener cannot be started.
  static OSStatus LaunchURL(const CString& url);

  static const char* const kNetworkTestSuppress;
  static const char* const kNetworkTestHost;

 private:
  static bool NetworkSuppressed();

  // Looked up once, by name, in the system's frameworks.
  static SCNetworkCheckReachabilityByNameProcPtr mSCNetworkCheckReachabilityByName;
  static bool mReachabilityLookedUp;
};
