// PDF contexts over cairo's PDF surfaces, written to a file descriptor.
#include <cairo-pdf.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "CGPDFContext.h"
#include "cg_context_object.h"

namespace {

// A PDF context carries its page state beside the drawing state.
struct PDFContext : CGContext {
  // The document's last bytes are written while the context is still whole.
  ~PDFContext() override {
    // Finishing flushes through WriteAll, which reads fileDescriptor from this object. After
    // ClosePDFContext it is a second finish, which cairo ignores.
    if (surface != nullptr) cairo_surface_finish(surface);
  }
  int fileDescriptor = -1;
  CGRect defaultMediaBox{};
  bool pageOpen = false;
  bool closed = false;
};

PDFContext* AsPDF(CGContextRef context) { return dynamic_cast<PDFContext*>(context); }

// Cairo hands over the document piece by piece. A write may take fewer bytes than asked: of 4096
// with 1000 taken, data moves on by 1000 and 3096 remain.
cairo_status_t WriteAll(void* closure, const unsigned char* data, unsigned int length) {
  const int fd = static_cast<PDFContext*>(closure)->fileDescriptor;
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin without progress.
    if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

bool Usable(const CGRect& box) { return box.size.width > 0 && box.size.height > 0; }

}  // namespace

// The descriptor is borrowed: it must stay open until the context is closed or destroyed.
CGContextRef cghost::CreatePDFContext(int fileDescriptor, CGRect defaultMediaBox) {
  if (fileDescriptor < 0 || !Usable(defaultMediaBox)) return nullptr;
  auto context = std::unique_ptr<PDFContext>(new (std::nothrow) PDFContext);
  if (context == nullptr) return nullptr;
  context->fileDescriptor = fileDescriptor;
  context->defaultMediaBox = defaultMediaBox;
  // The closure is the raw object pointer, so the context must keep this address for as long as
  // the surface can write.
  context->surface = cairo_pdf_surface_create_for_stream(&WriteAll, context.get(), defaultMediaBox.size.width,
                                                         defaultMediaBox.size.height);
  if (cairo_surface_status(context->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (!StartDrawing(*context)) return nullptr;
  return context.release();
}

void CGContextBeginPage(CGContextRef context, const CGRect* mediaBox) {
  PDFContext* pdf = AsPDF(context);
  if (pdf == nullptr || pdf->pageOpen || pdf->closed) return;
  const CGRect box = mediaBox != nullptr && Usable(*mediaBox) ? *mediaBox : pdf->defaultMediaBox;
  // Cairo wants the size set before anything is drawn on the page.
  cairo_pdf_surface_set_size(pdf->surface, box.size.width, box.size.height);
  if (!cghost::StartDrawing(*pdf)) return;
  cghost::FlipVertically(*pdf, box.size.height);
  // For a box with origin (10, 20), user point (10, 20) lands where (0, 0) would without this
  // shift.
  cairo_translate(pdf->cairo, -box.origin.x, -box.origin.y);
  pdf->pageOpen = true;
}

void CGContextEndPage(CGContextRef context) {
  PDFContext* pdf = AsPDF(context);
  if (pdf == nullptr || !pdf->pageOpen) return;
  cairo_show_page(pdf->cairo);
  pdf->pageOpen = false;
}

OSStatus cghost::ClosePDFContext(CGContextRef context) {
  PDFContext* pdf = AsPDF(context);
  if (pdf == nullptr) return ioErr;
  CGContextEndPage(pdf);
  if (!pdf->closed) {
    cairo_surface_finish(pdf->surface);
    pdf->closed = true;
  }
  // A repeated call skips the finish and reads the same surface status again.
  return cairo_surface_status(pdf->surface) == CAIRO_STATUS_SUCCESS ? noErr : ioErr;
}
