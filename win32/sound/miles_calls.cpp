// The Miles calls of the game, on movie players.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "CMacFilePath.h"
#include "CMilesMovie.h"

using namespace Wyndle;

namespace {

// Plays samples and streams through one CMilesMovie each, held in the sample's movie field; a
// stream owns a sample and reaches its movie through it. Loading attaches the movie, starting and
// stopping drive it and record the status, and its end message sets SMP_DONE and runs the
// callback. A null movie means that nothing is loaded, and the playing calls then do nothing.
// Samples and streams are plain calloc blocks, so they must be given back through their release or
// close call, which detaches the movie first.
HSAMPLE NewSample(HDIGDRIVER driver) {
  // Zeroed memory matters: the movie, the callback and the user data must start out as null or 0,
  // since later calls test or return them unset.
  auto* sample = static_cast<HSAMPLE>(std::calloc(1, sizeof(_SAMPLE)));
  if (sample == nullptr) return nullptr;
  std::memcpy(sample->tag, "HSAM", 4);
  sample->driver = driver;
  return sample;
}

// Lets go of the sample's movie; its object goes at the next clean-up.
void DropMovie(HSAMPLE sample) {
  if (sample->movie == nullptr) return;
  // Delete also clears the movie's pointers to the sample and stream, so a late end message cannot
  // reach memory that the caller frees next.
  sample->movie->Delete();
  sample->movie = nullptr;
}

void Play(HSAMPLE sample) {
  if (sample == nullptr || sample->movie == nullptr) return;
  sample->movie->Play(0);
  // Nothing polls the movie for this value; it stands until a stop, a pause or the end message
  // replaces it.
  sample->status = SMP_PLAYING;
}

void Stop(HSAMPLE sample) {
  if (sample == nullptr || sample->movie == nullptr) return;
  sample->movie->Stop();
  sample->status = SMP_STOPPED;
}

S32 StatusOf(HSAMPLE sample) {
  // A null sample reads as finished, so a loop waiting for the end does not hang on it. Without a
  // movie the stored status is ignored and SMP_FREE is answered.
  if (sample == nullptr) return SMP_DONE;
  return sample->movie == nullptr ? SMP_FREE : sample->status;
}

void Positions(HSAMPLE sample, S32* total, S32* current) {
  // Either output may be null, and without a movie both read 0.
  const CMilesMovie* movie = sample != nullptr ? sample->movie : nullptr;
  if (total != nullptr) *total = movie != nullptr ? movie->GetDuration() : 0;
  if (current != nullptr) *current = movie != nullptr ? movie->GetPosition() : 0;
}

void SetSlot(SINTa* slots, U32 index, SINTa value) {
  // The index is unsigned, so one comparison covers both ends: 7 is the last slot, and -1 arrives
  // as 4294967295 and is ignored.
  if (index < kUserDataSlots) slots[index] = value;
}

SINTa Slot(const SINTa* slots, U32 index) { return index < kUserDataSlots ? slots[index] : 0; }

}  // namespace

S32 AIL_startup() { return 1; }

// Samples and streams stay allocated with their movies attached; the caller still has to release
// or close them.
void AIL_shutdown() { CMilesMovie::StopAll(); }

S32 AIL_quick_startup(S32, S32, U32, S32, S32) { return 0; }

void AIL_quick_shutdown() { CMilesMovie::StopAll(); }

S32 MSS_auto_cleanup() { return 0; }

S32 AIL_quick_status(void*) { return 0; }

S32 AIL_set_preference(U32, S32) { return 0; }

S32 AIL_waveOutOpen(HDIGDRIVER* driver, void**, S32, void*) {
  // A block that nothing reads; it lives for the rest of the program.
  static char block[64];
  // Every open gives the same address, so handles from two opens compare equal.
  if (driver != nullptr) *driver = reinterpret_cast<HDIGDRIVER>(block);
  return 0;
}

void AIL_waveOutClose(HDIGDRIVER) {}

S32 AIL_digital_handle_release(HDIGDRIVER) { return 0; }

S32 AIL_digital_handle_reacquire(HDIGDRIVER) { return 1; }

void* AIL_mem_alloc_lock(U32 size) { return std::malloc(size); }

void AIL_mem_free_lock(void* block) { std::free(block); }

HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* fileName, S32) {
  if (fileName == nullptr) return nullptr;
  auto* stream = static_cast<HSTREAM>(std::calloc(1, sizeof(_STREAM)));
  HSAMPLE sample = NewSample(driver);
  // Either allocation may fail alone; free accepts null, so both can be passed to it.
  if (stream == nullptr || sample == nullptr) {
    std::free(stream);
    std::free(sample);
    return nullptr;
  }
  stream->sample = sample;
  // Built from the stream, not the sample, so that the end message runs endOfStream.
  auto* movie = new CMilesMovie(stream);
  const CFile file = CMacFilePath(CString(fileName), CMacFilePath::kConvertPath).GetFile();
  if (movie->SetSource(file) != noErr) {
    // The movie is not yet in sample->movie, so it is let go directly, and before the blocks it
    // points to are freed.
    movie->Delete();
    std::free(sample);
    std::free(stream);
    return nullptr;
  }
  sample->movie = movie;
  return stream;
}

