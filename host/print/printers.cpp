// The CUPS printers: listed by `lpstat`, printed to by `lp`.
#include "printers.h"

#include <algorithm>
#include <string>

#include "ProgramRunner.h"

namespace printhost {
namespace {

// The cast keeps bytes above 0x7F, as in UTF-8 names, from comparing as negative and being taken
// for control characters.
bool HasControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string_view TrimmedLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    visit(TrimmedLine(text.substr(0, end)));
    // Needed for a last line without a newline: npos + 1 wraps to 0, so nothing would be removed
    // and the loop would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::vector<std::string> ParsePrinterList(std::string_view lpstatOutput) {
  std::vector<std::string> printers;
  ForEachLine(lpstatOutput, [&](std::string_view line) {
    if (line.empty() || HasControlCharacters(line)) return;
    // A repeated name keeps its first place.
    if (std::find(printers.begin(), printers.end(), line) == printers.end()) printers.emplace_back(line);
  });
  return printers;
}

std::string ParseDefaultPrinter(std::string_view lpstatOutput) {
  static constexpr std::string_view kPrefix = "system default destination:";
  std::string name;
  ForEachLine(lpstatOutput, [&](std::string_view line) {
    // The first usable name wins; later lines are skipped.
    if (!name.empty() || line.substr(0, kPrefix.size()) != kPrefix) return;
    const std::string_view rest = TrimmedLine(line.substr(kPrefix.size()));
    if (!HasControlCharacters(rest)) name = rest;
  });
  return name;
}

std::vector<std::string> ListPrinters() {
  std::string output;
  if (!processhost::RunAndCapture({"lpstat", "-e"}, output)) return {};
  std::vector<std::string> printers = ParsePrinterList(output);
  // Without an answer about the default, the list stays in the order `lpstat` gave.
  if (printers.empty() || !processhost::RunAndCapture({"lpstat", "-d"}, output)) return printers;
  const auto chosen = std::find(printers.begin(), printers.end(), ParseDefaultPrinter(output));
  // Moves the default to the front and keeps the others in order: a, b, c with default c becomes
  // c, a, b.
  if (chosen != printers.end()) std::rotate(printers.begin(), chosen, chosen + 1);
  return printers;
}

bool SendToPrinter(const std::string& printer, std::uint32_t copies, const std::string& pdfPath) {
  // The path is absolute, so `lp` never takes it for an option.
  if (pdfPath.empty() || pdfPath.front() != '/') return false;
  std::string output;
  // Starts as a failure, so only a reported exit status of 0 counts as success.
  int status = -1;
  return processhost::RunAndCapture({"lp", "-d", printer, "-n", std::to_string(copies), pdfPath}, output, &status) &&
         status == 0;
}

}  // namespace printhost
