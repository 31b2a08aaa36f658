// Restoring the displays' colour settings: every active display's gamma
// table goes back to the identity, its calibrated state here.
#include "CGDirectDisplay.h"
#include "display_model.h"

void CGDisplayRestoreColorSyncSettings() {
  const displayhost::TransferTable identity = displayhost::IdentityTransfer();
  for (displayhost::DisplayRecord* record : displayhost::TheModel().order) {
    if (!record->active) continue;
    CGSetDisplayTransferByTable(record->display.id, kDisplayTransferSamples, identity.red.data(), identity.green.data(),
                                identity.blue.data());
  }
}
