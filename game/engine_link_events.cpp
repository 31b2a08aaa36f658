/*
 * Forwards the caller's report synchronously, by reference, keeping no copy.
 */
#include "engine_link_events.h"

#include "game_services.h"

void engineLinkReportEnd(const EngineLinkEnd& end) { gameServices().engineLinkEnded(end); }
