// The CUPS printers, through the `lpstat` and `lp` programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace printhost {

// The destinations of `lpstat -e` output: one name a line, blank lines
// and names with control characters dropped.
std::vector<std::string> ParsePrinterList(std::string_view lpstatOutput);
// The name `lpstat -d` output gives as the system default ("system default
// destination: NAME"); empty when there is none or the text is another.
std::string ParseDefaultPrinter(std::string_view lpstatOutput);

// The printers, the system default first; empty when `lpstat` cannot run.
std::vector<std::string> ListPrinters();

// Sends the PDF file (an absolute path) to the printer with `lp`; false
// when `lp` cannot start or reports failure.
bool SendToPrinter(const std::string& printer, std::uint32_t copies, const std::string& pdfPath);

}  // namespace printhost
