/*
 * Turns a networking-kit message into the library's id, sender, receiver and data. CNSpMessage
 * takes the kit's block at construction, Convert fills the base class through Initialise, and the
 * destructor releases the block. Convert has to run before the getters describe the message, and
 * the data they return ends with the object.
 */
#include "CNetworkMessage.h"

#include <algorithm>
#include <span>

void CNetworkMessage::Initialise(MessageID id, EntityID from, EntityID to, unsigned long size, const void* data) {
  mMsgID = id;
  mFrom = from;
  mTo = to;
  mDataSize = size;
  mData = data;
}

CNSpMessage::CNSpMessage(NSpGameReference game, NSpMessageHeader* message)
    : mGame(game), mMessage(message), mOwned(message != nullptr) {}

CNSpMessage::~CNSpMessage() {
  if (mOwned != 0) NSpMessage_Release(mGame, mMessage);
}

MessageID CNSpMessage::Convert() {
  // Each path that gives up below, by return or by break, leaves this result standing: the
  // internal id and no data.
  Initialise(kMsgIDInternal, -2, -2, 0, nullptr);
  // Stopping at a length below the header size also keeps the body size computed further down from
  // wrapping.
  if (mMessage == nullptr || mMessage->messageLen < sizeof(NSpMessageHeader)) return kMsgIDInternal;
  const EntityID from = mMessage->from, to = mMessage->to;
  switch (mMessage->what) {
    case kNSpJoinApproved:
      Initialise(kMsgIDJoinApproved, from, to, 0, nullptr);
      break;
    case kNSpJoinDenied:
      Initialise(kMsgIDJoinDenied, from, to, 0, nullptr);
      break;
    case kNSpGameTerminated:
      Initialise(kMsgIDGameTerminated, from, to, 0, nullptr);
      break;
    case kNSpPlayerJoined: {
      NSpPlayerInfo player;
      if (!NSpReadPlayerJoined(mMessage, player)) break;
      mInline.clientJoined.id = player.id;
      Initialise(kMsgIDClientJoined, from, to, sizeof(MsgDataClientJoined), &mInline.clientJoined);
      break;
    }
    case kNSpPlayerLeft: {
      NSpPlayerID id = 0;
      uint32_t reason = 0;
      if (!NSpReadPlayerLeft(mMessage, id, reason)) break;
      mInline.clientLeft = {id, reason};
      Initialise(kMsgIDClientLeft, from, to, sizeof(MsgDataClientLeft), &mInline.clientLeft);
      break;
    }
    case kNSpJoinResponseWithData: {
      std::span<const uint8_t> data;
      // The size is checked before the copy because the inline array holds 1280 bytes: 1280 pass,
      // 1281 leave the message internal.
      if (!NSpReadJoinResponse(mMessage, data) || data.size() > kMaxJoinResponseData) break;
      mInline.joinResponse.size = static_cast<uint32_t>(data.size());
      std::copy(data.begin(), data.end(), mInline.joinResponse.data);
      Initialise(kMsgIDJoinResponse, from, to, sizeof(MsgDataJoinResponse), &mInline.joinResponse);
      break;
    }
    default:
      // An id of 999 stays internal and 1000 passes, unless a system prefix bit is set.
      if (mMessage->what >= kMsgIDFirstApplication && (mMessage->what & kNSpSystemMessagePrefix) == 0) {
        Initialise(mMessage->what, from, to, mMessage->messageLen - sizeof(NSpMessageHeader), NSpMessageBody(mMessage));
      }
  }
  return GetMsgID();
}
