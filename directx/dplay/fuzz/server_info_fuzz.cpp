// Reads an advert as browsing does and turns it into the description the
// caller gets, reading every string and data block it points to.
#include <cstddef>
#include <cstdint>

#include "ServerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<Vexilon::ServerInfo> info = Vexilon::ReadServerInfo({data, size});
  if (!info) return 0;
  DPN_APPLICATION_DESC description{};
  Vexilon::ConvertToAppDesc(*info, description);
  volatile unsigned sum = 0;
  for (const WCHAR* unit = description.pwszSessionName; *unit != 0; ++unit) sum = sum + *unit;
  const auto* reserved = static_cast<const uint8_t*>(description.pvApplicationReservedData);
  for (DWORD i = 0; reserved != nullptr && i < description.dwApplicationReservedDataSize; ++i) sum = sum + reserved[i];
  for (uint32_t i = 0; i < info->responseSize; ++i) sum = sum + info->response[i];
  const auto again = Vexilon::WriteServerInfo(*info);
  return again.size() == Vexilon::kServerInfoSize ? 0 : 1;
}
