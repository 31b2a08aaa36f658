/*
 * Calls Authorization Services through function pointers that are looked up by name in
 * Security.framework on each call, with no pointer kept between calls. AuthorizationCreate stores
 * the session reference in mAuthorization, and the methods for copying rights, running a tool and
 * freeing pass that reference on. A successful create therefore has to come before the other
 * three.
 */
#include "CCCFNetwork.h"

#include "CSystemUtilities.h"

namespace {

// Function is a plain function type, such as the local Create alias. The cast gives the compiler
// nothing to check, so an alias has to match the platform's declaration exactly, or the call
// passes its arguments wrongly.
template <class Function>
Function* Find(const char* name) {
  return reinterpret_cast<Function*>(
      CSystemUtilities::GetFrameworkFunction(CString("Security.framework"), CString(name)));
}

}  // namespace

OSStatus CCCFNetwork::AuthorizationCreate(AuthorizationItemSet* rights, const AuthorizationItemSet* environment,
                                          unsigned long flags) {
  using Create = OSStatus(const AuthorizationItemSet*, const AuthorizationItemSet*, AuthorizationFlags,
                          AuthorizationRef*);
  Create* create = Find<Create>("AuthorizationCreate");
  // A failed lookup leaves mAuthorization as it was.
  if (create == nullptr) return errAuthorizationInternal;
  return create(rights, environment, static_cast<AuthorizationFlags>(flags), &mAuthorization);
}

OSStatus CCCFNetwork::AuthorizationCopyRights(const AuthorizationItemSet* rights,
                                              const AuthorizationItemSet* environment, unsigned long flags,
                                              AuthorizationItemSet** authorizedRights) {
  using CopyRights = OSStatus(AuthorizationRef, const AuthorizationItemSet*, const AuthorizationItemSet*,
                              AuthorizationFlags, AuthorizationItemSet**);
  CopyRights* copyRights = Find<CopyRights>("AuthorizationCopyRights");
  if (copyRights == nullptr) return errAuthorizationInternal;
  return copyRights(mAuthorization, rights, environment, static_cast<AuthorizationFlags>(flags), authorizedRights);
}

OSStatus CCCFNetwork::AuthorizationExecuteWithPrivileges(const char* toolPath, unsigned long options,
                                                         const char** arguments, std::FILE** pipe) {
  using Execute = OSStatus(AuthorizationRef, const char*, AuthorizationFlags, const char**, std::FILE**);
  Execute* execute = Find<Execute>("AuthorizationExecuteWithPrivileges");
  if (execute == nullptr) return errAuthorizationInternal;
  return execute(mAuthorization, toolPath, static_cast<AuthorizationFlags>(options), arguments, pipe);
}

OSStatus CCCFNetwork::AuthorizationFree(unsigned long flags) {
  using Free = OSStatus(AuthorizationRef, AuthorizationFlags);
  // Within this method the local name hides the C library's free.
  Free* free = Find<Free>("AuthorizationFree");
  if (free == nullptr) return errAuthorizationInternal;
  return free(mAuthorization, static_cast<AuthorizationFlags>(flags));
}
