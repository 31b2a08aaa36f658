/*
 * Owns the table of channels and turns their queues into 16-bit stereo. Render, called by the
 * device's thread or through SndHostRender, mixes in chunks: MixChannel alternates between playing
 * a block and running the queue until the chunk is full or the channel has nothing to play. mutex_
 * guards the table and channel state and is released while a procedure runs, so code that calls
 * one must expect channels to have come or gone afterwards. Threads waiting for queue room or for
 * a procedure to return sleep on changed_ and are counted in waiters_.
 */
#include "sound_output.h"

#include <algorithm>
#include <cmath>

#include "SoundOutput.h"

namespace sndhost {
namespace {

void RenderForDevice(void* output, int16_t* frames, size_t frameCount) {
  static_cast<Output*>(output)->Render(frames, frameCount);
}

// Clamping matters because channels add up and full scale is not symmetric: 0.5 becomes 16384, but
// 1.0 would be 32768 and is held at 32767.
int16_t ToSample(float value) {
  const float scaled = std::nearbyint(value * 32768.0f);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

Output& Output::Instance() {
  // Never destroyed: the device's thread may mix until the process ends, and
  // a channel still sounding then (a beep is one) keeps its samples, which
  // destroying the table under that thread would strand or free in use.
  static Output* const output = new Output;
  return *output;
}

// Call with mutex_ held, which guards mixingThread_.
bool Output::OnMixingThread() const { return mixingThread_ == std::this_thread::get_id(); }

// Compares addresses without reading through the pointer, so one that is not in the table is
// harmless here. Null needs its own test because free slots hold null.
bool Output::HasChannel(SndChannelPtr channel) const {
  return channel != nullptr && std::find(channels_.begin(), channels_.end(), channel) != channels_.end();
}

OSErr Output::NewChannel(SndChannelPtr* channel, bool interpolate, SndCallBackUPP procedure) {
  // A procedure may make a channel from the mixing thread: the output is open
  // then, and the device lock is not to be waited for there.
  std::unique_lock<std::mutex> deviceLock(deviceMutex_, std::defer_lock);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!OnMixingThread()) deviceLock.lock();
  }
  if (deviceLock.owns_lock() && !rendered_ && !device_.IsOpen()) {
    if (!device_.Open(rate_, RenderForDevice, this)) return notEnoughHardwareErr;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  auto* made = new SndChannel(procedure, interpolate, rate_);
  // Reusing a freed slot keeps the table from growing with each channel made. The other entries
  // keep their indexes, on which the loop in MixChunk relies.
  const auto freeSlot = std::find(channels_.begin(), channels_.end(), nullptr);
  if (freeSlot != channels_.end()) {
    *freeSlot = made;
  } else {
    channels_.push_back(made);
  }
  ++liveChannels_;
  *channel = made;
  return noErr;
}

// The channel must be in the table, as the result of the search is used unchecked. The slot is
// emptied, not erased, so that a MixChunk loop in progress neither skips nor repeats a channel.
void Output::RemoveChannel(SndChannelPtr channel) {
  *std::find(channels_.begin(), channels_.end(), channel) = nullptr;
  --liveChannels_;
}

OSErr Output::DisposeChannel(SndChannelPtr channel) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!HasChannel(channel)) return badChannel;
  // Out of the table first: from here on, commands sent to the channel get badChannel and later
  // chunks pass it by.
  RemoveChannel(channel);
  channel->Execute({flushCmd, 0, 0});
  channel->Execute({quietCmd, 0, 0});
  // Waiting here would never end, since callbackRunning is cleared only after this very procedure
  // returns.
  if (channel->callbackRunning && channel->callbackThread == std::this_thread::get_id()) {
    channel->disposeWhenCallbackReturns = true;  // freed by the mixing loop
    return noErr;
  }
  ++waiters_;
  // While it works on a channel, the mixing loop releases mutex_ only for that channel's
  // procedure. So once callbackRunning is false and the lock is held again, the loop has finished
  // with the pointer.
  changed_.wait(lock, [channel] { return !channel->callbackRunning; });
  --waiters_;
  delete channel;
  // Read before unlocking, because mixingThread_ is guarded by mutex_.
  const bool mixing = OnMixingThread();
  lock.unlock();
  // Closing waits for the device's thread, which cannot wait for itself.
  if (!mixing) CloseDeviceWhenUnused();
  return noErr;
}

