#include "CWindowProcedure.h"

#include <deque>
#include <unordered_set>

namespace {

constexpr std::uint32_t kProcedureTag = 0x77696E64;  // 'wind'

// Every record made, at a stable address, and the set of those addresses.
// A value is taken for a record only when it is one of these, so a bare
// procedure's code is never read as data. Never destroyed: procedure values
// may be called during static destruction.
struct ProcedureList {
  std::deque<CWindowProcedure> records;
  std::unordered_set<const void*> addresses;
};

ProcedureList& TheProcedures() {
  static auto* list = new ProcedureList;
  return *list;
}

}  // namespace

CWindowProcedure::CWindowProcedure(bool unicode, bool dialog, WNDPROC procedure)
    : mTag(kProcedureTag), mUnicode(unicode), mDialog(dialog), mProcedure(procedure) {}

bool CWindowProcedure::IsValid() const { return mTag == kProcedureTag; }

CWindowProcedure* CWindowProcedure::FromValue(WNDPROC value) {
  const ProcedureList& list = TheProcedures();
  const void* address = reinterpret_cast<const void*>(value);
  if (value == nullptr || list.addresses.count(address) == 0) return nullptr;
  return reinterpret_cast<CWindowProcedure*>(value);
}

CWindowProcedure* CWindowProcedure::Make(int index, WNDPROC procedure, bool unicode) {
  ProcedureList& list = TheProcedures();
  if (const CWindowProcedure* record = FromValue(procedure)) {
    list.records.push_back(*record);
  } else {
    list.records.push_back(CWindowProcedure(unicode, index == DWL_DLGPROC, procedure));
  }
  CWindowProcedure* made = &list.records.back();
  list.addresses.insert(made);
  return made;
}
