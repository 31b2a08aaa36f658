// Compiling message sources into a unit's two files, and writing a loaded
// unit back as source.
//
// The layout is canonical, so the same lines give the same bytes whatever
// their order: messages, selector-1 values and selector-2 values ascend, each
// cell followed by the cells of its other wordings in the order written; each
// distinct phrase is stored once, in the order the cells first use it. N is
// the highest message number + 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "message_source.h"

class MessageUnit;

struct CompiledMessageUnit {
  std::vector<std::uint8_t> cellFile;    // NAME.CEL
  std::vector<std::uint8_t> stringPool;  // NAME.STR
};

// The unit of the entries, or nothing with the reasons in `errors`: more than
// 65,535 cells or more than 255 wordings of one key.
std::optional<CompiledMessageUnit> compileMessageUnit(const std::vector<SourceEntry>& entries,
                                                      std::vector<SourceError>& errors);

// The unit as source text, one line per wording in the order of its chains.
std::string dumpMessageUnit(const MessageUnit& unit);
