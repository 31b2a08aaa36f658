// The text state of the current port.
#include "QDText.h"
#include "qd_port.h"

// Without a current port the value is dropped, not kept for a later one.
void TextFont(int16_t family) {
  if (OpaqueGrafPtr* port = qd::CurrentPort()) port->textFont = family;
}

void TextSize(int16_t size) {
  if (OpaqueGrafPtr* port = qd::CurrentPort()) port->textSize = size;
}

void TextFace(Style face) {
  if (OpaqueGrafPtr* port = qd::CurrentPort()) port->textFace = face;
}

// An invalid port reads as 0, so 0 alone does not tell it from a port holding 0.
int16_t GetPortTextFont(CGrafPtr port) { return IsValidPort(port) ? port->textFont : 0; }
int16_t GetPortTextSize(CGrafPtr port) { return IsValidPort(port) ? port->textSize : 0; }
Style GetPortTextFace(CGrafPtr port) { return IsValidPort(port) ? port->textFace : 0; }
