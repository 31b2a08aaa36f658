// The movie players of Miles samples and streams, and their clean-up.
#include "CMilesMovie.h"

#include "WinKernel.h"

namespace Wyndle {

std::map<CMilesMovie*, CMilesMovie*> CMilesMovie::mAlive;
std::set<CMilesMovie*> CMilesMovie::mDead;
UINT CMilesMovie::mTimer = 0;

namespace {
constexpr UINT kCleanUpMilliseconds = 5000;
}

CMilesMovie::CMilesMovie(HSAMPLE sample) { InitialiseSelf(nullptr, sample); }

CMilesMovie::CMilesMovie(HSTREAM stream) { InitialiseSelf(stream, nullptr); }

CMilesMovie::~CMilesMovie() {
  mAlive.erase(this);
  mDead.erase(this);
}

void CMilesMovie::InitialiseSelf(HSTREAM stream, HSAMPLE sample) {
  mStream = stream;
  mSample = sample;
  AddListener(this);
  if (mTimer == 0) {
    const MMRESULT timer = timeSetEvent(kCleanUpMilliseconds, 0, TimerCallback, 0, TIME_PERIODIC);
    // A refusal answers a small error number, never a timer id.
    if (timer != TIMERR_NOCANDO && timer != TIMERR_NOMEMORY) mTimer = timer;
  }
  mAlive[this] = this;
}

void CMilesMovie::DoMessage(unsigned long message, void*) {
  if (message != kMoviePlayerEndMessage) return;
  if (mSample != nullptr) {
    mSample->status = SMP_DONE;
    if (mSample->endOfSample != nullptr) mSample->endOfSample(mSample);
  } else if (mStream != nullptr) {
    mStream->sample->status = SMP_DONE;
    if (mStream->endOfStream != nullptr) mStream->endOfStream(mStream);
  }
}

void CMilesMovie::Delete() {
  Stop();
  mSample = nullptr;
  mStream = nullptr;
  mAlive.erase(this);
  mDead.insert(this);
}

void CALLBACK CMilesMovie::TimerCallback(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { DeleteDead(); }

void CMilesMovie::DeleteDead() {
  const std::set<CMilesMovie*> dead = std::move(mDead);
  mDead.clear();
  for (CMilesMovie* movie : dead) delete movie;
}

// Stops every sound, and destroys the players already let go: after a
// shut-down the clean-up timer may not come again before the program ends.
void CMilesMovie::StopAll() {
  for (const auto& [movie, self] : mAlive) movie->Stop();
  DeleteDead();
}

}  // namespace Wyndle
