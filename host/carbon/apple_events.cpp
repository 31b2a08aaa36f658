/*
 * Delivers no Apple event: a given reply is emptied, and the error tells the current process
 * (errAEEventNotHandled) from other targets (procNotFound).
 */
#include "AppleEvents.h"

OSErr HostSendAppleEvent(const ProcessSerialNumber* target, AEEventClass, AEEventID, const char*, const AEDesc*,
                         AEDesc* reply) {
  if (target == nullptr) return paramErr;
  if (reply != nullptr) *reply = {typeNull, nullptr};
  const bool toThisProcess = target->highLongOfPSN == 0 && target->lowLongOfPSN == kCurrentProcess;
  return toThisProcess ? OSErr{errAEEventNotHandled} : OSErr{procNotFound};
}
