// layout_tool TABLE FOLDER: writes the default layout files
// ("Default(<width>x<height>).LAY") that a new user's layout is copied
// from, one per desktop size the table names, into FOLDER. All of them
// come from one table, so they stay alike: window places are given on a
// 1600 x 1200 desktop and scaled to each desktop.
//
// The table is UTF-8 text, one statement a line ("#" starts a comment):
//   desktop <width> <height>              a desktop to write a file for
//   place <key> <left> <top> <right> <bottom>
//                                         a window's place (1600 x 1200)
//   room <section>                        the statements below are its own
//   windows <key> ...                     the windows it stores (all placed)
//   shown <key> ...                       those of them shown
//   sets "<board set>" "<piece set>" <class>
//   view <size> <angle> <rotation>        the 3D board's view (2720 0 0)
//   offset <x> <y>                        the board's place (0 0)
// A room without sets (lobby, database room) stores no board keys.
//   gradient <top> <bottom>               the wallpaper's colours (hex)
// The files are Windows ini files in Windows Latin 1.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kDesignWidth = 1600;
constexpr double kDesignHeight = 1200;

struct Place {
  long left, top, right, bottom;
};

struct Room {
  std::string section;
  std::vector<std::string> windows;
  std::set<std::string> shown;
  std::string boardSet, pieceSet, setClass = "1";
  std::string view = "2720 0 0";
  std::string offset = "0 0";
  std::string gradient = "ffffff 0";
};

struct Table {
  std::vector<std::pair<long, long>> desktops;
  std::vector<std::string> placeOrder;
  std::map<std::string, Place> places;
  std::vector<Room> rooms;
};

[[noreturn]] void Fail(int line, const std::string& what) {
  std::cerr << "layout_tool: line " << line << ": " << what << "\n";
  std::exit(1);
}

// UTF-8 text of Latin 1 characters as Windows Latin 1 bytes.
std::string Latin1(const std::string& text, int line) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < text.size()) {
      out += static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      Fail(line, "a character outside Latin 1");
    }
  }
  return out;
}

// The words of a line; "..." is one word.
std::vector<std::string> Words(const std::string& text, int line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ' || text[at] == '\t') {
      ++at;
    } else if (text[at] == '"') {
      const std::size_t end = text.find('"', at + 1);
      if (end == std::string::npos) Fail(line, "an unclosed quotation");
      words.push_back(text.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      const std::size_t end = text.find_first_of(" \t", at);
      words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? text.size() : end;
    }
  }
  return words;
}

long Number(const std::string& word, int line) {
  try {
    std::size_t used = 0;
    const long value = std::stol(word, &used);
    if (used == word.size()) return value;
  } catch (const std::exception&) {
  }
  Fail(line, "not a number: " + word);
}

std::string Joined(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

Table Read(std::istream& in) {
  Table table;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (const std::size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    const std::vector<std::string> words = Words(Latin1(text, line), line);
    if (words.empty()) continue;
    const std::string& verb = words[0];
    Room* room = table.rooms.empty() ? nullptr : &table.rooms.back();
    if (verb == "desktop" && words.size() == 3) {
      table.desktops.emplace_back(Number(words[1], line), Number(words[2], line));
    } else if (verb == "place" && words.size() == 6) {
      const Place place{Number(words[2], line), Number(words[3], line), Number(words[4], line), Number(words[5], line)};
      if (place.right < place.left || place.bottom < place.top) Fail(line, "an inverted place");
      if (!table.places.emplace(words[1], place).second) Fail(line, "a second place for " + words[1]);
      table.placeOrder.push_back(words[1]);
    } else if (verb == "room" && words.size() == 2) {
      table.rooms.push_back(Room{words[1], table.placeOrder, {}, {}, {}});
    } else if (room == nullptr) {
      Fail(line, "a room statement before any room");
    } else if (verb == "windows") {
      room->windows.assign(words.begin() + 1, words.end());
    } else if (verb == "shown") {
      room->shown.insert(words.begin() + 1, words.end());
    } else if (verb == "sets" && words.size() == 4) {
      room->boardSet = words[1];
      room->pieceSet = words[2];
      room->setClass = std::to_string(Number(words[3], line));
    } else if (verb == "view" && words.size() == 4) {
      room->view = Joined(words, 1);
    } else if (verb == "offset" && words.size() == 3) {
      room->offset = Joined(words, 1);
    } else if (verb == "gradient" && words.size() == 3) {
      room->gradient = Joined(words, 1);
    } else {
      Fail(line, "not understood: " + text);
    }
    if (room != nullptr && (verb == "windows" || verb == "shown")) {
      for (std::size_t i = 1; i < words.size(); ++i) {
        if (table.places.count(words[i]) == 0) Fail(line, "no place for " + words[i]);
      }
    }
  }
  return table;
}

long Scaled(long value, long size, double design) { return std::lround(static_cast<double>(value) * size / design); }

void WriteRoom(std::ostream& out, const Table& table, const Room& room, long width, long height) {
  out << "[" << room.section << "]\n";
  for (const std::string& key : room.windows) {
    const Place& place = table.places.at(key);
    out << key << "=" << Scaled(place.left, width, kDesignWidth) << " " << Scaled(place.top, height, kDesignHeight)
        << " " << Scaled(place.right, width, kDesignWidth) << " " << Scaled(place.bottom, height, kDesignHeight)
        << " " << (room.shown.count(key) != 0 ? 1 : 0) << "\n";
  }
  if (!room.boardSet.empty()) {
    std::istringstream view(room.view), offset(room.offset);
    std::string size, angle, rotation, x, y;
    view >> size >> angle >> rotation;
    offset >> x >> y;
    out << "board_set=" << room.boardSet << "\npiece_set=" << room.pieceSet << "\nset_class=" << room.setClass << "\n";
    out << "board_size=" << size << "\nboard_angle=" << angle << "\nboard_rotation=" << rotation << "\n";
    out << "board_offset_x=" << x << "\nboard_offset_y=" << y << "\n";
  }
  out << "WallpaperType=gradient\ngradient=" << room.gradient << "\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: layout_tool TABLE FOLDER\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "layout_tool: cannot read " << argv[1] << "\n";
    return 1;
  }
  const Table table = Read(in);
  for (const auto& [width, height] : table.desktops) {
    const std::string path = std::string(argv[2]) + "/Default(" + std::to_string(width) + "x" +
                             std::to_string(height) + ").LAY";
    std::ofstream out(path, std::ios::binary);
    out << "[Desktop]\nwidth=" << width << "\nheight=" << height << "\n\n";
    for (const Room& room : table.rooms) WriteRoom(out, table, room, width, height);
    if (!out) {
      std::cerr << "layout_tool: cannot write " << path << "\n";
      return 1;
    }
  }
  return 0;
}
