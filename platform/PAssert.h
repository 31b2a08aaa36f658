// Whether failed assertions show an alert; the options dialog's debug panel
// saves it and the shell reads it.
#pragma once

class PAssert {
 public:
  static bool ShowAssertAlerts() { return sShowAssertAlerts; }
  static void SetShowAssertAlerts(bool show) { sShowAssertAlerts = show; }

 private:
  static inline bool sShowAssertAlerts = false;
};
