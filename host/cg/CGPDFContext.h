// PDF contexts: CoreGraphics drawing written as the pages of a PDF document.
//
// A PDF context's user space is in points (1/72 inch), its origin at the
// bottom-left corner of the page, y running up. Each page starts with
// CGContextBeginPage, in a fresh drawing state, and ends with
// CGContextEndPage; draw only between the two.
#pragma once

#include "CGContext.h"

// Starts a page of the size of the media box (the context's default media
// box when null). Nothing for a context that is not a PDF context, or
// while a page is open.
void CGContextBeginPage(CGContextRef context, const CGRect* mediaBox);
// Ends the open page; nothing when none is open.
void CGContextEndPage(CGContextRef context);

namespace cghost {

// A PDF context writing to the open file descriptor (which stays the
// caller's), with the media box used by pages begun without one. Null
// when the media box is empty or cairo cannot make the document.
CGContextRef CreatePDFContext(int fileDescriptor, CGRect defaultMediaBox);
// Ends the open page, if any, and writes the rest of the document. 0, or
// ioErr when a write failed or the context is not a PDF context (writes
// failing earlier are reported here too). Later drawing is not kept.
OSStatus ClosePDFContext(CGContextRef context);

}  // namespace cghost
