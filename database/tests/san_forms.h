// The program's move text set beside short algebraic notation (SAN): the
// program writes castling with zeros, "ep" after an en-passant capture, no
// "=" before a promoted piece, "$" for stalemate, and disambiguates by file
// or rank alone over the pseudo-legal moves of a piece kind.
#pragma once

#include <cstring>
#include <string>

namespace sanforms {

// The program's English text written as SAN.
inline std::string asSan(const std::string& text) {
  std::string san;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'e' && i + 1 < text.size() && text[i + 1] == 'p') {
      ++i;
      continue;
    }
    if (c == '$') continue;
    if (std::strchr("QRBN", c) && i > 0 && (text[i - 1] == '1' || text[i - 1] == '8')) san += '=';
    san += c == '0' ? 'O' : c;
  }
  return san;
}

// A piece move without its disambiguation: letter, capture sign, target and suffix.
inline std::string withoutDisambiguation(const std::string& san) {
  if (san.empty() || !std::strchr("NBRQK", san[0])) return san;
  const std::size_t rank = san.find_last_of("12345678");
  if (rank == std::string::npos || rank < 2) return san;
  std::string kept(1, san[0]);
  if (san.find('x') != std::string::npos) kept += 'x';
  return kept + san.substr(rank - 1);
}

}  // namespace sanforms
