// What the driver's files share.
#pragma once

#include <string_view>

#include "xboard.h"

// Hands a log line to the driver's callback (log flag 1).
void wbLog(const WB_ENGINE* engine, const char* text);
// Logs "<- command" and sends the command with its line feed; the send's
// result, kCFMessagePortIsInvalid for a missing driver.
int wbSendCommand(WB_ENGINE* engine, std::string_view command);
