#include "sound/hca_sound_source.h"

#include <cstring>
#include <new>

#include "formats/awb_bank.h"
#include "formats/hca_decoder.h"
#include "formats/hca_header.h"
#include "platform/thread.h"
#include "sound/sound_library.h"
#include "sound/sound_stream.h"

HcaSoundSource* HcaSoundSource::CreateFromMemory(const uint8_t* data, uint32_t size, const HcaSourceOptions& options) {
  if (data == nullptr || size == 0) return nullptr;
  auto* source = new (std::nothrow) HcaSoundSource;
  if (source == nullptr) return nullptr;
  source->stream_ = SoundStream::Create(data, nullptr, 0, size);
  source->size_ = size;
  source->options_ = options;
  source->limit_ = options.limit_samples;
  if (source->stream_ == nullptr || !source->_Init()) {
    delete source;
    return nullptr;
  }
  return source;
}

HcaSoundSource* HcaSoundSource::CreateStreamed(AwbHandle* bank, uint64_t position, uint32_t size,
                                               const HcaSourceOptions& options, int32_t channels, int32_t rate) {
  if (bank == nullptr || size == 0) return nullptr;
  auto* source = new (std::nothrow) HcaSoundSource;
  if (source == nullptr) return nullptr;
  source->stream_ = SoundStream::Create(nullptr, bank, position, size);
  source->streamed_ = true;
  source->size_ = size;
  source->options_ = options;
  source->limit_ = options.limit_samples;
  if (source->stream_ == nullptr) {
    delete source;
    return nullptr;
  }
  if (channels >= 1 && channels <= kHcaMaxChannels && rate > 0) {
    // The header too comes from the streamer; the format stands in until then.
    source->channels_ = channels;
    source->rate_ = rate;
    source->stream_->RequestHeader(true);
    if (SoundStreamerAdd(source->stream_)) return source;
    source->stream_->RequestHeader(false);  // nothing streams: read it now
  }
  if (!source->_Init()) {
    delete source;
    return nullptr;
  }
  return source;
}

HcaSoundSource::~HcaSoundSource() {
  if (plugin_ != nullptr) plugin_->Destroy();
  SoundFree(work_);
  SoundFree(planar_);
  if (stream_ != nullptr) {
    // The streamer may be reading for it right now: it drops the feed afterwards.
    stream_->detached.store(true, std::memory_order_release);
    // The streamer sleeps until asked: told now, it lets the feed's ring go.
    if (stream_->by_streamer.load(std::memory_order_acquire)) SoundStreamerWake();
    stream_->Release();
  }
}

bool HcaSoundSource::IsFailed() const { return failed_ || (stream_ != nullptr && stream_->IsFailed()); }

int64_t HcaSoundSource::GetReadErrors() const { return stream_ != nullptr ? stream_->GetReadErrors() : 0; }

bool HcaSoundSource::IsReady() const {
  if (!streamed_ || delivered_ > 0 || finished_) return true;
  if (!opened_) return false;
  return stream_->IsDone() || stream_->Available() >= kRingSize / 2;
}

void HcaSoundSource::SetLimitSamplesIfEnds(int64_t samples) {
  end_limit_ = samples;
  if (opened_ && !looping_) limit_ = samples;
}

bool HcaSoundSource::_Init() {
  // The header first: its size, then the whole of it.
  uint8_t probe[8];
  if (stream_->FetchNow(0, probe, sizeof(probe)) != static_cast<int64_t>(sizeof(probe))) return false;
  int32_t header_size = 0;
  if (HcaHeader::ProbeSize(probe, sizeof(probe), &header_size) != kHcaHeaderOk) return false;
  if (header_size < 8 || static_cast<uint32_t>(header_size) > size_) return false;
  auto* header_bytes = static_cast<uint8_t*>(SoundAllocate(static_cast<uint32_t>(header_size)));
  if (header_bytes == nullptr) return false;
  const bool read = stream_->FetchNow(0, header_bytes, static_cast<uint32_t>(header_size)) == header_size;
  const bool ok = read && _InitFromHeader(header_bytes, header_size);
  SoundFree(header_bytes);
  if (!ok) return false;
  // A streamed bank's bytes come from the streamer; a bank in memory is copied in now.
  if (!streamed_ || !SoundStreamerAdd(stream_)) {
    while (stream_->WantsData() && stream_->FillHere()) {
    }
    return !stream_->IsFailed();
  }
  return true;
}

