// The export half of CImageBuffer::SaveScreenshot: the buffer converted to a
// 32-bit ARGB offscreen and written as a 24-bit PNG with the comment added
// to the picture's information text.
#pragma once

#include <string_view>

#include "CImageBuffer.h"

// Returns 0 or the error of the step that failed; the caller reports
// nothing, as a screenshot's failure is silent.
int32_t ExportScreenshotPng(const CImageBuffer& buffer, std::string_view posixPath, std::string_view comment);
