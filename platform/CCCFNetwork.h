// Authorization Services, looked up by name in Security.framework: the shell
// uses them to run a tool with administrator rights. Each operation returns
// the function's status, or errAuthorizationInternal when the framework or
// the function is missing.
#pragma once

#include <cstdio>

#include "Authorization.h"
#include "CarbonEvents.h"

class CCCFNetwork {
 public:
  CCCFNetwork() = default;
  virtual ~CCCFNetwork() = default;  // does not free the authorization

  OSStatus AuthorizationCreate(AuthorizationItemSet* rights, const AuthorizationItemSet* environment,
                               unsigned long flags);
  OSStatus AuthorizationCopyRights(const AuthorizationItemSet* rights, const AuthorizationItemSet* environment,
                                   unsigned long flags, AuthorizationItemSet** authorizedRights);
  OSStatus AuthorizationExecuteWithPrivileges(const char* toolPath, unsigned long options, const char** arguments,
                                              std::FILE** pipe);
  OSStatus AuthorizationFree(unsigned long flags);

 private:
  AuthorizationRef mAuthorization = nullptr;
};
