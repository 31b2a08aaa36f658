/*
 * Runs the two sides of service discovery, advertising and browsing, each of which can be on
 * without the other, from one timer. On a tick DoTask idles the kit, whose enumeration callback
 * queues copies of records; UpdateServiceList then decodes them into the list, unless a caller has
 * locked it. Answers to browsers pass through OPCallbackService, where the registered callback may
 * refresh the data. The object is the context of both callbacks, so the destructor ends both sides
 * before the members go.
 */
#include "CNetworkService.h"

#include <chrono>
#include <memory>
#include <new>
#include <thread>

#include "CInternetUtilities.h"
#include "CTextUtilities.h"

namespace {

constexpr OSStatus kOutOfMemoryErr = -108;
constexpr uint32_t kDiscoveryGameID = NMFourCharCode("P0ly");
constexpr double kTimerInterval = 1.0;
constexpr auto kEndpointCloseWait = std::chrono::seconds(2);

}  // namespace

CNetworkService::CNetworkService() = default;

CNetworkService::~CNetworkService() {
  Unregister();
  StopBrowsing();
}

OSStatus CNetworkService::Register(unsigned long ip, unsigned short port, const CFUUIDBytes& uuid, const CString& name,
                                   UpdateCallback update, void* updateData, unsigned long dataSize, void* data) {
  // A former registration ends first, because its handles would be overwritten below. A call that
  // is then rejected therefore leaves nothing advertised.
  Unregister();
  if (ip == 0) ip = CInternetUtilities::GetIPAddress(-1);
  if (data == nullptr && dataSize != 0) return paramErr;
  HFSUniStr255 serviceName{};
  CTextUtilities::CopyStringToHFSUniStr255(name, serviceName);
  std::vector<uint8_t> record;
  try {
    record = EncodeServiceRecord(static_cast<uint32_t>(ip), port, serviceName, uuid,
                                 {static_cast<const uint8_t*>(data), dataSize});
  } catch (const std::bad_alloc&) {
    return kOutOfMemoryErr;
  }
  OSStatus result = ProtocolCreateConfig(kIPModuleType, kDiscoveryGameID, name.GetNarrow(), record.data(),
                                         static_cast<uint32_t>(record.size()), &mAdvertisingConfig);
  if (result == 0) result = ProtocolOpenEndpoint(mAdvertisingConfig, OPCallbackService, this, &mAdvertisingEndpoint);
  if (result == 0) {
    // The callback is in place before the first browser can ask.
    mUpdateCallback = update;
    mUpdateCallbackData = updateData;
    mEndpointOpen = true;
    result = ProtocolStartAdvertising(mAdvertisingEndpoint);
  }
  if (result != 0) {
    // Unregister tests each handle for itself, so it can undo a registration that stopped at any
    // of the steps.
    Unregister();
    return result;
  }
  mRegistered = true;
  UpdateTimer();
  return 0;
}

