/*
 * Supplies the neutral services, the pointer to the installed ones and the text lookup built on
 * the game's string resources. The services pointer and one random generator are shared by the
 * whole program. A text is asked of the game services first and taken from the table here only
 * when they give nothing, and the formatting functions then fill in its placeholders.
 */
#include "player_services.h"

#include <unistd.h>

#include <chrono>
#include <random>

#include "game_services.h"

namespace {

PlayerServices neutralServices;
// Never null, because setPlayerServices puts the neutral object back for a null argument;
// playerServices can therefore dereference it unchecked.
PlayerServices* installedServices = &neutralServices;

// Created and seeded on first use. Every services object that keeps the default randomize and
// randomNumber draws from this one sequence.
std::mt19937& randomSource() {
  static std::mt19937 source(std::random_device{}());
  return source;
}

struct PlayerStringEntry {
  int id;
  const char* text;
};

// The wording of these parts; the application's resource module may word
// them otherwise.
constexpr PlayerStringEntry kPlayerStrings[] = {
    {63, "Close"},
    {101, "Start the rated game?"},
    {107, "Draw against %s."},
    {108, "You beat %s."},
    {109, "You lost to %s."},
    {110, "Your rating rises by %d to %d."},
    {111, "Your rating falls by %d to %d."},
    {112, "Your rating stays at %d."},
    {113, "Your %s rating rises by %d to %d."},
    {114, "Your %s rating falls by %d to %d."},
    {115, "Your %s rating stays at %d."},
    {116, "blitz"},
    {117, "rapid"},
    {118, "standard"},
    {129, "%s beat %s."},
    {130, "%s lost to %s."},
    {131, "%s drew with %s."},
    {132, "%s's rating rises by %d to %d."},
    {133, "%s's rating falls by %d to %d."},
    {134, "%s's rating stays at %d."},
    {135, "%s rating rises by %d to %d."},
    {136, "%s rating falls by %d to %d."},
    {137, "%s rating stays at %d."},
    {159, "Provisional rating after %d of %d games."},
    {174, "%s - %s %s"},
    {176, "There are no adjourned games."},
    {177, "The game was adjourned."},
    {270, "There is no personality of that name to delete."},
    {271, "A personality that came with the game can be neither deleted nor overwritten."},
    {272, "The personality file could not be deleted."},
    {273, "A personality of this name exists. Replace it?"},
    {279, "Please give the personality a name."},
    {280, "Delete this personality?"},
    {305, "The personality file could not be written."},
    {308, "The personality could not be loaded."},
    {356, "\"%s\" cannot name a personality."},
    {420, "Adjourned games"},
    {422, "Congratulations! Print your certificate?"},
    {572, "Rated game"},
    {573, "Rated Games"},
    {574, "Adjourn the rated game before leaving it?"},
    {1001, "Cancel"},
    {1052, "Style"},
    {1053, "Positional"},
    {1054, "Material"},
    {1055, "Engine"},
    {1056, "Filters"},
    {1057, "Biography"},
    {1250, "Black"},
    {1251, "White"},
    {1252, "Random"},
    {1253, "Rated game"},
    {1254, "Minutes"},
    {1255, "Moves"},
    {1256, "Seconds per move"},
    {1257, "Seconds"},
    {1258, "In minutes"},
    {1259, "None"},
    {1299, "Rating: %d"},
    {10160, "The test script's time control cannot be used: %s"},
};

// An id missing from the table gives an empty text, which playerText passes on.
const char* ownText(int id) {
  for (const PlayerStringEntry& entry : kPlayerStrings)
    if (entry.id == id) return entry.text;
  return "";
}

}  // namespace

std::uint64_t PlayerServices::physicalMemory() {
  // sysconf returns -1 for a value it cannot tell, and the product is formed in 64 bits so that it
  // does not overflow a 32-bit long.
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void PlayerServices::randomize() {
  randomSource().seed(static_cast<std::mt19937::result_type>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
}

int PlayerServices::randomNumber(int range) {
  // A range below 1 would give the distribution an upper end below its lower one, which is
  // undefined. Both ends are inclusive, so a range of 6 yields 0 to 5.
  if (range < 1) return 0;
  return std::uniform_int_distribution<int>(0, range - 1)(randomSource());
}

PlayerServices& playerServices() { return *installedServices; }

PlayerServices* setPlayerServices(PlayerServices* services) {
  // Returning the old pointer lets ScopedPlayerServices objects nest, each restoring what it
  // found.
  PlayerServices* previous = installedServices;
  installedServices = services != nullptr ? services : &neutralServices;
  return previous;
}

std::string playerText(int id) {
  std::string text = gameServices().stringResource(id);
  if (text.empty()) text = ownText(id);
  return text;
}

// Id 110 with "12" and "1512" gives "Your rating rises by 12 to 1512."; numbers must arrive
// already converted to text.
std::string playerTextFormatted(int id, const std::vector<std::string>& arguments) {
  const std::string format = playerText(id);
  std::string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Any other "%", also one at the very end, is copied as it stands.
    const bool placeholder = format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd');
    if (!placeholder) {
      text += format[i];
      continue;
    }
    // A placeholder without an argument vanishes from the text, and surplus arguments are ignored.
    if (next < arguments.size()) text += arguments[next++];
    ++i;
  }
  return text;
}

std::string playerTextFormatted(int id, const std::string& first, const std::string& second,
                                const std::string& third) {
  // Three arguments are passed even when fewer were given; the empty ones matter only if the text
  // has placeholders for them.
  return playerTextFormatted(id, std::vector<std::string>{first, second, third});
}