bool HcaSoundSource::_Open() {
  if (opened_ || failed_) return opened_;
  const int32_t state = stream_->GetHeaderState();
  if (state == SoundStream::kHeaderPending) return false;
  const int32_t channels = channels_, rate = rate_;
  if (state != SoundStream::kHeaderIn || !_InitFromHeader(stream_->GetHeader(), stream_->GetHeaderSize()) ||
      channels_ != channels || rate_ != rate) {
    // Unreadable, or not the waveform the cue sheet describes: the voice stops.
    channels_ = channels;
    rate_ = rate;
    failed_ = true;
    finished_ = true;
    return false;
  }
  if (!looping_ && end_limit_ >= 0) limit_ = end_limit_;
  SoundStreamerWake();  // its bytes can come now
  return true;
}

bool HcaSoundSource::_InitFromHeader(const uint8_t* header_bytes, int32_t header_size) {
  const HcaSourceOptions& options = options_;
  HcaHeader header;
  if (HcaHeader::Parse(header_bytes, static_cast<size_t>(header_size), &header) != kHcaHeaderOk ||
      header.channels < 1 || header.channels > kHcaMaxChannels || header.block_size > kRingSize / 2) {
    return false;
  }
  const int32_t work_size = HcaCodecPlugin::WorkSize(header.channels, header.block_size);
  work_ = work_size > 0 ? SoundAllocate(static_cast<uint32_t>(work_size)) : nullptr;
  planar_ = static_cast<float*>(SoundAllocate(static_cast<uint32_t>(sizeof(float) * 128 * header.channels)));
  if (work_ != nullptr) plugin_ = HcaCodecPlugin::Create(header.channels, work_, work_size, header.block_size);
  if (plugin_ == nullptr || planar_ == nullptr) return false;
  int64_t start = options.start_sample > 0 ? options.start_sample : 0;
  if (!header.has_loop && start >= header.SampleCount()) start = header.SampleCount();
  plugin_->Start(start, options.loop);
  int32_t consumed = 0, produced = 0;
  float* outputs[kHcaMaxChannels];
  for (int32_t c = 0; c < header.channels; ++c) outputs[c] = planar_ + c * 128;
  const int32_t result = plugin_->Decode(header_bytes, header_size, nullptr, 0, outputs, header.channels, 128,
                                         &consumed, &produced);
  if (result != 0 || !plugin_->HasHeader()) return false;
  channels_ = header.channels;
  rate_ = header.sample_rate;
  looping_ = plugin_->loop_length() > 0;
  const uint64_t blocks_end = static_cast<uint64_t>(plugin_->BlockOffset(header.block_count));
  const uint64_t stream_end = blocks_end < size_ ? blocks_end : size_;
  uint64_t loop_begin = 0, loop_end = 0;
  if (looping_) {
    loop_begin = static_cast<uint64_t>(plugin_->BlockOffset(header.loop_start_block));
    loop_end = static_cast<uint64_t>(plugin_->BlockOffset(int64_t(header.loop_end_block) + 1));
    if (loop_end > stream_end || loop_begin >= loop_end) looping_ = false;
  }
  stream_->SetFeed(static_cast<uint64_t>(plugin_->BlockOffset(plugin_->StartBlock())), stream_end, looping_, loop_begin,
                   loop_end);
  opened_ = true;
  return true;
}

