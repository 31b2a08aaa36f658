// The media module: movie media over FFmpeg's libavformat, libavcodec,
// libswscale and libswresample, loaded by the movie reader on first use.
//
// Every track reads through an I/O context of ours (a file opened here, or
// the caller's bytes), and nested opens are refused: a movie's contents can
// never make FFmpeg open another file or a network address (playlists,
// external data references).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "RegularFiles.h"
#include "movie_media.h"

namespace qthost {

namespace {

constexpr OSErr kNoMovieFound = -2048;
// No block the media library allocates may be larger than this. A damaged
// header can declare a chunk far larger than the file (a WAVE file's list
// or one of its entries), which the library reserves and clears whole before
// it finds the file too short; capped, the open fails instead. The largest
// picture accepted (4096 x 4096 at 32 bits) takes 64 MB, and its decoder
// pads it a little.
constexpr std::size_t kMaxMediaAllocation = std::size_t{72} << 20;

void LimitMediaAllocations() {
  static std::once_flag limited;
  std::call_once(limited, [] { av_max_alloc(kMaxMediaAllocation); });
}
constexpr int kIOBufferSize = 4096;
// A decoder that fails this many times in a row has nothing more to give.
constexpr int kMaxDecodeErrors = 16;
// Rows the scaler writes are this many bytes apart at least.
constexpr int kRowAlignment = 64;
// Sound at rates outside these is no sound this reader plays (nor one that
// should turn a few samples into millions when converted).
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 768000;
// Pictures larger than this either way are refused: a movie box is 16-bit,
// and a few bytes of a file must not make the reader ask for gigabytes.
constexpr int kMaxPictureSide = 4096;

// The bytes of a track: a file of its own, or the caller's memory.
struct ByteReader {
  std::FILE* file = nullptr;
  const std::uint8_t* data = nullptr;
  std::int64_t size = 0;
  std::int64_t position = 0;

  ~ByteReader() {
    if (file != nullptr) std::fclose(file);
  }
};

int ReadBytes(void* opaque, std::uint8_t* buffer, int count) {
  auto* reader = static_cast<ByteReader*>(opaque);
  if (reader->position >= reader->size || count <= 0) return AVERROR_EOF;
  const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(count, reader->size - reader->position));
  std::size_t got = wanted;
  if (reader->file != nullptr) {
    if (std::fseek(reader->file, reader->position, SEEK_SET) != 0) return AVERROR(EIO);
    got = std::fread(buffer, 1, wanted, reader->file);
    if (got == 0) return AVERROR_EOF;
  } else {
    std::memcpy(buffer, reader->data + reader->position, wanted);
  }
  reader->position += static_cast<std::int64_t>(got);
  return static_cast<int>(got);
}

std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence) {
  auto* reader = static_cast<ByteReader*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) return reader->size;
  std::int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = reader->position; break;
    case SEEK_END: base = reader->size; break;
    default: return AVERROR(EINVAL);
  }
  if (offset > reader->size - base || base + offset < 0) return AVERROR(EINVAL);
  reader->position = base + offset;
  return reader->position;
}

int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

void SilenceFFmpeg() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

AVPixelFormat FormatOfLayout(PictureLayout layout) {
  switch (layout) {
    case PictureLayout::kNativeARGB32: return AV_PIX_FMT_RGB32;
    case PictureLayout::kNativeRGB555: return AV_PIX_FMT_RGB555;
    case PictureLayout::kYCbCr422: return AV_PIX_FMT_UYVY422;
  }
  return AV_PIX_FMT_NONE;
}

// One track of the movie with the container opened for it alone.
struct Track {
  ByteReader reader;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int stream = -1;
  double timeBase = 0;     // seconds per stream time unit
  double startOffset = 0;  // the container's start, in seconds
  AVPacket* packet = nullptr;
  bool inputEnded = false;
  // Video: the picture showing and the one decoded after it.
  AVFrame* current = nullptr;
  AVFrame* next = nullptr;
  bool hasCurrent = false;
  bool hasNext = false;
  double currentTime = 0;
  double nextTime = 0;
  SwsContext* scaler = nullptr;
  std::vector<std::uint8_t> converted;  // the scaler's output rows
  // Sound: converted to stereo 16-bit; what lies before skipUntil is dropped.
  SwrContext* resampler = nullptr;
  std::uint32_t resamplerRate = 0;
  int resamplerInputFormat = -1;
  int resamplerInputRate = 0;
  int resamplerInputChannels = 0;
  double skipUntil = 0;

