// Message units: the phrases from which the game builds its natural-language
// texts, found by message number and two selector bytes, with a random
// choice among equivalent wordings. Up to five units are loaded; one is
// current. The files are read whole through the teaching services
// (teaching_services.h) and every index, link and offset in them is checked
// where it is used, so a damaged unit yields empty texts, never a read
// outside its data or an endless walk.
//
// While any unit is loaded, the units serve the chess library's texts
// (text_source.h): its writers select and read them through the same calls.
//
// The table and the current unit are plain globals of the main thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "message_unit_format.h"
#include "text_source.h"

// The longest unit name, without its NUL.
inline constexpr std::size_t kMessageUnitNameLength = 19;
inline constexpr std::size_t kMostMessageUnits = 5;

// One loaded unit: its cell index and string pool, in host order.
class MessageUnit {
 public:
  // The unit of these file contents, or nothing when their sizes do not
  // make a unit: a .CEL shorter than its index, or cells that are not whole.
  static std::optional<MessageUnit> fromFiles(const std::vector<std::uint8_t>& cellFile,
                                              std::vector<std::uint8_t> stringPool);

  // N: message numbers run from 0 to N - 1.
  std::size_t messageCount() const { return firstCells_.size(); }
  std::size_t cellCount() const { return cells_.size(); }
  // kNoCell when the message has none or lies outside the unit.
  std::uint16_t firstCell(unsigned id) const { return id < firstCells_.size() ? firstCells_[id] : kNoCell; }
  // The cell of that index, null outside the cells. A unit holds fewer than
  // kNoCell cells, so the end of a chain is outside them too.
  const MessageCell* cell(std::uint16_t index) const { return index < cells_.size() ? &cells_[index] : nullptr; }

  // The cell of message id whose selector bytes equal the selectors, before
  // any alternative is chosen; null when none matches.
  const MessageCell* find(unsigned id, int selector1, int selector2) const;
  // The wording `pick` steps along the alternative chain from first; null
  // when the chain ends sooner.
  const MessageCell* alternative(const MessageCell& first, int pick) const;
  // The phrase of a cell: nothing without a phrase, or when its offset lies
  // outside the pool or no NUL follows it there.
  std::optional<std::string_view> phrase(const MessageCell& cell) const;

 private:
  std::vector<std::uint16_t> firstCells_;
  std::vector<MessageCell> cells_;
  std::vector<std::uint8_t> pool_;
};

// Loads NAME.CEL and NAME.STR, adds the unit to the table (a unit loaded
// again under its name replaces the loaded one) and makes it current; 1 on
// success, 0 on failure. A failure (a name longer than 19 characters, a
// missing or unreadable file, files that do not make a unit, a sixth unit)
// changes neither the table nor the current unit.
int LoadMessageUnit(const char* name);
// Makes the loaded unit of exactly that name current; with any other name
// no unit is current and every message is empty.
void SetMessageUnit(const char* name);
// Frees every loaded unit; afterwards no unit is current.
void UnloadMessageUnits();
// The unit table: its loaded units, and the current one (null for none).
std::size_t MessageUnitCount();
const MessageUnit* CurrentMessageUnit();

// The phrase of message id under the two selectors, chosen at random among
// its wordings, copied into dst; "" when the current unit has none. Copies
// at most kMessageTextSize bytes (text_source.h) with the NUL, the size dst
// must hold. Returns dst.
char* get_message(unsigned id, int selector1, int selector2, char* dst);
// The same into dst of capacity bytes: a phrase too long for it is cut, and
// a cut never leaves half a brace command. Returns dst.
char* get_message(unsigned id, int selector1, int selector2, char* dst, std::size_t capacity);
