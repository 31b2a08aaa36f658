/*
 * Decodes menu bar and menu resources, stored big-endian, into plain structures. Both functions
 * read through a Reader that checks the remaining length before each step, and they return nothing
 * at all unless the data is well formed and used up to its last byte.
 */
#include "MenuResources.h"

namespace shell {

namespace {

constexpr std::size_t kMenuFixedSize = 14;  // id to the enabled flags

// Keeps offset_ at or below size_, so the subtraction size_ - offset_ cannot wrap around. It
// borrows the bytes, which must outlive it.
class Reader {
 public:
  Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  bool Word(std::uint16_t& value) {
    if (size_ - offset_ < 2) return false;
    // The high byte comes first: 0x01 0x80 gives 0x0180, or 384.
    value = static_cast<std::uint16_t>(bytes_[offset_] << 8 | bytes_[offset_ + 1]);
    offset_ += 2;
    return true;
  }
  bool Long(std::uint32_t& value) {
    std::uint16_t high = 0, low = 0;
    if (!Word(high) || !Word(low)) return false;
    value = std::uint32_t(high) << 16 | low;
    return true;
  }
  bool Byte(std::uint8_t& value) {
    if (offset_ >= size_) return false;
    value = bytes_[offset_++];
    return true;
  }
  bool Pascal(std::string& text) {
    std::uint8_t length = 0;
    // A Pascal string is a length byte followed by that many characters. On failure the length
    // byte has already been taken, so callers give up rather than retry.
    if (!Byte(length) || size_ - offset_ < length) return false;
    text.assign(reinterpret_cast<const char*>(bytes_ + offset_), length);
    offset_ += length;
    return true;
  }
  bool AtEnd() const { return offset_ == size_; }
  // The next byte without taking it; false at the end.
  bool Peek(std::uint8_t& value) const {
    if (offset_ >= size_) return false;
    value = bytes_[offset_];
    return true;
  }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace

std::optional<std::vector<std::int16_t>> ReadMenuBarResource(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr) return std::nullopt;
  Reader reader(bytes, size);
  std::uint16_t count = 0;
  if (!reader.Word(count)) return std::nullopt;
  std::vector<std::int16_t> ids;
  for (std::uint16_t n = 0; n < count; ++n) {
    std::uint16_t id = 0;
    if (!reader.Word(id)) return std::nullopt;
    ids.push_back(static_cast<std::int16_t>(id));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return ids;
}

std::optional<MenuResource> ReadMenuResource(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size < kMenuFixedSize) return std::nullopt;
  Reader reader(bytes, size);
  MenuResource menu;
  std::uint16_t id = 0, ignored = 0;
  std::uint32_t enabled = 0;
  if (!reader.Word(id) || !reader.Word(ignored) || !reader.Word(ignored) || !reader.Word(ignored) ||
      !reader.Word(ignored) || !reader.Long(enabled) || !reader.Pascal(menu.title)) {
    return std::nullopt;
  }
  menu.id = static_cast<std::int16_t>(id);
  // Each item starts with its text length, so a zero there marks the end of the list; an item with
  // empty text cannot occur.
  for (std::uint8_t next = 0; reader.Peek(next) && next != 0;) {
    MenuItemResource item;
    std::uint8_t icon = 0, mark = 0, style = 0;
    if (!reader.Pascal(item.text) || !reader.Byte(icon) || !reader.Byte(item.key) || !reader.Byte(mark) ||
        !reader.Byte(style)) {
      return std::nullopt;
    }
    const std::size_t number = menu.items.size() + 1;
    // Bit 0 of the flags belongs to the menu as a whole, so item 1 uses bit 1: flags of 0x05
    // enable item 2 but not item 1. Items from 32 on have no bit and count as enabled.
    item.enabled = number >= 32 || (enabled >> number & 1) != 0;
    menu.items.push_back(std::move(item));
  }
  // The loop also stops when the data runs out, so the closing zero byte is checked here and
  // nothing may follow it.
  std::uint8_t end = 1;
  if (!reader.Byte(end) || end != 0 || !reader.AtEnd()) return std::nullopt;
  return menu;
}

}  // namespace shell