void CNetworkService::Unregister() {
  if (mAdvertisingEndpoint != nullptr && ProtocolCloseEndpoint(mAdvertisingEndpoint) == 0) {
    // The kit reports the close through the callback; it is not waited for
    // beyond a bound.
    const auto deadline = std::chrono::steady_clock::now() + kEndpointCloseWait;
    while (mEndpointOpen && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
  }
  if (mAdvertisingConfig != nullptr) ProtocolDisposeConfig(mAdvertisingConfig);
  mAdvertisingConfig = nullptr;
  mAdvertisingEndpoint = nullptr;
  mEndpointOpen = false;
  mUpdateCallback = nullptr;
  mUpdateCallbackData = nullptr;
  mRegistered = false;
  // UpdateTimer reads the flags, so it comes after mRegistered is cleared; the timer stays if
  // browsing is on.
  UpdateTimer();
}

OSStatus CNetworkService::StartBrowsing(const CFUUIDBytes* uuid) {
  StopBrowsing();
  OSStatus result = ProtocolCreateConfig(kIPModuleType, kDiscoveryGameID, "CNetworkService", nullptr, 0,
                                         &mBrowsingConfig);
  if (result == 0) result = ProtocolStartEnumeration(mBrowsingConfig, OPCallbackEnumerate, this);
  if (result != 0) {
    StopBrowsing();
    return result;
  }
  mBrowsing = true;
  // Setting the filter after the start is early enough: events arriving meanwhile are only queued,
  // and ApplyEvent reads the filter when they are applied.
  mFilterByUUID = uuid != nullptr;
  if (uuid != nullptr) mWantedUUID = *uuid;
  UpdateTimer();
  return 0;
}

void CNetworkService::StopBrowsing() {
  if (mBrowsingConfig != nullptr) {
    ProtocolEndEnumeration(mBrowsingConfig);
    ProtocolDisposeConfig(mBrowsingConfig);
  }
  mBrowsingConfig = nullptr;
  // With the list unlocked this applies and frees the queued events. With it locked it does
  // nothing, and DropQueuedEvents frees them instead. Either way no event of this browse is left
  // for the next one.
  UpdateServiceList();
  DropQueuedEvents();
  mWantedUUID = {};
  mBrowsing = false;
  mFilterByUUID = false;
  mListLocked = false;
  // The records are freed even if a caller had locked the list, so pointers taken from
  // LockServiceList end here.
  ClearServiceList();
  UpdateTimer();
}

CNetworkService::ServiceList& CNetworkService::LockServiceList() {
  // The lock is a flag, not a count: one UnlockServiceList ends any number of LockServiceList
  // calls.
  mListLocked = true;
  return mServiceList;
}

void CNetworkService::UnlockServiceList() { mListLocked = false; }

void CNetworkService::UpdateServiceList() {
  // Events stay queued in order while the list is locked, and the first update after the unlock
  // applies them.
  if (mListLocked) return;
  while (!mEnumerationQueue.IsEmpty()) {
    std::unique_ptr<EnumerationEvent> event(static_cast<EnumerationEvent*>(mEnumerationQueue.PopFront()));
    if (event) ApplyEvent(*event);
  }
}

void CNetworkService::ApplyEvent(const EnumerationEvent& event) {
  if (event.command == kNMEnum_Clear) {
    ClearServiceList();
    return;
  }
  if (event.command != kNMEnum_Add && event.command != kNMEnum_Delete) return;
  // A record that does not hold together is dropped.
  std::unique_ptr<ServiceRecord> record = DecodeServiceRecord(event.record);
  if (!record) return;
  if (event.command == kNMEnum_Add) {
    // An add does not look for an equal entry: two adds of one service give two entries, and one
    // delete removes the first of them.
    if (!mFilterByUUID || SameUUID(record->uuid, mWantedUUID)) mServiceList.push_back(record.release());
    return;
  }
  for (auto entry = mServiceList.begin(); entry != mServiceList.end(); ++entry) {
    const ServiceRecord& listed = **entry;
    // Name and data are left out of the comparison, so a service whose data was refreshed after it
    // was listed is still found by its delete event.
    if (listed.address == record->address && listed.port == record->port && SameUUID(listed.uuid, record->uuid)) {
      delete *entry;
      // The list holds plain pointers, so erasing frees only the node and the record is deleted
      // first. The return follows because the iterator is no longer valid.
      mServiceList.erase(entry);
      return;
    }
  }
}

void CNetworkService::DoTask() {
  if (mAdvertisingEndpoint != nullptr) ProtocolIdle(mAdvertisingEndpoint);
  if (mBrowsingConfig != nullptr) ProtocolIdleEnumeration(mBrowsingConfig);
  // This comes after the idling, so events queued by this tick's callbacks can reach the list in
  // the same tick.
  UpdateServiceList();
}

void CNetworkService::UpdateTimer() {
  // One side stopping leaves the other's timer running.
  if (mRegistered || mBrowsing) {
    if (!IsInstalled()) InstallTimer(0, kTimerInterval, GetCurrentEventLoop());
  } else {
    RemoveTimer();
  }
}

void CNetworkService::ClearServiceList() {
  for (ServiceRecord* record : mServiceList) delete record;
  mServiceList.clear();
}

// Frees events without applying them. The cast back from the list's untyped pointer is needed for
// the event's destructor to release its record bytes.
void CNetworkService::DropQueuedEvents() {
  while (!mEnumerationQueue.IsEmpty()) delete static_cast<EnumerationEvent*>(mEnumerationQueue.PopFront());
}

void CNetworkService::OPCallbackService(PEndpointRef, void* service, int32_t code, OSStatus, void* cookie) {
  auto* self = static_cast<CNetworkService*>(service);
  if (code == kNMCloseComplete) {
    self->mEndpointOpen = false;
  } else if (code == kNMUpdateResponse && self->mUpdateCallback != nullptr) {
    const auto* answer = static_cast<NMEnumerationData*>(cookie);
    // The span lies inside the answer's own bytes, which is how a rewrite by the callback reaches
    // the browser. An answer of 558 bytes with data size 16 gives the 16 bytes after the 542-byte
    // header.
    const std::span<uint8_t> data = ServiceRecordData({answer->bytes, answer->size});
    if (!data.empty()) self->mUpdateCallback(self->mUpdateCallbackData, data.size(), data.data());
  }
}

void CNetworkService::OPCallbackEnumerate(void* service, NMEnumerationCommand command, const NMEnumerationItem* item) {
  auto* event = new (std::nothrow) EnumerationEvent{command, {}};
  if (event == nullptr) return;  // a lost event goes unnoticed
  try {
    if (item->customEnumData != nullptr) {
      event->record.assign(item->customEnumData, item->customEnumData + item->customEnumDataLen);
    }
  } catch (const std::bad_alloc&) {
    delete event;
    return;
  }
  // A result of 1 means the queue now owns the event; with any other it is still ours to free.
  if (static_cast<CNetworkService*>(service)->mEnumerationQueue.PushBack(event) != 1) delete event;
}