void AIL_close_stream(HSTREAM stream) {
  if (stream == nullptr) return;
  // The order counts: the movie is detached while the sample exists, and the sample is freed while
  // the stream still holds its pointer.
  if (stream->sample != nullptr) DropMovie(stream->sample);
  std::free(stream->sample);
  std::free(stream);
}

void AIL_start_stream(HSTREAM stream) {
  if (stream != nullptr) Play(stream->sample);
}

void AIL_pause_stream(HSTREAM stream, S32 on) {
  HSAMPLE sample = stream != nullptr ? stream->sample : nullptr;
  if (sample == nullptr || sample->movie == nullptr) return;
  if (on != 0) {
    sample->movie->Pause();
    // A paused stream reports the same status as a stopped one; only a call with on equal to 0
    // resumes it.
    sample->status = SMP_STOPPED;
  } else {
    sample->movie->Resume();
    sample->status = SMP_PLAYING;
  }
}

S32 AIL_stream_status(HSTREAM stream) {
  if (stream == nullptr || stream->sample == nullptr) return SMP_DONE;
  return StatusOf(stream->sample);
}

void AIL_stream_ms_position(HSTREAM stream, S32* total, S32* current) {
  Positions(stream != nullptr ? stream->sample : nullptr, total, current);
}

AILSTREAMCB AIL_register_stream_callback(HSTREAM stream, AILSTREAMCB callback) {
  // The previous callback is returned, so a caller can put it back later; passing null removes the
  // callback.
  return stream != nullptr ? std::exchange(stream->endOfStream, callback) : nullptr;
}

void AIL_set_stream_user_data(HSTREAM stream, U32 index, SINTa value) {
  if (stream != nullptr) SetSlot(stream->userData, index, value);
}

SINTa AIL_stream_user_data(HSTREAM stream, U32 index) { return stream != nullptr ? Slot(stream->userData, index) : 0; }

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver) { return NewSample(driver); }

void AIL_init_sample(HSAMPLE) {}

S32 AIL_set_named_sample_file(HSAMPLE sample, const char* fileTypeSuffix, const void* image, U32 size, S32) {
  if (sample == nullptr) return kNamedFileNoPlayer;
  // A sample has at most one movie, so loading again stops and drops the old one first, even if
  // the new image then fails.
  DropMovie(sample);
  auto* movie = new CMilesMovie(sample);
  // Attached before the source is set, so that DropMovie can undo a failure and the sample reads
  // as SMP_FREE again.
  sample->movie = movie;
  CString name;
  // Only the suffix carries meaning: ".mp3" gives "foo.mp3", and a null suffix gives plain "foo".
  name.Format("foo%s", fileTypeSuffix != nullptr ? fileTypeSuffix : "");
  if (image == nullptr || movie->SetSource(image, size, name) != noErr) {
    DropMovie(sample);
    return kNamedFileUnreadable;
  }
  return kNamedFileLoaded;
}

void AIL_release_sample_handle(HSAMPLE sample) {
  if (sample == nullptr) return;
  DropMovie(sample);
  std::free(sample);
}

void AIL_start_sample(HSAMPLE sample) { Play(sample); }

void AIL_stop_sample(HSAMPLE sample) { Stop(sample); }

void AIL_end_sample(HSAMPLE sample) {
  if (sample == nullptr || sample->movie == nullptr) return;
  Stop(sample);
  // The callback comes last and the sample is not touched after it, so the callback may release
  // the sample.
  if (sample->endOfSample != nullptr) sample->endOfSample(sample);
}

void AIL_resume_sample(HSAMPLE) {}

void AIL_set_sample_ms_position(HSAMPLE, S32) {}

S32 AIL_sample_status(HSAMPLE sample) { return StatusOf(sample); }

void AIL_sample_ms_position(HSAMPLE sample, S32* total, S32* current) { Positions(sample, total, current); }

AILSAMPLECB AIL_register_EOS_callback(HSAMPLE sample, AILSAMPLECB callback) {
  return sample != nullptr ? std::exchange(sample->endOfSample, callback) : nullptr;
}

void AIL_set_sample_type(HSAMPLE sample, S32 format, U32 flags) {
  if (sample == nullptr) return;
  // The values are only stored in the sample; the movie is not told of them.
  sample->format = format;
  sample->flags = flags;
}

void AIL_set_sample_playback_rate(HSAMPLE sample, S32 rate) {
  if (sample != nullptr) sample->playbackRate = rate;
}

void AIL_set_sample_user_data(HSAMPLE sample, U32 index, SINTa value) {
  if (sample != nullptr) SetSlot(sample->userData, index, value);
}

SINTa AIL_sample_user_data(HSAMPLE sample, U32 index) { return sample != nullptr ? Slot(sample->userData, index) : 0; }
