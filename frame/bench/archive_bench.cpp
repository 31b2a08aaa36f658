// Speed of the data archives: exploding a 4 MB imploded item, decoding IMA
// ADPCM, finding an item among 10,000 and loading a 1 MB raw item from its
// files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CFile.h"
#include "CMacFilePath.h"
#include "CString.h"
#include "archive_decoders.h"
#include "archive_packer.h"
#include "dat_archive.h"
#include "game_memory.h"

namespace {

using archivepack::Bytes;

// Text-like bytes: words drawn from a small vocabulary.
Bytes TextLike(std::size_t size) {
  // The fixed seed gives the same bytes on each run. Whole words are added until the size is
  // reached, then the last one is cut to fit.
  const char* words[] = {"le ", "roi ", "fou ", "cavalier ", "tour ", "dame ", "pion ", "e4 ", "Cf3 ", "O-O "};
  std::mt19937 random(1);
  Bytes bytes;
  while (bytes.size() < size) {
    const std::string word = words[random() % 10];
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  bytes.resize(size);
  return bytes;
}

void BM_Explode(benchmark::State& state) {
  // Packing is done once before the loop, so just the decoding and the freeing of its block are
  // timed.
  const Bytes original = TextLike(4u << 20);
  const Bytes stored = archivepack::Implode(original);
  for (auto _ : state) {
    std::uint8_t* output = nullptr;
    decompressPKZIP(stored.data(), &output, static_cast<std::uint32_t>(stored.size()),
                    static_cast<std::uint32_t>(original.size()));
    // Each pass gets a new block of over 4 MB, which has to be freed before the pointer goes out
    // of scope.
    memFree_rel(output);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * original.size()));
}
BENCHMARK(BM_Explode)->Unit(benchmark::kMillisecond);

void BM_AdpcmDecode(benchmark::State& state) {
  // These are 220,500 samples, which become 110,250 code bytes and the 16 trailing ones.
  Bytes samples(2 * 22050 * 10);
  for (std::size_t i = 0; i < samples.size() / 2; ++i) {
    // A sine with a period of about 105 samples, whose peak of 12,000 fits 16 bits.
    const auto value = static_cast<std::int16_t>(12000 * std::sin(i * 0.06));
    samples[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
    samples[2 * i + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  }
  const Bytes stored = archivepack::EncodeAdpcm(samples);
  for (auto _ : state) {
    std::uint32_t decoded = 0;
    memFree_rel(DecompressADPCM_RAM(stored.data(), static_cast<std::uint32_t>(stored.size()),
                                    static_cast<std::uint32_t>(samples.size()), &decoded));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.size()));
}
BENCHMARK(BM_AdpcmDecode)->Unit(benchmark::kMillisecond);

void BM_FindItem(benchmark::State& state) {
  std::vector<archivepack::PackedItem> items;
  // The items are made in number order, but WriteArchive sorts by bytes, so Piece_10.bmp ends up
  // before Piece_2.bmp.
  for (int i = 0; i < 10000; ++i) items.push_back({"Piece_" + std::to_string(i) + ".bmp", {0, 0, 0, 0}, 1, {7}});
  const archivepack::ArchiveBytes archive = archivepack::WriteArchive(items);
  _DATFILE_HEADER* index = datIndexFromBytes(archive.index.data(), archive.index.size());
  int next = 0;
  for (auto _ : state) {
    // The names are asked for in turn and in upper case, while the index holds them in mixed case,
    // so the lookup has to ignore case. Building the name is part of the timed work.
    const std::string name = "PIECE_" + std::to_string(next++ % 10000) + ".BMP";
    benchmark::DoNotOptimize(datFindItem(index, name.c_str()));
  }
  datUnloadFileIndex(index);
}
BENCHMARK(BM_FindItem);

void BM_LoadRawItem(benchmark::State& state) {
  // mkdtemp writes the unique name over the six X characters, so it is given the string's own
  // buffer.
  std::string folder = (std::filesystem::temp_directory_path() / "archive-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return;
  const archivepack::ArchiveBytes archive = archivepack::WriteArchive({{"big.bin", {0, 0, 0, 0}, 1u << 20, TextLike(1u << 20)}});
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is loaded below.
  std::ofstream(folder + "/a.idx", std::ios::binary).write(reinterpret_cast<const char*>(archive.index.data()),
                                                            static_cast<std::streamsize>(archive.index.size()));
  std::ofstream(folder + "/a.dat", std::ios::binary).write(reinterpret_cast<const char*>(archive.data.data()),
                                                            static_cast<std::streamsize>(archive.data.size()));
  CMacFilePath::SetLibraryConvertsPaths(true);
  // The archive paths below are relative, so the temporary folder has to be the current directory
  // before the index is loaded.
  CMacFilePath::SetCurrentDir(
      CFile(CString(folder.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle).GetFullPath(kCFURLHFSPathStyle),
      false);
  _DATFILE_HEADER* index = datLoadFileIndex(".\\a.idx");
  for (auto _ : state) {
    _DATFILE_ITEM record{};
    // The index stays loaded across passes; each one covers getting the item and releasing it.
    datUnloadItem(datLoadItem(nullptr, ".\\a.dat", "big.bin", index, &record));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) << 20);
  datUnloadFileIndex(index);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadRawItem)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
