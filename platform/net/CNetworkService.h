// Advertising a game service on the local network and browsing for
// advertised services, over the networking kit's discovery. A service is
// identified by a 16-byte UUID and carries the host's address, port, name
// and a block of data that the host may refresh before each answer to a
// browser. Browsing keeps a list of the services found, brought up to date
// by the timer task (every second) while the list is not locked.
//
// Everything runs on the main thread: the kit calls back inside the timer
// task. Its enumeration callback only queues events (a thread-safe list),
// which UpdateServiceList applies.
#pragma once

#include <list>

#include "CFUUID.h"
#include "CString.h"
#include "CThreadSafeList.h"
#include "CTimerTask.h"
#include "NetworkServiceRecord.h"
#include "OpenPlay.h"

class CNetworkService : public CTimerTask {
 public:
  // Called before each answer to a browser with the advertised data, which
  // it may rewrite in place.
  using UpdateCallback = void (*)(void* updateData, unsigned long dataSize, void* data);
  using ServiceList = std::list<ServiceRecord*>;

  CNetworkService();
  ~CNetworkService() override;

  // Advertises the service (address 0: the default interface's address); 0,
  // -108 when the record cannot be made, or the kit's error with nothing
  // left advertised. Names longer than 255 UTF-16 units are cut.
  OSStatus Register(unsigned long ip, unsigned short port, const CFUUIDBytes& uuid, const CString& name,
                    UpdateCallback update, void* updateData, unsigned long dataSize, void* data);
  void Unregister();
  // Browses for the services of the UUID (null: every service); 0 or the
  // kit's error with browsing stopped.
  OSStatus StartBrowsing(const CFUUIDBytes* uuid);
  // Stops browsing and empties the list.
  void StopBrowsing();

  // The services found; they stay as they are until UnlockServiceList.
  ServiceList& LockServiceList();
  void UnlockServiceList();
  // Applies the queued enumeration events, unless the list is locked.
  void UpdateServiceList();

  void DoTask() override;

  bool IsRegistered() const { return mRegistered; }
  bool IsBrowsing() const { return mBrowsing; }

  static void OPCallbackService(PEndpointRef endpoint, void* service, int32_t code, OSStatus result, void* cookie);
  static void OPCallbackEnumerate(void* service, NMEnumerationCommand command, const NMEnumerationItem* item);

 private:
  // An enumeration event: the command and a copy of the advertised record.
  struct EnumerationEvent {
    NMEnumerationCommand command;
    std::vector<uint8_t> record;
  };

  // The shared timer task runs while either side does.
  void UpdateTimer();
  void ApplyEvent(const EnumerationEvent& event);
  void ClearServiceList();
  void DropQueuedEvents();

  bool mRegistered = false;
  bool mBrowsing = false;
  PConfigRef mAdvertisingConfig = nullptr;
  PEndpointRef mAdvertisingEndpoint = nullptr;
  bool mEndpointOpen = false;
  UpdateCallback mUpdateCallback = nullptr;
  void* mUpdateCallbackData = nullptr;
  PConfigRef mBrowsingConfig = nullptr;
  bool mFilterByUUID = false;
  CFUUIDBytes mWantedUUID{};
  CThreadSafeList mEnumerationQueue;
  bool mListLocked = false;
  ServiceList mServiceList;
};
