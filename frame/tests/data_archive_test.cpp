// The data archives end to end: archives packed by the archive tool read
// back by the program's reader for every storage tag, IMA ADPCM items
// checked against sox's own decoder, damaged items refused after their
// message; and the two decoders on their own: known streams, every
// dictionary and literal mode, damaged streams, and ADPCM samples computed
// by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "CMacFilePath.h"
#include "archive_decoders.h"
#include "archive_packer.h"
#include "dat_archive.h"
#include "game_memory.h"
#include "win32_files_test_support.h"

namespace {

using archivepack::Bytes;

// The decoders' and reader's messages, as "title: text".
std::vector<std::string>& Messages() {
  // Being a local static, the list is built on first use and is ready whenever the handler is
  // called.
  static std::vector<std::string> messages;
  return messages;
}

// The parameters come as text and then title, but the record puts the title first, as in "Oops:
// Explode size mismatch".
void RecordMessage(const char* text, const char* title) { Messages().push_back(std::string(title) + ": " + text); }

// Recording lasts as long as the object lives: the constructor empties the list and installs the
// handler, and the destructor takes the handler out. Copying is deleted because the end of a copy
// would remove the handler while the first object still needed it.
class MessagesRecorded {
 public:
  MessagesRecorded() {
    Messages().clear();
    setArchiveMessageHandler(&RecordMessage);
  }
  ~MessagesRecorded() { setArchiveMessageHandler(nullptr); }
  MessagesRecorded(const MessagesRecorded&) = delete;
  MessagesRecorded& operator=(const MessagesRecorded&) = delete;
};

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Bytes that compress in parts and not in others, crossing several windows.
Bytes MixedBytes(std::size_t size, unsigned seed) {
  // The seed is fixed by the caller, so a failing round trip can be repeated with the same input.
  std::mt19937 random(seed);
  Bytes bytes;
  const std::string phrase = "Le cavalier saute par-dessus les pions; ";
  while (bytes.size() < size) {
    switch (random() % 3) {
      case 0: bytes.insert(bytes.end(), phrase.begin(), phrase.end()); break;
      case 1: bytes.insert(bytes.end(), 1 + random() % 600, static_cast<std::uint8_t>(random())); break;
      default:
        for (int i = 0; i < 200; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
    }
  }
  // The last piece added usually runs past the size, so the tail is cut off to make the length
  // exact.
  bytes.resize(size);
  return bytes;
}

// The decoded item, or an empty vector with ok false.
struct Decoded {
  // One of the pkzipresult values. The bytes are empty both for a refused item and for a decoded
  // item of no bytes, so only this field tells the two apart.
  int result;
  Bytes bytes;
};

Decoded Explode(const Bytes& stored, std::uint32_t unpacked) {
  std::uint8_t* output = nullptr;
  const int result = decompressPKZIP(stored.data(), &output, static_cast<std::uint32_t>(stored.size()), unpacked);
  Decoded decoded{result, {}};
  if (output != nullptr) {
    // The length copied is the one the caller asked for, because the decoder returns no length of
    // its own. The block belongs to the caller and is released once copied.
    decoded.bytes.assign(output, output + unpacked);
    memFree_rel(output);
  }
  return decoded;
}

// Samples are stored low byte first, and the cast to 16 bits restores the sign: F3 FF becomes
// 0xFFF3, which is -13. A last odd byte is dropped by the division.
std::vector<std::int16_t> Samples(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::int16_t> samples(size / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

// The length of the result is what the decoder writes to decoded, not what was asked for in
// unpacked, so a short item gives fewer samples. The block is copied before it is released.
std::vector<std::int16_t> AdpcmDecode(const Bytes& stored, std::uint32_t unpacked, std::uint32_t* decoded) {
  std::uint8_t* block = DecompressADPCM_RAM(stored.data(), static_cast<std::uint32_t>(stored.size()), unpacked, decoded);
  std::vector<std::int16_t> samples = Samples(block, *decoded);
  memFree_rel(block);
  return samples;
}

// A file that cannot be opened gives no bytes rather than an error, so a missing file shows up in
// the comparison that follows.
Bytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream is a temporary and closes at the end of the statement, so the file is complete before
// a tool or the reader opens it.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// Single quotes keep a path with spaces as one argument of the shell command. The text must not
// contain a single quote itself.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The status is whatever std::system gives, so callers only compare it with 0, which means
// success.
int Shell(const std::string& command) { return std::system(command.c_str()); }

// ---------------------------------------------------------------------------
// Decoders

TEST(ArchiveDecoderTest, AKnownImplodeStreamDecodes) {
  // The first two bytes are the literal mode and the dictionary code. The six that follow hold 48
  // bits, too few for 13 literals of eight bits, so the result can only come from a copy of
  // earlier output that overlaps what it is writing.
  const Bytes stored = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F};
  const Decoded decoded = Explode(stored, 13);
  EXPECT_EQ(decoded.result, pkzipresult::kDone);
  EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), "AIAIAIAIAIAIA");
}

TEST(ArchiveDecoderTest, EveryDictionaryAndLiteralModeRoundTrips) {
  // 40000 bytes are more than nine times the largest dictionary, so the window has to move on many
  // times in each mode.
  const Bytes original = MixedBytes(40000, 7);
  for (const bool coded : {false, true}) {
    for (const int dictionary : {1024, 2048, 4096}) {
      SCOPED_TRACE(std::to_string(dictionary) + (coded ? " coded" : " plain"));
      const Bytes stored = archivepack::Implode(original, coded, dictionary);
      EXPECT_EQ(stored[0], coded ? 1 : 0);
      // The second byte stands for a dictionary of 64 shifted left by its value: 64 << 4 is 1024,
      // 64 << 5 is 2048 and 64 << 6 is 4096.
      EXPECT_EQ(stored[1], dictionary == 1024 ? 4 : dictionary == 2048 ? 5 : 6);
      const Decoded decoded = Explode(stored, static_cast<std::uint32_t>(original.size()));
      EXPECT_EQ(decoded.result, pkzipresult::kDone);
      EXPECT_TRUE(decoded.bytes == original);
    }
  }
  EXPECT_EQ(Explode(archivepack::Implode({}), 0).result, pkzipresult::kDone) << "an empty item";
}

TEST(ArchiveDecoderTest, DamagedStreamsAreRefusedAfterTheirMessage) {
  const Bytes original = MixedBytes(9000, 3);
  const Bytes good = archivepack::Implode(original);
  Bytes badDictionary = good;
  // The valid codes are 4 to 6, so 7 is the first one above the range. In the same way mode 2
  // below is the first above 0 and 1.
  badDictionary[1] = 7;
  Bytes badMode = good;
  badMode[0] = 2;
  // Half of the stream keeps a valid header, so the decoder starts normally and only then runs out
  // of input.
  const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  const auto size = static_cast<std::uint32_t>(original.size());
  const struct {
    const char* name;
    const Bytes& stored;
    std::uint32_t unpacked;
    const char* message;
  } cases[] = {
      {"dictionary byte 7", badDictionary, size, "Uh-Oh!: Explode invalid Dictionary size"},
      {"literal mode 2", badMode, size, "Uh-Oh!: Explode invalid Mode"},
      {"cut stream", cut, size, "Uh-Oh!: Explode bad data"},
      {"larger than its record", good, size + 1, "Oops: Explode size mismatch"},
      {"smaller than its record", good, size - 1, "Oops: Explode size mismatch"},
      {"far larger than its block", good, 10, "Oops: Explode size mismatch"},
  };
  // The last three cases use an undamaged stream with a wrong size: one byte too many, one too
  // few, and 10 for an item of 9000 bytes, where the decoder has to notice that the output would
  // outgrow its block.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the comparison below also proves that exactly one message was
    // given.
    MessagesRecorded recorded;
    const Decoded decoded = Explode(c.stored, c.unpacked);
    EXPECT_EQ(decoded.result, pkzipresult::kDamaged);
    EXPECT_TRUE(decoded.bytes.empty()) << "no block for a damaged item";
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
  }
}

