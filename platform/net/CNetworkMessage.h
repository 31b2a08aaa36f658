// Messages handed over by the message server: the library's message id,
// sender, receiver and data.
#pragma once

#include <cstdint>

#include "NetSprocket.h"

using MessageID = uint32_t;
using EntityID = int32_t;

// The library's message ids.
enum : MessageID {
  kMsgIDInternal = 1,        // a networking-kit message: logged and skipped, never handed over
  kMsgIDJoinResponse = 2,    // client: the host's answer data (MsgDataJoinResponse)
  kMsgIDJoinApproved = 3,    // client
  kMsgIDJoinDenied = 4,      // client
  kMsgIDClientJoined = 5,    // MsgDataClientJoined
  kMsgIDClientLeft = 6,      // MsgDataClientLeft
  kMsgIDGameTerminated = 7,
  kMsgIDFirstApplication = 1000,  // application messages keep their own id
};

inline constexpr unsigned long kMaxJoinResponseData = 1280;

struct MsgDataJoinResponse {
  uint32_t size;  // valid bytes of data
  uint8_t data[kMaxJoinResponseData];
};
static_assert(sizeof(MsgDataJoinResponse) == 1284);

struct MsgDataClientJoined {
  EntityID id;
};

struct MsgDataClientLeft {
  EntityID id;
  uint32_t reason;  // 0 it left, 1 its connection was lost, 3 the host removed it
};
static_assert(sizeof(MsgDataClientLeft) == 8);

class CNetworkMessage {
 public:
  CNetworkMessage() = default;
  CNetworkMessage(const CNetworkMessage&) = delete;
  CNetworkMessage& operator=(const CNetworkMessage&) = delete;
  virtual ~CNetworkMessage() = default;

  // Stores the five values; the data stays where it is (a subclass keeps it
  // alive as long as the message).
  void Initialise(MessageID id, EntityID from, EntityID to, unsigned long size, const void* data);

  MessageID GetMsgID() const { return mMsgID; }
  EntityID GetMsgFrom() const { return mFrom; }
  EntityID GetMsgTo() const { return mTo; }
  unsigned long GetDataSize() const { return mDataSize; }
  const void* GetData() const { return mData; }
  const MsgDataJoinResponse* GetDataJoinResponse() const { return static_cast<const MsgDataJoinResponse*>(mData); }
  const MsgDataClientJoined* GetDataClientJoined() const { return static_cast<const MsgDataClientJoined*>(mData); }
  const MsgDataClientLeft* GetDataClientLeft() const { return static_cast<const MsgDataClientLeft*>(mData); }

 private:
  MessageID mMsgID = 0;
  EntityID mFrom = -2;
  EntityID mTo = -2;
  unsigned long mDataSize = 0;
  const void* mData = nullptr;
};

// A message of the networking kit, owned and released by this object. The
// converted data of system messages lives in the inline area.
class CNSpMessage final : public CNetworkMessage {
 public:
  // Takes over the kit's message (null: an empty message).
  CNSpMessage(NSpGameReference game, NSpMessageHeader* message);
  ~CNSpMessage() override;

  // Sets the id, sender, receiver and data from the kit's message and
  // returns the id: kMsgIDInternal for types that are not handed over, and
  // for system messages whose body does not hold what their type promises.
  MessageID Convert();
  const NSpMessageHeader* GetNSpMessage() const { return mMessage; }

 private:
  NSpGameReference mGame;
  NSpMessageHeader* mMessage;
  uint32_t mOwned;
  union {
    MsgDataJoinResponse joinResponse;
    MsgDataClientJoined clientJoined;
    MsgDataClientLeft clientLeft;
  } mInline{};
};
