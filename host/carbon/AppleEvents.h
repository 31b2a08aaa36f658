// Apple events to the processes of the process list (Processes.h).
//
// No process of this host receives Apple events: the list holds this
// process alone, and it installs no handlers for them. A send therefore
// reports that the process is not there (procNotFound) or, addressed to
// this process, that nothing handled the event (errAEEventNotHandled), as
// the Mac reports to an application that sends itself an event it does
// not handle. Nothing is delivered, so the parameters are never read.
#pragma once

#include "AEDataModel.h"
#include "Processes.h"

using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;

enum : OSErr { errAEEventNotHandled = -1708 };

// Sends the event of that class and id, its parameters written in the
// Apple-event build notation ("@" standing for `data`), to the process.
// With a reply wanted (`reply` not null) the sender waits for the reply's
// direct object, which lands in `reply`; without one it does not wait.
// paramErr for a null target.
OSErr HostSendAppleEvent(const ProcessSerialNumber* target, AEEventClass eventClass, AEEventID eventID,
                         const char* parameters, const AEDesc* data, AEDesc* reply);
