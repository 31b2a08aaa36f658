// Translating typical Windows paths of the game with the start-up tables in
// place: a few thousand paths per iteration.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CMacFilePath.h"

namespace {

// The encoding is named because the texts hold UTF-8 bytes, such as the two-byte accented letter
// in the last path shape below.
CString U(const std::string& text) { return CString(text.c_str(), -1, kCFStringEncodingUTF8); }

// The tables are static and outlive a run, and the benchmark library may call the benchmark
// function several times while it settles the iteration count. Each installation therefore starts
// with a reset, so that every run measures the same set of entries.
void InstallTables() {
  CMacFilePath::ResetTables();
  CMacFilePath::SetLibraryConvertsPaths(true);
  CMacFilePath::AddAbsolutePath(U("Macintosh HD:Applications:Quorvin"));
  CMacFilePath::AddAbsolutePath(U("Macintosh HD:Users:player:.config:Quorvin"));
  CMacFilePath::FileNameMap files;
  // Maps Data0.dat to Data156.dat. The "Data%d.dat" shape below runs to 499, so 157 of its paths
  // have an entry of their own and 343 have none.
  for (int i = 0; i < 157; ++i) files[U("Data" + std::to_string(i) + ".dat")] = U("Copies:Data" + std::to_string(i) + ".dat");
  CMacFilePath::SetMapAllFilenames(true);
  CMacFilePath::SetFileMappings(files);
  CMacFilePath::FileNameMap folders;
  folders[U("Quorvin:MacTempData")] = U("Macintosh HD:Users:player:.config:Quorvin:Data:");
  folders[U("Sounds")] = U("Macintosh HD:Users:player:.config:Quorvin:Sounds:");
  folders[U("Utilisateurs")] = U("Macintosh HD:Users:player:.config:Quorvin:Utilisateurs:");
  folders[U("Quorvin:Utilisateurs")] = U("Macintosh HD:Users:player:.config:Quorvin:Utilisateurs:");
  CMacFilePath::SetDirectoryMappings(folders);
  CMacFilePath::SetAppFolderMapping(U("C:Quorvin"), U("Macintosh HD:Applications:Quorvin:Data"));
  CMacFilePath::SetCurrentDir(U("Macintosh HD:Applications:Quorvin:Data"), true);
}

std::vector<CString> TypicalPaths() {
  // Eight shapes with 500 numbers each give 4000 paths, mixing backslashes, colons, dot segments
  // and a non-ASCII folder.
  const char* const shapes[] = {
      "Sets\\Classic\\board%d.dds",
      "Sounds\\move%d.wav",
      "Utilisateurs\\Player\\game%d.sav",
      "Data\\Books\\..\\Openings\\book%d.obk",
      ".\\Tutorials\\lesson%d.txt",
      "Data%d.dat",
      "Macintosh HD:Applications:Quorvin:Data:Textures\\wood%d.tga",
      "Quorvin\\Personnalit\xC3\xA9s\\person%d.psn",
  };
  std::vector<CString> paths;
  for (int i = 0; i < 500; ++i) {
    for (const char* shape : shapes) {
      char path[256];
      std::snprintf(path, sizeof path, shape, i);
      paths.push_back(U(path));
    }
  }
  return paths;
}

void BM_TranslateTypicalPaths(benchmark::State& state) {
  InstallTables();
  // Built before the timed loop, so that formatting and decoding the texts is not measured.
  const std::vector<CString> paths = TypicalPaths();
  for (auto _ : state) {
    for (const CString& path : paths) {
      CMacFilePath translated(path, CMacFilePath::kConvertPath);
      // Using the result keeps the compiler from dropping the translation as unused work.
      benchmark::DoNotOptimize(translated.GetPath().GetLength());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_TranslateTypicalPaths)->Unit(benchmark::kMillisecond);

}  // namespace
