// The game's path and data-file maps: files and folders of the Windows
// layout given other names or places, the folders redirected into the
// preferences folder, the shipped files the user edits as copies, and the
// folder whose access rights are widened.
#include <algorithm>
#include <filesystem>

#include "CMacFilePath.h"
#include "CQuorvinGame.h"

namespace {

// The maps' literals are written here in UTF-8.
CString Text(const char* utf8) { return CString(utf8, -1, kCFStringEncodingUTF8); }

struct Row {
  const char* key;
  const char* value;
};

const Row kFileRows[] = {
    {"Puzzle.drill", "MacTempData:Puzzle.drill"},
    {"Drills.rec", "MacTempData:Drills.rec"},
    // Lesson games whose names are too long for the file system's 63-byte
    // names: the players' surnames shortened.
    {"1) Lemaitre vs Bonnet - Battu dans les championnats nationaux.qvgame",
     "1) Lemai vs Bonn - Battu dans les championnats nationaux.qvgame"},
    {"2) Fournier vs Masson - Vainqueur des championnats nationaux.qvgame",
     "2) Fourni vs Mass - Vainqueur des championnats nationaux.qvgame"},
    {"9) Chevalier vs Roche - La gestion du temps de votre adversaire.qvgame",
     "9) Che vs Roc - La gestion du temps de votre adversaire.qvgame"},
    {"12) Beauregard vs Montfaucon - Lorsque vous devez vaincre.qvgame",
     "12) Beauregard vs Montfau - Lorsque vous devez vaincre.qvgame"},
};

// Folders of the data set redirected to folders of the preferences folder.
const Row kDirectoryRows[] = {
    {"Quorvin:MacTempData", "Data"},
    {"Sounds", "Sounds"},
    {"Utilisateurs", "Utilisateurs"},
    {"Quorvin:Utilisateurs", "Utilisateurs"},
    {"Quorvin:Personnalités", "Personnalités"},
};

constexpr const char* kIniFile = "fr_qv.ini";
constexpr const char* kIniCopy = "Utilisateurs:fr_qv.ini";
constexpr const char* kShippedPersonalities = "Quorvin:Personnalités";
constexpr const char* kPersonalityCopies = "Personnalités";
constexpr const char* kPersonalityExtension = ".QVP";
constexpr const char* kDatabaseFolder = "Quorvin:Base de données";
constexpr const char* kDatabaseMode = "777";

// The file names of the personalities the data set ships: the ".QVP"
// files of its personality folder, in name order.
CStringList ShippedPersonalities() {
  const CFile folder(CMacFilePath::GetCurrentDir() + CString(":") + Text(kShippedPersonalities), kCFURLHFSPathStyle);
  CStringList names;
  std::error_code error;
  for (const auto& item :
       std::filesystem::directory_iterator(folder.GetFullPath(kCFURLPOSIXPathStyle).GetUTF8(), error)) {
    const CString name(item.path().filename().c_str(), -1, kCFStringEncodingUTF8);
    if (item.is_regular_file(error) && name.Right(4).EqualNoCase(CString(kPersonalityExtension))) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool CQuorvinGame::GetFileMappings(FileMap& map) {
  CMacFilePath::SetMapAllFilenames(true);
  for (const Row& row : kFileRows) map[Text(row.key)] = Text(row.value);
  return true;
}

bool CQuorvinGame::GetDirectoryMappings(FileMap& map) {
  CMacGame::GetDirectoryMappings(map);
  for (const Row& row : kDirectoryRows) {
    map[Text(row.key)] = GetGamePreferences(Text(row.value), true).GetFullPath(kCFURLHFSPathStyle);
  }
  return true;
}

bool CQuorvinGame::GetEditableDataFilesMap(FileMap& map) {
  CMacGame::GetEditableDataFilesMap(map);
  map[CString(kIniFile)] = CString(kIniCopy);
  for (const CString& name : ShippedPersonalities()) {
    map[Text(kShippedPersonalities) + CString(":") + name] = Text(kPersonalityCopies) + CString(":") + name;
  }
  return true;
}

bool CQuorvinGame::GetChangePermissionsFilesMap(FileMap& map) {
  CMacGame::GetChangePermissionsFilesMap(map);
  map[Text(kDatabaseFolder)] = CString(kDatabaseMode);
  return true;
}
