// The session wire: headers, stream framing, datagrams and system bodies,
// with the malformed forms each decoder must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_wire.h"
#include "session_frames.h"

namespace nethost {
namespace {

// Gives the fields differing values, so that two swapped words would show, and a negative `to` to
// test the sign. The message length is not set here; the encoded bytes must carry the right one
// all the same.
NSpMessageHeader Header(uint32_t what) {
  NSpMessageHeader header{};
  header.what = what;
  header.from = 2;
  header.to = -1;
  header.id = 9;
  header.when = 1234;
  return header;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SessionFrames, HeaderIsSevenBigEndianWords) {
  const std::vector<uint8_t> message = EncodeMessage(Header(1000), Bytes("abc"));
  // Seven words of four bytes make 28, and the body "abc" adds 3.
  ASSERT_EQ(message.size(), 31u);
  // In these bytes 1000 is 0x03E8, 1234 is 0x04D2 and the receiver -1 is four 0xFF bytes. The last
  // word is the whole length, 31, header included.
  const std::vector<uint8_t> expected = {0x4E, 0x53, 0x70, 0x31, 0, 0, 0x03, 0xE8, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0,    0,    0,    9,    0, 0, 0x04, 0xD2, 0, 0, 0, 31, 'a', 'b', 'c'};
  EXPECT_EQ(message, expected);
  const NSpMessageHeader back = LoadHeader(message.data());
  EXPECT_EQ(back.from, 2);
  EXPECT_EQ(back.to, -1);
  EXPECT_EQ(back.messageLen, 31u);
}

TEST(SessionFrames, ReaderJoinsMessagesSplitAnywhere) {
  std::vector<uint8_t> stream = EncodeMessage(Header(1000), Bytes("first"));
  const std::vector<uint8_t> second = EncodeMessage(Header(1001), {});
  stream.insert(stream.end(), second.begin(), second.end());
  // The stream is 33 bytes for the first message and 28 for the empty second one. Chunk sizes from
  // 1 to 61 therefore cut it at every position, and the last size delivers both messages in one
  // piece.
  for (size_t chunk = 1; chunk <= stream.size(); ++chunk) {
    FrameReader reader;
    std::vector<uint32_t> types;
    std::vector<std::string> bodies;
    for (size_t at = 0; at < stream.size(); at += chunk) {
      reader.Append(std::span(stream).subspan(at, std::min(chunk, stream.size() - at)));
      NSpMessageHeader header;
      std::span<const uint8_t> body;
      // One chunk can complete more than one message, so Next is called until it has no more to
      // give.
      while (reader.Next(header, body) == FrameReader::Status::kMessage) {
        types.push_back(header.what);
        // The body is only a view, so it is copied before the reader is used again.
        bodies.emplace_back(body.begin(), body.end());
      }
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{1000, 1001})) << "chunk " << chunk;
    EXPECT_EQ(bodies, (std::vector<std::string>{"first", ""})) << "chunk " << chunk;
  }
}

// A large message arriving in pieces takes about its own size, not the
// double that growing by doubling would reach, and its memory goes once it
// has been taken.
TEST(SessionFrames, ReaderHoldsALargeMessageOnceAndGivesItBack) {
  const std::vector<uint8_t> message = EncodeMessage(Header(1000), std::vector<uint8_t>(kNSpMaxMessageBody, 'x'));
  FrameReader reader;
  NSpMessageHeader header;
  std::span<const uint8_t> body;
  constexpr size_t kChunk = 64 * 1024;
  // Feeds everything except the last byte: both the loop condition and the piece size leave it
  // out. That is why each round must still report kNeedMore, even the last.
  for (size_t at = 0; at + 1 < message.size(); at += kChunk) {
    reader.Append(std::span(message).subspan(at, std::min(kChunk, message.size() - 1 - at)));
    ASSERT_EQ(reader.Next(header, body), FrameReader::Status::kNeedMore);
  }
  // With one byte missing the reader may hold no more than the finished message takes, which rules
  // out a buffer grown by doubling.
  EXPECT_LE(reader.Held(), message.size());
  reader.Append(std::span(message).last(1));
  ASSERT_EQ(reader.Next(header, body), FrameReader::Status::kMessage);
  EXPECT_EQ(body.size(), kNSpMaxMessageBody);
  // This call, made after the message was taken, is the reader's chance to let go of the large
  // block; the body is not used past this point.
  EXPECT_EQ(reader.Next(header, body), FrameReader::Status::kNeedMore);
  EXPECT_LE(reader.Held(), 64u * 1024);
}

TEST(SessionFrames, AReaderForSmallMessagesRefusesALargeOneAtItsHeader) {
  FrameReader reader;
  // The limit counts the header: 28 + 72 = 100 bytes is just allowed, and a body of 73 makes 101.
  reader.SetMaxMessageLength(100);
  reader.Append(EncodeMessage(Header(1000), std::vector<uint8_t>(72)));
  NSpMessageHeader header;
  std::span<const uint8_t> body;
  EXPECT_EQ(reader.Next(header, body), FrameReader::Status::kMessage);
  std::vector<uint8_t> longer = EncodeMessage(Header(1000), std::vector<uint8_t>(73));
  // With no body bytes present, the refusal can only come from the length in the header, before
  // the reader waits or makes room for the rest.
  longer.resize(kHeaderSize);  // only the header has come
  reader.Append(longer);
  EXPECT_EQ(reader.Next(header, body), FrameReader::Status::kMalformed);
}

TEST(SessionFrames, ReaderRefusesBadHeadersForGood) {
  struct Case {
    const char* name;
    uint32_t version;
    uint32_t length;
  };
  // Each case spoils one thing. 27 is one less than a bare header, the limit is passed by a single
  // byte, and 0xFFFFFFFF would wrap if a little were added to it in 32 bits. The case with the
  // other version has a valid length of 28, so only the version can get it refused.
  const Case cases[] = {
      {"length below the header", kNSpWireVersion, 27},
      {"length zero", kNSpWireVersion, 0},
      {"length beyond the limit", kNSpWireVersion, static_cast<uint32_t>(kMaxMessageLength + 1)},
      {"length near 4 GiB", kNSpWireVersion, 0xFFFFFFFF},
      {"other version", 0x4E537032, 28},
  };
  for (const Case& c : cases) {
    NSpMessageHeader header = Header(1000);
    header.version = c.version;
    header.messageLen = c.length;
    std::vector<uint8_t> bytes(kHeaderSize);
    // StoreHeader is used here in place of EncodeMessage because the wrong length has to reach the
    // bytes as it is.
    StoreHeader(header, bytes.data());
    FrameReader reader;
    reader.Append(bytes);
    NSpMessageHeader out;
    std::span<const uint8_t> body;
    EXPECT_EQ(reader.Next(out, body), FrameReader::Status::kMalformed) << c.name;
    EXPECT_FALSE(reader.Fault().empty()) << c.name;
    // A well-formed message follows the bad header. The reader must not pick up again there, since
    // after a wrong length it cannot know where the next message starts.
    reader.Append(EncodeMessage(Header(1000), {}));
    EXPECT_EQ(reader.Next(out, body), FrameReader::Status::kMalformed) << c.name << ": the stream stays refused";
  }
}

TEST(SessionFrames, JoinRequestRoundTripAndRefusals) {
  NSpJoinRequestMessage request{"Alice", "secret", 5, {1, 2, 3}};
  const std::vector<uint8_t> body = EncodeJoinRequest(request, 0x51565251);
  // Two text fields of 32 bytes, three words and the three custom bytes, 79 in all. The word with
  // the custom length is the last of the three and so starts at 72.
  ASSERT_EQ(body.size(), 32u + 32 + 4 + 4 + 4 + 3);
  NSpJoinRequestMessage back;
  uint32_t gameID = 0;
  ASSERT_TRUE(DecodeJoinRequest(body, back, gameID));
  EXPECT_EQ(back.name, "Alice");
  EXPECT_EQ(back.password, "secret");
  EXPECT_EQ(back.type, 5u);
  EXPECT_EQ(gameID, 0x51565251u);
  EXPECT_EQ(back.customData, request.customData);

  struct Case {
    const char* name;
    std::vector<uint8_t> body;
  };
  std::vector<uint8_t> longName = body;
  // The first byte is the length of the name. The field has 32 bytes including that one, so 31 is
  // the longest name that fits.
  longName[0] = 32;
  std::vector<uint8_t> customTooLong = body;
  // States four custom bytes where three follow.
  StoreBE32(customTooLong.data() + 72, 4);
  std::vector<uint8_t> customHuge = body;
  // Added to the 76 bytes before the custom data, this length wraps to 60 in 32 bits, which would
  // look as if it fitted into the 79-byte body.
  StoreBE32(customHuge.data() + 72, 0xFFFFFFF0);
  std::vector<uint8_t> trailing = body;
  trailing.push_back(0);
  const Case cases[] = {
      {"empty", {}},
      {"cut in the password", std::vector<uint8_t>(body.begin(), body.begin() + 40)},
      {"name length byte above 31", longName},
      {"custom length beyond the body", customTooLong},
      {"custom length near 4 GiB", customHuge},
      {"bytes after the custom data", trailing},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeJoinRequest(c.body, back, gameID)) << c.name;
}

TEST(SessionFrames, NamesAreCutTo31Bytes) {
  // Both texts are over the limit. As the decoder refuses a length byte above 31, the cut has to
  // be made while encoding.
  const NSpJoinRequestMessage request{std::string(40, 'n'), std::string(40, 'p'), 0, {}};
  NSpJoinRequestMessage back;
  uint32_t gameID = 0;
  ASSERT_TRUE(DecodeJoinRequest(EncodeJoinRequest(request, 0), back, gameID));
  EXPECT_EQ(back.name, std::string(31, 'n'));
  EXPECT_EQ(back.password, std::string(31, 'p'));
}

TEST(SessionFrames, SystemBodiesCheckTheirSizes) {
  NSpPlayerInfo player{4, 2, "Bob"};
  const std::vector<uint8_t> joined = EncodePlayerJoined(player);
  EXPECT_EQ(joined.size(), 40u);
  NSpPlayerInfo back;
  ASSERT_TRUE(DecodePlayerJoined(joined, back));
  EXPECT_EQ(back.id, 4);
  EXPECT_EQ(back.name, "Bob");
  // One byte less than the 40 of a whole body is refused.
  EXPECT_FALSE(DecodePlayerJoined(std::span(joined).first(39), back));

  NSpPlayerID id = 0;
  uint32_t reason = 7;
  EXPECT_TRUE(DecodePlayerLeft(EncodePlayerLeft(6, kNSpLeftConnectionLost), id, reason));
  EXPECT_EQ(id, 6);
  EXPECT_EQ(reason, uint32_t{kNSpLeftConnectionLost});
  // The short form has no reason word. `reason` still holds the value from the decode before, so
  // the decoder must set it and not just leave it alone.
  EXPECT_TRUE(DecodePlayerLeft(std::vector<uint8_t>{0, 0, 0, 9}, id, reason)) << "the id alone: left normally";
  EXPECT_EQ(id, 9);
  EXPECT_EQ(reason, uint32_t{kNSpLeftNormally});
  // Bodies of four and eight bytes are accepted above; three and seven fall just short of each.
  EXPECT_FALSE(DecodePlayerLeft(std::vector<uint8_t>{0, 0, 6}, id, reason));
  EXPECT_FALSE(DecodePlayerLeft(std::vector<uint8_t>{0, 0, 0, 6, 0, 0, 1}, id, reason));

  std::span<const uint8_t> data;
  const std::vector<uint8_t> response = EncodeJoinResponse(std::vector<uint8_t>(1280, 7));
  EXPECT_TRUE(DecodeJoinResponse(response, data));
  EXPECT_EQ(data.size(), 1280u);
  // The encoder does not enforce the limit, which lets the test build a response of one byte more
  // than the 1280 that the decoder takes.
  std::vector<uint8_t> tooBig = EncodeJoinResponse(std::vector<uint8_t>(1281, 7));
  EXPECT_FALSE(DecodeJoinResponse(tooBig, data));
  std::vector<uint8_t> sizeBeyondBody = EncodeJoinResponse(std::vector<uint8_t>(10, 7));
  // The body starts with the size of its data; here it claims 11 bytes where 10 follow.
  StoreBE32(sizeBeyondBody.data(), 11);
  EXPECT_FALSE(DecodeJoinResponse(sizeBeyondBody, data));
}

TEST(SessionFrames, DatagramsCarryTokenAndExactLength) {
  const std::vector<uint8_t> datagram = EncodeDatagram(0x1122334455667788, Header(1000), Bytes("hi"));
  uint64_t token = 0;
  NSpMessageHeader header;
  std::span<const uint8_t> body;
  ASSERT_TRUE(DecodeDatagram(datagram, token, header, body));
  EXPECT_EQ(token, 0x1122334455667788u);
  EXPECT_EQ(std::string(body.begin(), body.end()), "hi");

  // The length in the header must match the datagram exactly, so a byte missing and a byte added
  // are both refused.
  EXPECT_FALSE(DecodeDatagram(std::span(datagram).first(datagram.size() - 1), token, header, body));
  std::vector<uint8_t> longer = datagram;
  longer.push_back(0);
  EXPECT_FALSE(DecodeDatagram(longer, token, header, body));
  // The lengths agree in this one; it is refused only because its body is one byte over the limit
  // for datagrams.
  EXPECT_FALSE(DecodeDatagram(EncodeDatagram(1, Header(1000), std::vector<uint8_t>(kMaxDatagramBody + 1)), token,
                              header, body));
}

}  // namespace
}  // namespace nethost