TEST(ArchiveDecoderTest, AdpcmSamplesFollowTheRuleByHand) {
  // 0x07: codes 0 and 7; 0x80: codes 8 and 0; 0xFF: codes 15 and 15.
  Bytes stored = {0x07, 0x80, 0xFF};
  // The filler must not be decoded: three bytes of codes make six samples, or 12 bytes, and
  // nothing after them.
  stored.insert(stored.end(), kAdpcmTrailingBytes, 0x77);
  std::uint32_t decoded = 0;
  const std::vector<std::int16_t> samples = AdpcmDecode(stored, 4 * 3, &decoded);
  EXPECT_EQ(decoded, 12u);
  // The value starts at 0 with step 7. Code 0 adds 7 >> 3 = 0. Code 7 adds 0 + 7 + 3 + 1 = 11 and
  // raises the step to 16. Code 8 subtracts 16 >> 3 = 2, giving 9, and the step falls to 14. Code
  // 0 adds 1, giving 10, with step 13. Code 15 subtracts 1 + 13 + 6 + 3 = 23, giving -13, with
  // step 28. The last 15 subtracts 3 + 28 + 14 + 7 = 52, giving -65.
  EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 11, 9, 10, -13, -65}));
}

TEST(ArchiveDecoderTest, AdpcmItemsDecodeWholeCutOrEmpty) {
  Bytes stored(1200 + kAdpcmTrailingBytes);
  // As 37 is odd, the pattern takes all 256 byte values in every 256 bytes, so each pair of codes
  // occurs.
  for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(i * 37 + 11);
  // A stored byte holds two codes and each code becomes a sample of two bytes, so 1200 bytes
  // unpack to 4800.
  const std::uint32_t whole = 4 * 1200;
  std::uint32_t decoded = 0;
  const std::vector<std::int16_t> all = AdpcmDecode(stored, whole, &decoded);
  EXPECT_EQ(decoded, whole);
  // 1002 bytes are 501 samples, so the cut falls between the two codes of a stored byte: 250 bytes
  // give 500 samples and the next gives only its first.
  const std::vector<std::int16_t> cut = AdpcmDecode(stored, 1002, &decoded);
  EXPECT_EQ(decoded, 1002u);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), all.begin())) << "a cut item is the start of the whole";
  const std::vector<std::int16_t> longer = AdpcmDecode(stored, whole + 400, &decoded);
  EXPECT_EQ(decoded, whole) << "no more than the source holds";
  // None of these sizes is larger than the trailing part, so no codes are left to decode.
  for (const std::size_t size : {0u, 1u, 16u}) {
    const Bytes tiny(size, 0x44);
    EXPECT_TRUE(AdpcmDecode(tiny, 100, &decoded).empty()) << size;
    EXPECT_EQ(decoded, 0u);
  }
}

