// The factories of the wrappers of the system's control classes.
#pragma once

// Records each with the HIObject class registry (once, at start-up, from
// the control base's own file, so that every program with controls has them).
bool RegisterControlClasses();