void Output::CloseDeviceWhenUnused() {
  std::lock_guard<std::mutex> deviceLock(deviceMutex_);
  // Takes mutex_ just for the count. Holding it across Close would block the device's thread in
  // Render while Close waits for that thread.
  auto unused = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    return liveChannels_ == 0;
  };
  if (!device_.IsOpen() || !unused()) return;
  device_.Close();
  // A procedure may have made a channel while the device was closing.
  if (!unused()) device_.Open(rate_, RenderForDevice, this);
}

OSErr Output::DoCommand(SndChannelPtr channel, const SndCommand& command, bool noWait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!HasChannel(channel)) return badChannel;
  if (channel->QueueIsFull()) {
    // The mixing thread is the one that empties queues, so it would wait for itself.
    if (noWait || OnMixingThread()) return queueFull;
    ++waiters_;
    // The channel may be freed during the wait, so the table is searched before the pointer is
    // read.
    changed_.wait(lock, [this, channel] { return !HasChannel(channel) || !channel->QueueIsFull(); });
    --waiters_;
    if (!HasChannel(channel)) return badChannel;
  }
  channel->Enqueue(command);
  return noErr;
}

OSErr Output::DoImmediate(SndChannelPtr channel, const SndCommand& command) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!HasChannel(channel)) return badChannel;
  if (command.cmd == callBackCmd) {
    const SndCallBackUPP procedure = channel->procedure;
    // The procedure may send commands, which lock mutex_ again, and a std::mutex cannot be locked
    // twice by one thread.
    lock.unlock();
    SndCommand copy = command;
    if (procedure != nullptr) procedure(channel, &copy);
    return noErr;
  }
  channel->Execute(command);
  return noErr;
}