TEST(ArchiveDecoderTest, TwoAdpcmItemsInTurnEqualEachAlone) {
  Bytes first(300 + kAdpcmTrailingBytes, 0x7F);
  Bytes second(200 + kAdpcmTrailingBytes, 0x19);
  std::uint32_t decoded = 0;
  // The second item is decoded alone first, then again after an item whose codes 7 and 15 drive
  // the step up. The results are equal only if the value and step start afresh for each item.
  const std::vector<std::int16_t> secondAlone = AdpcmDecode(second, 800, &decoded);
  AdpcmDecode(first, 1200, &decoded);
  EXPECT_EQ(AdpcmDecode(second, 800, &decoded), secondAlone);
}

// ---------------------------------------------------------------------------
// Archives

TEST(DataArchiveIndexTest, UnsortedIndexesAndUnterminatedNamesStayInsideTheTable) {
  // Ten thousand items in reverse order, one name filling its 64 bytes.
  std::vector<archivepack::PackedItem> items;
  for (int i = 0; i < 10000; ++i) items.push_back({"item" + std::to_string(i), {0, 0, 0, 0}, 1, {1}});
  archivepack::ArchiveBytes archive = archivepack::WriteArchive(items);
  const std::size_t count = items.size();
  // The index is a header of 32 bytes followed by records of 80, so record i starts at 32 + 80 *
  // i. The header is kept and the records are copied last to first.
  Bytes reversed(archive.index.begin(), archive.index.begin() + 32);
  for (std::size_t i = count; i-- > 0;) {
    reversed.insert(reversed.end(), archive.index.begin() + 32 + 80 * static_cast<std::ptrdiff_t>(i),
                    archive.index.begin() + 32 + 80 * static_cast<std::ptrdiff_t>(i + 1));
  }
  // The name is the first 64 bytes of a record, so this fills the first one and leaves no
  // terminator. A comparison that trusted the terminator would run on into the fields behind it.
  std::memset(&reversed[32], 'z', 64);
  _DATFILE_HEADER* index = datIndexFromBytes(reversed.data(), reversed.size());
  ASSERT_NE(index, nullptr);
  int found = 0;
  for (int i = 0; i < 10000; ++i) {
    const long at = datFindItem(index, ("ITEM" + std::to_string(i)).c_str());
    // In an unsorted table a search may miss, but it must answer -1 or a valid position, and a
    // position it does give must hold the name asked for.
    ASSERT_GE(at, -1);
    ASSERT_LT(at, static_cast<long>(count));
    if (at >= 0) {
      EXPECT_STRCASEEQ(index->items[at].name, ("item" + std::to_string(i)).c_str());
      ++found;
    }
  }
  EXPECT_LT(found, 10000) << "an unsorted index cannot be searched whole";
  EXPECT_EQ(datFindItem(index, std::string(64, 'z').c_str()), -1) << "64 characters are never found";
  EXPECT_EQ(datFindItem(index, std::string(63, 'z').c_str()), -1);
  datUnloadFileIndex(index);
}

