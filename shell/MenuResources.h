// The menu bar resources: 'MBAR' (a 16-bit count, then that many menu ids)
// and 'MENU' (id, width, height, definition id, filler, enabled-items
// flags, the title as a Pascal string, then each item as a Pascal string
// with its icon, keyboard equivalent, mark and style bytes, and a zero
// byte after the last item). Numbers are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct MenuItemResource {
  std::string text;  // Mac Roman
  std::uint8_t key = 0;
  bool enabled = true;
};

struct MenuResource {
  std::int16_t id = 0;
  std::string title;  // Mac Roman
  std::vector<MenuItemResource> items;
};

// Nothing for bytes cut short or with bytes left after the closing zero.
std::optional<std::vector<std::int16_t>> ReadMenuBarResource(const std::uint8_t* bytes, std::size_t size);
std::optional<MenuResource> ReadMenuResource(const std::uint8_t* bytes, std::size_t size);

}  // namespace shell
