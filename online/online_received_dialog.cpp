#include "online_received_dialog.h"

#include <cstdio>
#include <optional>
#include <string>

#include "WinDialogs.h"
#include "WinMessages.h"
#include "WinProfile.h"
#include "WinWindowCalls.h"
#include "WinWindows.h"
#include "online_challenges.h"
#include "online_events.h"
#include "online_games.h"
#include "online_protocol.h"
#include "online_received_challenge.h"
#include "online_user_texts.h"
#include "online_users.h"
#include "win_main.h"
#include "window_manager.h"

namespace {

using namespace rcvchalldlg;

constexpr INT_PTR kMovableModal = 4;
constexpr UINT kAnswerMessage = WM_USER + 0x130;  // the answer the dialog posts itself
constexpr UINT kUnrated = 146;
constexpr UINT kRandomColour = 1252;
constexpr UINT kWhiteColour = 1251;
constexpr UINT kFlagFallDoesNotLose = 1188;
constexpr UINT kTakebacksAllowed = 1189;
constexpr UINT kScriptedWhisper = 1190;
constexpr UINT kMatchesPostTitle = 1324;
constexpr uint32_t kWhisper = 1;

HWND gDialog = nullptr;

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void Show(HWND dialog, int id, bool show) { Wyndle::ShowWindow(Item(dialog, id), show ? SW_SHOW : SW_HIDE); }
void SetNumber(HWND dialog, int id, uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", value);
  SetDlgItemTextA(dialog, id, text);
}

void FillGame(HWND dialog, const _CHALLSTATE& c, _USERDATA* challenger) {
  SetDlgItemTextA(dialog, kNick, c.challenger.data());
  const RatingRecord* rating = qvludGetUserRatingRecForGameType(challenger, c.flags, c.firstTime, c.secondTime);
  SetDlgItemTextA(dialog, kRating, qvludGetRatingString(challenger->info.member == 0 ? 1 : 0, rating->rating, rating->games));
  SetDlgItemTextA(dialog, kClass, qvludGetGameClassString(qvludGetGameClass(c.flags, c.firstTime, c.secondTime)));
  SetDlgItemTextA(dialog, kTimeControl, qvludGetTimeControlString(c.flags));
  const uint32_t kind = c.flags & kGameTimeKindMask;
  SetNumber(dialog, kFirstValue, c.firstTime);
  SetNumber(dialog, kSecondValue, c.secondTime);
  Show(dialog, kFirstValue, kind != kTimeNone);
  Show(dialog, kSecondValue, kind == kTimeMinutesPlusIncrement || kind == kTimeMovesInMinutes);
  if (c.colour == kChallChallengerBlack) SetDlgItemTextA(dialog, kColour, qvlString(kWhiteColour));
  if (c.colour == kChallDrawnWhite || c.colour == kChallDrawnBlack) SetDlgItemTextA(dialog, kColour, qvlString(kRandomColour));
  SetDlgItemTextA(dialog, kFlagFall, (c.flags & kGameFlagFallEnds) == 0 ? qvlString(kFlagFallDoesNotLose) : "");
  SetDlgItemTextA(dialog, kTakebacks, (c.flags & kGameTakebacksAllowed) != 0 ? qvlString(kTakebacksAllowed) : "");
  EnableWindow(Item(dialog, kStatistics), challenger->info.member != 0 ? TRUE : FALSE);
}

void FillPreview(HWND dialog, const _CHALLSTATE& c, const _USERDATA* challenger) {
  const bool rated = (c.flags & kGameRated) != 0;
  if (!rated) SetDlgItemTextA(dialog, kRatedArea, qvlString(kUnrated));
  for (int id = kWin; id <= kDrawLabel; ++id) Show(dialog, id, rated);
  if (!rated) return;
  const std::array<std::string, 3> texts =
      qvlRatingChangeTexts(qvlulGetUserRecFromID(qvlGetData()->own.id), challenger, c);
  SetDlgItemTextA(dialog, kWin, texts[0].c_str());
  SetDlgItemTextA(dialog, kLoss, texts[1].c_str());
  SetDlgItemTextA(dialog, kDraw, texts[2].c_str());
}

void FillResumption(HWND dialog, const _CHALLSTATE& c) {
  const bool resumption = (c.flags & kChallResumption) != 0;
  const bool rated = (c.flags & kGameRated) != 0;
  for (int id = kResumption; id <= kRatedResumptionLast; ++id) {
    if (!resumption) SetDlgItemTextA(dialog, id, "");
    Show(dialog, id, resumption && (id == kResumption || rated));
  }
}

// The scripted answer: a clocked game whose fallen flag loses, without
// takebacks, is accepted; anything else is declined with a whisper.
void AnswerScripted(HWND dialog, const _CHALLSTATE& c) {
  const uint32_t kind = c.flags & kGameTimeKindMask;
  const bool playable = (kind == kTimeMinutesPerGame || kind == kTimeMinutesPlusIncrement) &&
                        (c.flags & kGameFlagFallEnds) != 0 && (c.flags & kGameTakebacksAllowed) == 0;
  PostMessageA(dialog, kAnswerMessage, playable ? kAccept : kDecline, 0);
}

void Whisper(const _CHALLSTATE& c) {
  const _USERDATA* challenger = qvlulGetUserRecFromNick(c.challenger.data());
  if (challenger == nullptr) return;
  const uint32_t list[] = {1, challenger->id};
  qvlmpSendChat(qvlString(kScriptedWhisper), reinterpret_cast<const MPG_RECIPIENTS*>(list), kWhisper);
}

BOOL OnInitDialog(HWND dialog, const _CHALLSTATE& c) {
  gDialog = dialog;
  _USERDATA* challenger = qvlulGetUserRecFromNick(c.challenger.data());
  if (challenger == nullptr) return FALSE;
  FillGame(dialog, c, challenger);
  FillPreview(dialog, c, challenger);
  FillResumption(dialog, c);
  if (c.matchesPosted != 0) {
    char title[256];
    std::snprintf(title, sizeof title, qvlString(kMatchesPostTitle), c.challenger.data());
    SetWindowTextA(dialog, title);
  }
  SetFocus(Item(dialog, kNick));
  mwWindowInfo(kMwRegister, kManagedId, reinterpret_cast<LONG_PTR>(dialog));
  RECT rect{};
  mwWindowInfo(kMwGetRect, kManagedId, reinterpret_cast<LONG_PTR>(&rect));
  if (rect.right > rect.left) SetWindowPos(dialog, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  mwWindowInfo(kMwShow, kManagedId, kMwShowShow);
  if (internetRoomAutoPlayOn()) AnswerScripted(dialog, c);
  return FALSE;
}

void Answer(int command) {
  const std::optional<_CHALLSTATE> shown = qvlscdShown();
  if (command == kAccept) {
    qvlscdAccept();
    return;
  }
  if (shown && internetRoomAutoPlayOn()) Whisper(*shown);
  qvlscdDecline();
}

class DialogView : public ReceivedChallengeView {
 public:
  void Open(const _CHALLSTATE& challenge) override {
    if (gDialog != nullptr) DestroyWindow(gDialog);
    _CHALLSTATE copy = challenge;
    CreateDialogParamA(hInstApp, kTemplate, hWndApp, &qvlscDlg_WndProc, reinterpret_cast<LPARAM>(&copy));
  }
  void Close() override {
    if (gDialog != nullptr) DestroyWindow(gDialog);
  }
};
DialogView gView;

}  // namespace

void qvlscdUseDialog(bool use) { qvlscdSetView(use ? &gView : nullptr); }

HWND qvlscdDialog() { return gDialog; }

bool internetRoomAutoPlayOn() {
  const std::string profile = qvlcdProfile();
  return !profile.empty() && GetPrivateProfileIntA("debug", "autoplay", 0, profile.c_str()) != 0;
}

INT_PTR CALLBACK qvlscDlg_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(window, *reinterpret_cast<const _CHALLSTATE*>(lParam));
    case WM_COMMAND:
      if (LOWORD(wParam) == kAccept || LOWORD(wParam) == kDecline) Answer(LOWORD(wParam));
      if (LOWORD(wParam) == kStatistics) {
        if (const std::optional<_CHALLSTATE> shown = qvlscdShown()) qvlmpSendNetUserDataReq(shown->challenger.data());
      }
      return TRUE;
    case kAnswerMessage:
      Answer(static_cast<int>(wParam));
      return TRUE;
    case WM_CLOSE:
      Answer(kDecline);
      return TRUE;
    case WM_WINDOWPOSCHANGED:
      if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwStorePosition, kManagedId, lParam);
      return FALSE;
    case WM_DESTROY:
      if (mwGetWindow(kManagedId) == window) mwWindowInfo(kMwUnregister, kManagedId, 0);
      if (gDialog == window) gDialog = nullptr;
      return FALSE;
    case kWindowClassQuery: return kMovableModal;
    default: return FALSE;
  }
}