// A scratch folder that is the current folder of the game's paths.
class DataArchiveTest : public filetest::ScratchTest {
 protected:
  // The base class comes first because Path() needs the scratch folder. Making that folder current
  // lets Load use the relative names .\a.idx and .\a.dat.
  void SetUp() override {
    ScratchTest::SetUp();
    CMacFilePath::ResetTables();
    CMacFilePath::SetLibraryConvertsPaths(true);
    ASSERT_TRUE(CMacFilePath::SetCurrentDir(win32test::HfsPathOf(Path()), true));
    std::filesystem::create_directories(Path("in"));
  }
  void TearDown() override {
    CMacFilePath::ResetTables();
    ScratchTest::TearDown();
  }
  int Tool(const std::string& arguments) { return Shell(std::string(QUORVIN_DAT_TOOL) + " " + arguments); }
  // The item read by the program's reader; empty with loaded false.
  Bytes Load(const char* name, _DATFILE_ITEM& record, bool& loaded) {
    void* block = datLoadItem(".\\a.idx", ".\\a.dat", name, nullptr, &record);
    loaded = block != nullptr;
    if (block == nullptr) return {};
    // The tag decides how long the block is: PKZP and ADPC items are unpacked on loading, all
    // others come back as stored. The tag has four characters and no terminator, hence memcmp.
    const bool decoded = std::memcmp(record.tag, "PKZP", 4) == 0 || std::memcmp(record.tag, "ADPC", 4) == 0;
    Bytes bytes(static_cast<std::uint8_t*>(block),
                static_cast<std::uint8_t*>(block) + (decoded ? record.unpackedSize : record.storedSize));
    datUnloadItem(block);
    return bytes;
  }
  // A 16-bit mono wave file of 22,050 Hz made by sox.
  void MakeTone(const std::string& name) {
    // 0.3 seconds at 22,050 Hz are 6615 samples, or 13230 bytes, the size the listing test
    // expects. A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_EQ(Shell(std::string(QUORVIN_SOX) + " -n -r 22050 -b 16 -c 1 -e signed-integer " + Quoted(Path(name)) +
                    " synth 0.3 sine 440-880 vol 0.8"),
              0);
  }
};

TEST_F(DataArchiveTest, TheToolPacksListsAndExtractsEveryTag) {
  const Bytes text = MixedBytes(30000, 11);
  WriteFile(Path("in/Texte.txt"), text);
  WriteFile(Path("in/chant.mp3"), Text("ID3 not really a song"));
  MakeTone("in/ton.wav");
  WriteFile(Path("in/.hidden"), Text("left out"));
  ASSERT_EQ(Tool("pack --implode --adpcm " + Quoted(Path("a")) + " " + Quoted(Path("in"))), 0);
  ASSERT_EQ(Tool("list " + Quoted(Path("a")) + " > " + Quoted(Path("list.txt"))), 0);
  const Bytes list = ReadFile(Path("list.txt"));
  const std::string listed(list.begin(), list.end());
  EXPECT_NE(listed.find("chant.mp3\tMP3 \t21\t21\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Texte.txt\tPKZP\t30000\t"), std::string::npos) << listed;
  // 6615 samples at two to a byte need 3308 bytes, and the 16 trailing bytes make 3324.
  EXPECT_NE(listed.find("ton.wav\tADPC\t13230\t3324\n"), std::string::npos) << listed;
  EXPECT_EQ(listed.find(".hidden"), std::string::npos);
  // Compared byte by byte, the capital T would come before the small c.
  EXPECT_LT(listed.find("chant.mp3"), listed.find("Texte.txt")) << "sorted whatever the case";

  ASSERT_EQ(Tool("extract " + Quoted(Path("a")) + " texte.TXT " + Quoted(Path("out.txt"))), 0);
  EXPECT_TRUE(ReadFile(Path("out.txt")) == text);
  _DATFILE_ITEM record{};
  bool loaded = false;
  EXPECT_TRUE(Load("TEXTE.txt", record, loaded) == text);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(std::string(record.tag, 4), "PKZP");
  // The order of the data need not be that of the index: this item starts the data file although
  // the list shows chant.mp3 before it.
  EXPECT_EQ(record.offset, 0u);
  EXPECT_EQ(Load("chant.mp3", record, loaded), Text("ID3 not really a song"));
  EXPECT_EQ(std::string(record.tag, 4), "MP3 ");

  // Without --implode the text is stored as it is.
  ASSERT_EQ(Tool("pack " + Quoted(Path("a")) + " " + Quoted(Path("in"))), 0);
  EXPECT_TRUE(Load("texte.txt", record, loaded) == text);
  // The expected tag is built from a count, since a literal of zero bytes would end at the first.
  EXPECT_EQ(std::string(record.tag, 4), std::string(4, '\0'));
  EXPECT_EQ(record.storedSize, 30000u);
  EXPECT_NE(Tool("extract " + Quoted(Path("a")) + " gone.txt " + Quoted(Path("out.txt")) + " 2>/dev/null"), 0);
}