HcaSoundSource::DecodeResult HcaSoundSource::_DecodeMore() {
  if (!opened_ && !_Open()) {
    if (finished_) return kEnded;
    if (!stream_->by_streamer.load(std::memory_order_acquire)) stream_->FillHere();  // the streamer stopped
    return kStarved;
  }
  if (finished_) return kEnded;
  float* outputs[kHcaMaxChannels];
  for (int32_t c = 0; c < channels_; ++c) outputs[c] = planar_ + c * 128;
  // A few rounds: a block may be taken without a subframe decoded yet.
  for (int32_t round = 0; round < 4; ++round) {
    if (stream_->by_streamer.load(std::memory_order_acquire)) {
      if (stream_->WantsData()) SoundStreamerWake();
    } else {
      while (stream_->WantsData() && stream_->FillHere()) {
      }
    }
    // Done first: once it is set, the bytes available are all there will be.
    const bool done = stream_->IsDone();
    uint32_t available = stream_->Available();
    const uint32_t at = stream_->TailIndex();
    const uint8_t* ring = stream_->Ring();
    const uint32_t first = available < kRingSize - at ? available : kRingSize - at;
    const uint32_t second = available - first;
    int32_t consumed = 0, produced = 0;
    const int32_t result =
        plugin_->Decode(ring + at, static_cast<int32_t>(first), second > 0 ? ring : nullptr,
                        static_cast<int32_t>(second), outputs, channels_, 128, &consumed, &produced);
    if (consumed < 0) consumed = 0;
    if (static_cast<uint32_t>(consumed) > available) consumed = static_cast<int32_t>(available);
    stream_->Consume(static_cast<uint32_t>(consumed));
    available -= static_cast<uint32_t>(consumed);
    if (result == -2) {
      failed_ = true;
      ++decode_errors_;
      finished_ = true;
      return kEnded;
    }
    if (result == kHcaSkipBytes || result == kHcaBlockCrcError) ++decode_errors_;
    if (produced > 0) {
      pending_ = produced > 128 ? 128 : produced;
      pending_at_ = 0;
      return kDecoded;
    }
    if (plugin_->IsFinished()) break;
    if (consumed == 0) {
      if (done && available == 0) break;  // nothing more will come
      // Stuck on a partial block that cannot grow.
      if (result == 0 && available > 0 && round > 0 && (done || available >= kRingSize)) break;
      if (!done && stream_->by_streamer.load(std::memory_order_acquire)) return kStarved;
    }
  }
  finished_ = true;
  return kEnded;
}

int32_t HcaSoundSource::Read(float* out, int32_t frames) {
  int32_t done = 0;
  starved_ = false;
  while (done < frames) {
    if (limit_ >= 0 && delivered_ >= limit_) break;
    if (pending_at_ >= pending_) {
      const DecodeResult result = _DecodeMore();
      if (result == kEnded) break;
      if (result == kStarved) {
        // The device's mix goes on without it; anywhere else the bytes are waited for.
        if (SoundMixIsRealtime()) {
          starved_ = true;
          break;
        }
        platform::SleepMicroseconds(200);
        continue;
      }
    }
    int32_t run = pending_ - pending_at_;
    if (run > frames - done) run = frames - done;
    if (limit_ >= 0 && run > limit_ - delivered_) run = static_cast<int32_t>(limit_ - delivered_);
    // Interleaving; mono and stereo (nearly every stream) without the inner loop.
    float* const to = out + done * channels_;
    const float* const from = planar_ + pending_at_;
    if (channels_ == 1) {
      std::memcpy(to, from, sizeof(float) * size_t(run));
    } else if (channels_ == 2) {
      for (int32_t i = 0; i < run; ++i) {
        to[2 * i] = from[i];
        to[2 * i + 1] = from[128 + i];
      }
    } else {
      for (int32_t i = 0; i < run; ++i) {
        for (int32_t c = 0; c < channels_; ++c) to[i * channels_ + c] = from[c * 128 + i];
      }
    }
    pending_at_ += run;
    done += run;
    delivered_ += run;
  }
  return done;
}
