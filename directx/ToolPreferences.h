// The preference files of the input-device calibration tool, imported into
// the application's registry at start-up. A file that is missing, too
// large or cannot be read is skipped; nothing here reports an error.
#pragma once

namespace Vexilon {

// Merges the tool's older configuration file into its current one without
// overwriting what the current one has; the current file is rewritten only
// when that changed it.
void MergeOlderToolConfiguration();
// Replaces the application's calibration key by the tool's, when the
// tool's file has one.
void ImportCalibrations();
// Rebuilds the application's virtual-device key from the tool's
// virtual-device files, merged in name order (a later file wins).
void ImportVirtualDevices();

}  // namespace Vexilon