OSErr Output::UseRendered(uint32_t sampleRate) {
  // Mode and rate are written under both locks, so code holding either one reads settled values.
  std::lock_guard<std::mutex> deviceLock(deviceMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  if (liveChannels_ != 0 || sampleRate == 0) return paramErr;
  rendered_ = true;
  rate_ = sampleRate;
  return noErr;
}

OSErr Output::UseDevice() {
  std::lock_guard<std::mutex> deviceLock(deviceMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  if (liveChannels_ != 0) return paramErr;
  rendered_ = false;
  rate_ = kDeviceRate;
  return noErr;
}

bool Output::IsRendered() {
  std::lock_guard<std::mutex> lock(mutex_);
  return rendered_;
}

uint32_t Output::Rate() {
  std::lock_guard<std::mutex> lock(mutex_);
  return rate_;
}

void Output::Render(int16_t* frames, size_t frameCount) {
  // mutex_ is released during procedures, so a second lock keeps another Render from using mix_
  // and mixingThread_ in the meantime.
  std::lock_guard<std::mutex> renderLock(renderMutex_);
  std::unique_lock<std::mutex> lock(mutex_);
  mixingThread_ = std::this_thread::get_id();
  for (size_t done = 0; done < frameCount;) {
    const size_t chunk = std::min(kChunkFrames, frameCount - done);
    MixChunk(lock, chunk);
    std::transform(mix_.begin(), mix_.begin() + 2 * chunk, frames + 2 * done, ToSample);
    done += chunk;
  }
  // Once cleared, this thread may again wait for queue room.
  mixingThread_ = std::thread::id();
}

void Output::MixChunk(std::unique_lock<std::mutex>& lock, size_t frameCount) {
  std::fill(mix_.begin(), mix_.begin() + 2 * frameCount, 0.0f);
  // By index: procedures run unlocked and may add or free channels.
  for (size_t index = 0; index < channels_.size(); ++index) {
    if (SndChannel* channel = channels_[index]) MixChannel(lock, channel, frameCount);
  }
}

// Fills the chunk across block boundaries. If 256 frames are wanted and a block ends after 100,
// RunQueue may start the next block, which continues at float 200 of mix_ for the remaining 156
// frames.
void Output::MixChannel(std::unique_lock<std::mutex>& lock, SndChannel* channel, size_t frameCount) {
  size_t done = 0;
  while (done < frameCount) {
    if (channel->playing) {
      done += channel->MixPlayingBlock(mix_.data() + 2 * done, frameCount - done);
    } else if (!RunQueue(lock, channel)) {
      return;  // freed by its own procedure
    } else if (!channel->playing) {
      // The queue is empty or paused, so the channel adds nothing to the rest of the chunk.
      break;
    }
  }
  channel->SettleWhenIdle();
}

// Runs commands until a block starts, the queue is paused or it is empty. The conditions are
// tested afresh each time, since a command or procedure may change them. False means the channel
// has been freed and must not be touched.
bool Output::RunQueue(std::unique_lock<std::mutex>& lock, SndChannel* channel) {
  while (!channel->playing && !channel->queuePaused && !channel->QueueIsEmpty()) {
    const SndCommand command = channel->Dequeue();
    // A slot is free now, but a woken sender goes on only when mutex_ is released.
    if (waiters_ != 0) changed_.notify_all();
    if (command.cmd != callBackCmd) {
      channel->Execute(command);
      continue;
    }
    CallProcedure(lock, channel, command);
    if (channel->disposeWhenCallbackReturns) {
      delete channel;
      return false;
    }
  }
  return true;
}

// Enter with the lock held; it is held again on return. Without a procedure the command is simply
// used up.
void Output::CallProcedure(std::unique_lock<std::mutex>& lock, SndChannel* channel, const SndCommand& command) {
  if (channel->procedure == nullptr) return;
  // The procedure gets this stored copy, not the caller's command, so that a flush from another
  // thread can reach it.
  channel->callbackInFlight = command;
  channel->callbackRunning = true;
  channel->callbackThread = std::this_thread::get_id();
  lock.unlock();
  channel->procedure(channel, &channel->callbackInFlight);
  lock.lock();
  channel->callbackRunning = false;
  channel->callbackThread = std::thread::id();
  // Lets a DisposeChannel waiting on another thread check callbackRunning again.
  if (waiters_ != 0) changed_.notify_all();
}

}  // namespace sndhost

OSErr SndNewChannel(SndChannelPtr* channel, int16_t synth, int32_t init, SndCallBackUPP procedure) {
  if (channel == nullptr || synth != sampledSynth) return paramErr;
  // For example, init 0xC0 interpolates and 0xC4 takes the nearest sample.
  return sndhost::Output::Instance().NewChannel(channel, (init & initNoInterp) == 0, procedure);
}

OSErr SndDisposeChannel(SndChannelPtr channel) { return sndhost::Output::Instance().DisposeChannel(channel); }

namespace {

// paramErr for no command, badFormat for a buffer command this layer cannot
// play, else noErr.
OSErr CheckCommand(const SndCommand* command) {
  if (command == nullptr) return paramErr;
  if (command->cmd != bufferCmd) return noErr;
  const auto* header = reinterpret_cast<const ExtSoundHeader*>(command->param2);
  // Reports a bad header to the sender at once; Execute repeats the test when the command acts,
  // but without an error.
  if (header == nullptr || !sndhost::IsPlayableHeader(*header)) return badFormat;
  return noErr;
}

}  // namespace

OSErr SndDoCommand(SndChannelPtr channel, const SndCommand* command, bool noWait) {
  if (const OSErr error = CheckCommand(command)) return error;
  return sndhost::Output::Instance().DoCommand(channel, *command, noWait);
}

OSErr SndDoImmediate(SndChannelPtr channel, const SndCommand* command) {
  if (const OSErr error = CheckCommand(command)) return error;
  return sndhost::Output::Instance().DoImmediate(channel, *command);
}

OSErr SndHostUseRenderedOutput(uint32_t sampleRate) { return sndhost::Output::Instance().UseRendered(sampleRate); }

OSErr SndHostUseDeviceOutput() { return sndhost::Output::Instance().UseDevice(); }

size_t SndHostRender(int16_t* frames, size_t frameCount) {
  // The device's thread renders by itself; callers render only their own output.
  if (!sndhost::Output::Instance().IsRendered()) return 0;
  sndhost::Output::Instance().Render(frames, frameCount);
  return frameCount;
}

uint32_t SndHostOutputRate() { return sndhost::Output::Instance().Rate(); }
