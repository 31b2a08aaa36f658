// PDF contexts: pages of their own sizes, and write failures reported when
// the document is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "CGPDFContext.h"

namespace {

class PDFContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = "/tmp/pdf-context-XXXXXX";
    // mkstemp replaces the X's in place, so path_ then holds the real name that TearDown unlinks.
    fd_ = mkstemp(path_.data());
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    close(fd_);
    unlink(path_.c_str());
  }
  std::string Written() const {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // pread takes its own offset, so reading starts at the file's beginning even though the writes
    // have moved the descriptor's position to the end.
    for (off_t at = 0; (got = pread(fd_, buffer, sizeof buffer, at)) > 0; at += got) text.append(buffer, size_t(got));
    return text;
  }
  std::string path_;
  int fd_ = -1;
};

TEST_F(PDFContextTest, PagesTakeTheirOwnMediaBoxes) {
  CGContextRef context = cghost::CreatePDFContext(fd_, CGRectMake(0, 0, 595, 842));
  ASSERT_NE(context, nullptr);
  // Null takes the default box, 595 x 842.
  CGContextBeginPage(context, nullptr);
  CGContextFillRect(context, CGRectMake(10, 10, 20, 20));
  CGContextEndPage(context);
  const CGRect wide = CGRectMake(0, 0, 842, 595);
  CGContextBeginPage(context, &wide);
  CGContextBeginPage(context, &wide);  // one page at a time: ignored
  CGContextEndPage(context);
  // The file is read after closing, since finishing the surface writes the end of the document.
  EXPECT_EQ(cghost::ClosePDFContext(context), noErr);
  CGContextRelease(context);
  const std::string pdf = Written();
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // Three begins make two pages. The search is on plain text, so it depends on how cairo spells
  // its page dictionaries.
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 842 595 ]"), std::string::npos);
}

TEST_F(PDFContextTest, FailedWritesAreReportedOnClosing) {
  // Writing to a read-only descriptor fails, so WriteAll returns an error, which closing finds in
  // the surface's status.
  const int readOnly = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(readOnly, 0);
  CGContextRef context = cghost::CreatePDFContext(readOnly, CGRectMake(0, 0, 100, 100));
  ASSERT_NE(context, nullptr);
  CGContextBeginPage(context, nullptr);
  CGContextFillRect(context, CGRectMake(10, 10, 20, 20));
  EXPECT_EQ(cghost::ClosePDFContext(context), ioErr);
  // The release comes before the descriptor is closed, because the destructor finishes the surface
  // again.
  CGContextRelease(context);
  close(readOnly);
}

TEST_F(PDFContextTest, OtherContextsAndBadArgumentsAreRefused) {
  EXPECT_EQ(cghost::CreatePDFContext(-1, CGRectMake(0, 0, 100, 100)), nullptr);
  // A box without width has no area, so it is refused even with a good descriptor.
  EXPECT_EQ(cghost::CreatePDFContext(fd_, CGRectMake(0, 0, 0, 100)), nullptr);
  std::uint32_t pixels[4] = {};
  CGContextRef bitmap = CGBitmapContextCreate(pixels, 2, 2, 8, 8, nullptr, kCGImageAlphaPremultipliedFirst);
  ASSERT_NE(bitmap, nullptr);
  // Page calls have no status to return, so on a bitmap context they do nothing; closing can
  // answer, and gives ioErr.
  CGContextBeginPage(bitmap, nullptr);
  CGContextEndPage(bitmap);
  EXPECT_EQ(cghost::ClosePDFContext(bitmap), ioErr);
  EXPECT_EQ(cghost::ClosePDFContext(nullptr), ioErr);
  CGContextRelease(bitmap);
}

}  // namespace