TEST_F(DataArchiveTest, AdpcmItemsMatchSoxsDecoderAndTheirSource) {
  MakeTone("in/ton.wav");
  ASSERT_EQ(Tool("pack --adpcm " + Quoted(Path("a")) + " " + Quoted(Path("in"))), 0);
  _DATFILE_ITEM record{};
  bool loaded = false;
  const Bytes ours = Load("ton.wav", record, loaded);
  ASSERT_TRUE(loaded);
  const std::vector<std::int16_t> samples = Samples(ours.data(), ours.size());

  // sox reads the stored bytes (less the trailing ones) as raw IMA ADPCM.
  const Bytes archive = ReadFile(Path("a.dat"));
  WriteFile(Path("ton.ima"), Bytes(archive.begin() + record.offset,
                                   archive.begin() + record.offset + record.storedSize - kAdpcmTrailingBytes));
  ASSERT_EQ(Shell(std::string(QUORVIN_SOX) + " -t ima -r 22050 -c 1 " + Quoted(Path("ton.ima")) +
                  " -t s16 -r 22050 -c 1 " + Quoted(Path("sox.raw"))),
            0);
  const Bytes soxBytes = ReadFile(Path("sox.raw"));
  const std::vector<std::int16_t> sox = Samples(soxBytes.data(), soxBytes.size());
  // The last stored byte may hold a spare code: 3308 bytes decode to 6616 samples in sox, while
  // the reader stops at the 6615 of the record.
  ASSERT_GE(sox.size(), samples.size());
  int worst = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) worst = std::max(worst, std::abs(samples[i] - sox[i]));
  EXPECT_LE(worst, 328) << "within 1% of full scale";

  const Bytes wave = ReadFile(Path("in/ton.wav"));
  Bytes source;
  ASSERT_TRUE(archivepack::WaveSamples(wave, source));
  const std::vector<std::int16_t> original = Samples(source.data(), source.size());
  ASSERT_EQ(original.size(), samples.size());
  double error = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) error += std::pow(samples[i] - original[i], 2);
  // ADPCM loses detail, so the test limits the root mean square error to 2% of full scale, about
  // 655, instead of asking for equality.
  EXPECT_LT(std::sqrt(error / samples.size()), 0.02 * 32768) << "the sound survives";
}

TEST_F(DataArchiveTest, DamagedItemsAreRefusedAfterTheirMessage) {
  WriteFile(Path("in/a.txt"), MixedBytes(5000, 1));
  WriteFile(Path("in/b.txt"), MixedBytes(5000, 2));
  ASSERT_EQ(Tool("pack --implode " + Quoted(Path("a")) + " " + Quoted(Path("in"))), 0);
  Bytes data = ReadFile(Path("a.dat"));
  _DATFILE_ITEM first{};
  bool loaded = false;
  // The undamaged item is loaded once for its stored size, which places the damage in the middle
  // of its stream. That position counts from the start of the file, so a.txt must be the first
  // item in it.
  Load("a.txt", first, loaded);
  ASSERT_TRUE(loaded);
  // The first item's stream damaged, the second cut short by the file's end.
  data[first.storedSize / 2] ^= 0x5A;
  data[first.storedSize / 2 + 1] ^= 0xA5;
  data.resize(data.size() - 10);
  WriteFile(Path("a.dat"), data);
  MessagesRecorded recorded;
  _DATFILE_ITEM record{};
  // The short read is reported before any decoding, so its message is the only one.
  Load("b.txt", record, loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error: Data read - incorrect size!"});
  Messages().clear();
  Load("a.txt", record, loaded);
  EXPECT_FALSE(loaded);
  ASSERT_EQ(Messages().size(), 1u);
  // What the decoder notices first depends on how the changed bits happen to read, so either title
  // is accepted. Searching backwards from position 0 makes rfind a test of the start.
  EXPECT_TRUE(Messages()[0].rfind("Uh-Oh!", 0) == 0 || Messages()[0].rfind("Oops", 0) == 0) << Messages()[0];
}

}  // namespace
