/*
 * Accepts the kinds 0 to 4 by a single upper bound, keeps no state, and answers -50 above that.
 */
#include "CoreServices.h"

OSErr UpdateSystemActivity(std::uint8_t activity) { return activity <= IdleActivity ? 0 : -50; }