  ~Track() {
    swr_free(&resampler);
    sws_freeContext(scaler);
    av_frame_free(&current);
    av_frame_free(&next);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  // Opens the container for the best stream of `type`. noErr also when
  // there is no such stream (stream stays -1).
  OSErr Open(const MediaSource& source, AVMediaType type) {
    if (OSErr error = OpenBytes(source); error != noErr) return error;
    const AVInputFormat* forced = nullptr;
    if (!source.format.empty() && (forced = av_find_input_format(source.format.c_str())) == nullptr) {
      return kNoMovieFound;
    }
    unsigned char* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
    if (buffer == nullptr) return memFullErr;
    io = avio_alloc_context(buffer, kIOBufferSize, 0, &reader, ReadBytes, nullptr, SeekBytes);
    format = avformat_alloc_context();
    packet = av_packet_alloc();
    current = av_frame_alloc();
    next = av_frame_alloc();
    if (io == nullptr || format == nullptr || packet == nullptr || current == nullptr || next == nullptr) {
      if (io == nullptr) av_free(buffer);
      return memFullErr;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseNestedOpen;
    // The name only helps to recognise the container: nothing is opened by it.
    const std::string& name = source.path.empty() ? source.name : source.path;
    LimitMediaAllocations();
    if (avformat_open_input(&format, name.c_str(), forced, nullptr) < 0) return kNoMovieFound;
    if (avformat_find_stream_info(format, nullptr) < 0) return kNoMovieFound;
    if (format->start_time != AV_NOPTS_VALUE) startOffset = static_cast<double>(format->start_time) / AV_TIME_BASE;
    OpenDecoder(type);
    return noErr;
  }

  OSErr OpenBytes(const MediaSource& source) {
    if (source.path.empty()) {
      reader.data = source.data;
      reader.size = static_cast<std::int64_t>(source.size);
      return noErr;
    }
    // Only a regular file is read, opened without waiting: a FIFO or a
    // device in a movie's place is refused at once.
    RegularFileOpen opened = RegularFileOpen::kCannotOpen;
    reader.file = openRegularFileStream(source.path.c_str(), "rb", kNoSizeLimit, &opened);
    if (reader.file == nullptr) return opened == RegularFileOpen::kNotARegularFile ? notAFileErr : fnfErr;
    struct stat status {};
    if (::fstat(::fileno(reader.file), &status) != 0) return fnfErr;
    reader.size = status.st_size;
    return noErr;
  }

  void OpenDecoder(AVMediaType type) {
    const AVCodec* decoder = nullptr;
    const int found = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (found < 0 || decoder == nullptr) return;
    AVStream* chosen = format->streams[found];
    const int rate = chosen->codecpar->sample_rate;
    if (type == AVMEDIA_TYPE_AUDIO && (rate < kMinSoundRate || rate > kMaxSoundRate)) return;
    codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr || avcodec_parameters_to_context(codec, chosen->codecpar) < 0 ||
        avcodec_open2(codec, decoder, nullptr) < 0) {
      avcodec_free_context(&codec);
      return;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      if (static_cast<int>(i) != found) format->streams[i]->discard = AVDISCARD_ALL;
    }
    stream = found;
    timeBase = av_q2d(chosen->time_base);
  }

  bool Usable() const { return stream >= 0; }

  double SecondsOf(std::int64_t timestamp) const {
    return timestamp == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(timestamp) * timeBase - startOffset;
  }

  // Decodes the next frame of the track into `frame`; false at the end.
  bool DecodeNext(AVFrame* frame) {
    int errors = 0;
    for (;;) {
      const int received = avcodec_receive_frame(codec, frame);
      if (received == 0) return true;
      if (received == AVERROR_EOF) return false;
      if (received != AVERROR(EAGAIN) && ++errors >= kMaxDecodeErrors) return false;
      if (received == AVERROR(EAGAIN) && inputEnded) return false;
      if (received != AVERROR(EAGAIN)) continue;
      if (av_read_frame(format, packet) < 0) {
        avcodec_send_packet(codec, nullptr);
        inputEnded = true;
        continue;
      }
      // A packet the decoder refuses is skipped.
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }

  // Starts reading again from the key frame at or before `seconds`.
  void Rewind(double seconds) {
    const double units = timeBase > 0 ? std::floor((std::max(seconds, 0.0) + startOffset) / timeBase) : 0.0;
    const auto timestamp = std::isfinite(units) && std::fabs(units) < 9e18 ? static_cast<std::int64_t>(units) : 0;
    if (av_seek_frame(format, stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0) {
      av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE);
    }
    avcodec_flush_buffers(codec);
    inputEnded = false;
    hasCurrent = hasNext = false;
    av_frame_unref(current);
    av_frame_unref(next);
  }

  // Every video sample's time and the end of the last sample, read from
  // the packets without decoding them. A sample's time is its decoding
  // time from the first sample's (containers that omit presentation times
  // for most packets still give decoding times).
  void ScanSamples(std::vector<double>* times, double* end) {
    std::int64_t first = AV_NOPTS_VALUE;
    while (av_read_frame(format, packet) >= 0) {
      const std::int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      if (packet->stream_index == stream && stamp != AV_NOPTS_VALUE) {
        if (first == AV_NOPTS_VALUE) first = stamp;
        const double time = (static_cast<double>(stamp) - static_cast<double>(first)) * timeBase;
        times->push_back(time);
        *end = std::max(*end, time + static_cast<double>(packet->duration) * timeBase);
      }
      av_packet_unref(packet);
    }
    std::sort(times->begin(), times->end());
  }

  bool PrepareResampler(const AVFrame* frame, std::uint32_t rate) {
    if (resampler != nullptr && resamplerRate == rate && resamplerInputFormat == frame->format &&
        resamplerInputRate == frame->sample_rate && resamplerInputChannels == frame->ch_layout.nb_channels) {
      return true;
    }
    swr_free(&resampler);
    AVChannelLayout input{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&input, frame->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&input, &frame->ch_layout) < 0) {
      return false;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const int made = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, static_cast<int>(rate), &input,
                                         static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    if (made < 0 || swr_init(resampler) < 0) {
      swr_free(&resampler);
      return false;
    }
    resamplerRate = rate;
    resamplerInputFormat = frame->format;
    resamplerInputRate = frame->sample_rate;
    resamplerInputChannels = frame->ch_layout.nb_channels;
    return true;
  }
};

// The reader of one movie: a video and a sound track, each reading the
// container on its own.
class FFmpegMovieMedia final : public MovieMedia {
 public:
  static OSErr Open(const MediaSource& source, std::unique_ptr<MovieMedia>* media);

  bool HasVideo() const override { return mVideo != nullptr; }
  bool HasSound() const override { return mSound != nullptr; }
  double Duration() const override { return mDuration; }
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  const std::vector<double>& VideoSampleTimes() const override { return mVideoSampleTimes; }
  bool SeekPicture(double seconds) override;
  bool HasPicture() const override { return mVideo != nullptr && mVideo->hasCurrent; }
  bool ConvertPicture(PictureLayout layout, int width, int height, std::uint8_t* pixels, int rowBytes) override;
  void SeekSound(double seconds) override;
  bool NextSound(std::uint32_t rate, std::vector<std::int16_t>* frames) override;

 private:
  std::unique_ptr<Track> mVideo;
  std::unique_ptr<Track> mSound;
  double mDuration = 0;
  int mWidth = 0;
  int mHeight = 0;
  std::vector<double> mVideoSampleTimes;
};

OSErr FFmpegMovieMedia::Open(const MediaSource& source, std::unique_ptr<MovieMedia>* media) {
  SilenceFFmpeg();
  media->reset();
  auto made = std::make_unique<FFmpegMovieMedia>();
  auto video = std::make_unique<Track>();
  if (OSErr error = video->Open(source, AVMEDIA_TYPE_VIDEO); error != noErr) return error;
  auto sound = std::make_unique<Track>();
  if (OSErr error = sound->Open(source, AVMEDIA_TYPE_AUDIO); error != noErr) return error;
  if (!video->Usable() && !sound->Usable()) return kNoMovieFound;
  const std::int64_t containerDuration = video->format->duration;
  double end = 0;
  if (video->Usable()) {
    made->mWidth = video->codec->width;
    made->mHeight = video->codec->height;
    if (made->mWidth <= 0 || made->mHeight <= 0 || made->mWidth > kMaxPictureSide ||
        made->mHeight > kMaxPictureSide) {
      return kNoMovieFound;
    }
    Track scan;
    if (OSErr error = scan.Open(source, AVMEDIA_TYPE_VIDEO); error != noErr) return error;
    scan.ScanSamples(&made->mVideoSampleTimes, &end);
    made->mVideo = std::move(video);
  }
  if (sound->Usable()) made->mSound = std::move(sound);
  made->mDuration = containerDuration != AV_NOPTS_VALUE && containerDuration > 0
                        ? static_cast<double>(containerDuration) / AV_TIME_BASE
                        : end;
  if (!std::isfinite(made->mDuration) || made->mDuration < 0) made->mDuration = 0;
  *media = std::move(made);
  return noErr;
}

bool FFmpegMovieMedia::SeekPicture(double seconds) {
  if (mVideo == nullptr) return false;
  Track& track = *mVideo;
  constexpr double kTolerance = 1e-6;
  bool changed = false;
  if (track.hasCurrent && seconds < track.currentTime - kTolerance) {
    track.Rewind(seconds);
    changed = true;
  }
  for (;;) {
    if (!track.hasNext) {
      if (!track.DecodeNext(track.next)) break;
      track.hasNext = true;
      track.nextTime = track.SecondsOf(track.next->best_effort_timestamp);
    }
    // Before the first picture is due, the first picture shows.
    if (track.hasCurrent && track.nextTime > seconds + kTolerance) break;
    av_frame_unref(track.current);
    av_frame_move_ref(track.current, track.next);
    track.currentTime = track.nextTime;
    track.hasCurrent = true;
    track.hasNext = false;
    changed = true;
  }
  return changed;
}

bool FFmpegMovieMedia::ConvertPicture(PictureLayout layout, int width, int height, std::uint8_t* pixels, int rowBytes) {
  if (!HasPicture() || width <= 0 || height <= 0) return false;
  Track& track = *mVideo;
  const AVFrame* picture = track.current;
  if (picture->data[0] == nullptr || picture->width <= 0 || picture->height <= 0) return false;
  track.scaler = sws_getCachedContext(track.scaler, picture->width, picture->height,
                                      static_cast<AVPixelFormat>(picture->format), width, height,
                                      FormatOfLayout(layout), SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (track.scaler == nullptr) return false;
  // The scaler may write whole vectors past a row's end: it writes into
  // padded rows of its own, and the rows are then copied.
  const int used = width * (layout == PictureLayout::kNativeARGB32 ? 4 : 2);
  const int stride = (used + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  track.converted.resize(static_cast<std::size_t>(stride) * (height + 2));
  std::uint8_t* planes[4] = {track.converted.data(), nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  if (sws_scale(track.scaler, picture->data, picture->linesize, 0, picture->height, planes, strides) <= 0) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels + static_cast<std::size_t>(y) * rowBytes,
                track.converted.data() + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(used));
  }
  return true;
}

void FFmpegMovieMedia::SeekSound(double seconds) {
  if (mSound == nullptr) return;
  mSound->Rewind(seconds);
  mSound->skipUntil = seconds;
  swr_free(&mSound->resampler);
}

bool FFmpegMovieMedia::NextSound(std::uint32_t rate, std::vector<std::int16_t>* frames) {
  if (mSound == nullptr || rate == 0) return false;
  Track& track = *mSound;
  AVFrame* piece = track.current;
  for (;;) {
    if (!track.DecodeNext(piece)) return false;
    const double start = track.SecondsOf(piece->best_effort_timestamp);
    const double length = piece->sample_rate > 0 ? static_cast<double>(piece->nb_samples) / piece->sample_rate : 0;
    const bool playable = piece->sample_rate >= kMinSoundRate && piece->sample_rate <= kMaxSoundRate;
    if (!playable || length <= 0 || start + length <= track.skipUntil) {
      av_frame_unref(piece);
      continue;
    }
    if (!track.PrepareResampler(piece, rate)) {
      av_frame_unref(piece);
      return false;
    }
    const int room = swr_get_out_samples(track.resampler, piece->nb_samples);
    const std::size_t base = frames->size();
    frames->resize(base + static_cast<std::size_t>(std::max(room, 0)) * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(frames->data() + base);
    const int got = swr_convert(track.resampler, &out, room, const_cast<const std::uint8_t**>(piece->extended_data),
                                piece->nb_samples);
    av_frame_unref(piece);
    if (got < 0) {
      frames->resize(base);
      return false;
    }
    frames->resize(base + static_cast<std::size_t>(got) * 2);
    if (start < track.skipUntil) {
      const double early = std::min((track.skipUntil - start) * rate, static_cast<double>(got));
      const auto drop = static_cast<std::size_t>(early);
      frames->erase(frames->begin() + static_cast<std::ptrdiff_t>(base),
                    frames->begin() + static_cast<std::ptrdiff_t>(base + drop * 2));
    }
    track.skipUntil = 0;
    return true;
  }
}

}  // namespace

}  // namespace qthost

extern "C" __attribute__((visibility("default"))) OSErr QuorvinOpenMovieMedia(
    const qthost::MediaSource& source, std::unique_ptr<qthost::MovieMedia>* media) {
  return qthost::FFmpegMovieMedia::Open(source, media);
}
