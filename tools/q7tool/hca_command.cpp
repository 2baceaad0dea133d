// q7tool hca encode | decode | info: PCM WAV files to HCA streams with the
// engine's encoder, and back through the engine's own decoder.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include <sys/stat.h>

#include "formats/hca_decoder.h"
#include "formats/hca_header.h"
#include "formats/wav_file.h"
#include "writers/hca_encoder.h"
#include "tool_common.h"
#include "kernel/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kUsage =
    "usage: q7tool hca encode IN.wav OUT.hca [--quality 1-5] [--loop START END] [--stereo-bands N] | "
    "q7tool hca decode IN.hca OUT.wav | q7tool hca info IN.hca";

bool ParseInt64(const char* text, int64_t low, int64_t high, int64_t* value) {
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// The tool streams: a WAV or HCA file is read front to back in pieces and the
// output written as it is made, so that memory stays the same whatever the
// length (an hour of audio included) and a pipe works as input or output.
// A regular file's size is known up front: a cut file is refused before any
// output is written. A pipe that ends early fails, and a partial output that
// is a regular file is removed.
class InputFile {
 public:
  ~InputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  // With `game_file`, a regular file that is a "$CMP" container is expanded
  // whole first, as the game reads it, and read from memory.
  bool Open(const char* path, std::string* error, bool game_file = false) {
    path_ = path;
    struct stat info {};
    if (game_file && stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
      bool compressed = false;
      if (!ToolIsCompressedGameFile(path_, &compressed, error)) return false;
      if (compressed) {
        if (!ToolReadGameFile(path_, &image_, error)) return false;
        memory_ = true;
        size_ = image_.size();
        return true;
      }
    }
    file_ = std::fopen(path, "rb");
    if (file_ == nullptr) {
      *error = path_ + ": " + std::strerror(errno);
      return false;
    }
    if (fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode)) size_ = uint64_t(info.st_size);
    return true;
  }
  // Up to `n` bytes; fewer only at the end or on an error (then failed()).
  size_t Read(uint8_t* to, size_t n) {
    if (memory_) {
      const size_t got = std::min(n, image_.size() - image_at_);
      if (got > 0) std::memcpy(to, image_.data() + image_at_, got);
      image_at_ += got;
      return got;
    }
    const size_t got = n > 0 ? std::fread(to, 1, n, file_) : 0;
    if (got < n && std::ferror(file_) != 0) failed_ = true;
    return got;
  }
  // Appends up to `n` bytes to *bytes; the count appended.
  size_t Append(Bytes* bytes, size_t n) {
    const size_t at = bytes->size();
    bytes->resize(at + n);
    const size_t got = Read(bytes->data() + at, n);
    bytes->resize(at + got);
    return got;
  }
  bool failed() const { return failed_; }
  uint64_t size() const { return size_; }  // kWavUnknownSize for a pipe
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t size_ = kWavUnknownSize;
  bool failed_ = false;
  bool memory_ = false;
  Bytes image_;
  size_t image_at_ = 0;
};

class OutputFile {
 public:
  ~OutputFile() { Abandon(); }
  bool Open(const char* path, std::string* error) {
    path_ = path;
    file_ = std::fopen(path, "wb");
    if (file_ == nullptr) {
      *error = path_ + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  bool Write(const uint8_t* data, size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
  }
  bool Write(const Bytes& bytes) { return Write(bytes.data(), bytes.size()); }
  bool Close(std::string* error) {
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!failed_ && closed) return true;
    *error = path_ + ": write error";
    Remove();
    return false;
  }
  // A failed run leaves no partial file behind (a device or a pipe stays).
  void Abandon() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    Remove();
  }

 private:
  void Remove() {
    struct stat info {};
    if (stat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path_.c_str());
  }
  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

// The WAV file's chunks up to its samples: the start of the file is read in
// growing pieces until they are in (all of it when "fmt " comes after the samples).
bool ReadWavHeader(InputFile* in, Bytes* head, WavHeader* wav, std::string* error) {
  size_t want = 1 << 16;
  for (;;) {
    const size_t got = in->Append(head, want - head->size());
    if (in->failed()) {
      *error = "read error";
      return false;
    }
    const bool at_end = head->size() < want;
    const uint64_t size = at_end ? uint64_t(head->size()) : in->size();
    const WavResult result = WavParseHeader(head->data(), head->size(), size, wav, error);
    if (result == WavResult::kOk) return true;
    if (result != WavResult::kNeedMoreData || at_end || got == 0) return false;
    want *= 2;
  }
}

int Encode(int argc, char** argv) {
  HcaEncoderOptions options;
  for (int i = 3; i < argc;) {
    if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc) {
      int64_t quality = 0;
      if (!ParseInt64(argv[i + 1], kHcaQualityLowest, kHcaQualityHighest, &quality))
        return ToolError("--quality wants %d to %d", kHcaQualityLowest, kHcaQualityHighest);
      options.quality = int32_t(quality);
      i += 2;
    } else if (std::strcmp(argv[i], "--stereo-bands") == 0 && i + 1 < argc) {
      int64_t bands = 0;
      if (!ParseInt64(argv[i + 1], 0, 127, &bands)) return ToolError("--stereo-bands wants 0 to 127");
      options.stereo_bands = int32_t(bands);
      i += 2;
    } else if (std::strcmp(argv[i], "--loop") == 0 && i + 2 < argc) {
      if (!ParseInt64(argv[i + 1], 0, INT64_MAX, &options.loop_start) ||
          !ParseInt64(argv[i + 2], 1, INT64_MAX, &options.loop_end))
        return ToolError("--loop wants START END in samples");
      i += 3;
    } else {
      return ToolError("%s", kUsage);
    }
  }
  std::string error;
  InputFile in;
  if (!in.Open(argv[1], &error)) return ToolError("%s", error.c_str());
  Bytes head;
  WavHeader wav;
  if (!ReadWavHeader(&in, &head, &wav, &error)) return ToolError("%s: %s", argv[1], error.c_str());
  if (options.loop_end > 0 && (options.loop_start >= options.loop_end || options.loop_end > wav.frames))
    return ToolError("--loop %" PRId64 " %" PRId64 ": needs START < END <= %" PRId64 " (the sample count)",
                     options.loop_start, options.loop_end, wav.frames);
  HcaStreamEncoder encoder;
  Bytes out;
  if (!encoder.Start(wav.frames, wav.channels, wav.sample_rate, options, &out, &error))
    return ToolError("%s: %s", argv[1], error.c_str());
  OutputFile output;
  if (!output.Open(argv[2], &error)) return ToolError("%s", error.c_str());
  if (!output.Write(out)) return ToolError("%s: write error", argv[2]);

  // The samples in pieces: first what the header's read already holds, then
  // the rest of the file (after any bytes between the two).
  constexpr int64_t kPieceFrames = 16384;
  const size_t align = size_t(wav.block_align);
  Bytes raw(size_t(kPieceFrames) * align);
  std::vector<float> samples(size_t(kPieceFrames) * size_t(wav.channels));
  uint64_t position = head.size();  // file offset of the next byte read
  uint64_t offset = wav.data_offset;
  for (int64_t done = 0; done < wav.frames;) {
    const int64_t n = std::min<int64_t>(kPieceFrames, wav.frames - done);
    const size_t bytes = size_t(n) * align;
    size_t filled = 0;
    if (offset < head.size()) {
      filled = std::min<uint64_t>(bytes, head.size() - offset);
      std::memcpy(raw.data(), head.data() + offset, filled);
    }
    while (position < offset + filled && filled < bytes) {  // bytes before the samples
      const size_t skip = size_t(std::min<uint64_t>(raw.size(), offset + filled - position));
      const size_t got = in.Read(raw.data(), skip);
      position += got;
      if (got < skip) break;
    }
    if (filled < bytes && position == offset + filled) {
      const size_t got = in.Read(raw.data() + filled, bytes - filled);
      position += got;
      filled += got;
    }
    if (in.failed()) return ToolError("%s: read error", argv[1]);
    if (filled < bytes)
      return ToolError("%s: the samples end after %" PRId64 " of %" PRId64 " frames", argv[1],
                       done + int64_t(filled / align), wav.frames);
    WavConvertSamples(raw.data(), size_t(n) * size_t(wav.channels), wav.format, samples.data());
    out.clear();
    if (!encoder.Write(samples.data(), n, &out, &error)) return ToolError("%s: %s", argv[1], error.c_str());
    if (!output.Write(out)) return ToolError("%s: write error", argv[2]);
    done += n;
    offset += bytes;
  }
  out.clear();
  if (!encoder.Finish(&out, &error)) return ToolError("%s: %s", argv[1], error.c_str());
  if (!output.Write(out) || !output.Close(&error)) return ToolError("%s: write error", argv[2]);
  return 0;
}

// The header from the file's first bytes (a header is at most 65535 bytes).
bool ReadHeader(InputFile* in, Bytes* head, HcaHeader* header, std::string* error) {
  in->Append(head, 1 << 16);
  if (in->failed()) {
    *error = in->path() + ": read error";
    return false;
  }
  const int32_t result = HcaHeader::Parse(head->data(), head->size(), header);
  if (result != kHcaHeaderOk) {
    *error = in->path() + ": not a valid HCA stream (header result " + std::to_string(result) + ")";
    return false;
  }
  return true;
}

int Decode(char** argv) {
  std::string error;
  InputFile in;
  if (!in.Open(argv[1], &error, true)) return ToolError("%s", error.c_str());
  Bytes head;
  HcaHeader header;
  if (!ReadHeader(&in, &head, &header, &error)) return ToolError("%s", error.c_str());
  const int64_t blocks_end = int64_t(header.header_size) + int64_t(header.block_count) * header.block_size;
  if (in.size() != kWavUnknownSize && uint64_t(blocks_end) > in.size())
    return ToolError("%s: cut short (%" PRId64 " bytes of blocks expected, %" PRIu64 " bytes in the file)", argv[1],
                     blocks_end, in.size());
  if (header.cipher_type != 0) return ToolError("%s: scrambled stream (cipher type %d)", argv[1], header.cipher_type);
  if (header.channels > 8) return ToolError("%s: %d channels; WAV files take 8 at most", argv[1], header.channels);
  const int64_t count = header.SampleCount();
  const int32_t channels = header.channels;
  Bytes wav_header;
  if (!WavWriteHeader(count, channels, header.sample_rate, WavSampleFormat::kPcm16, &wav_header))
    return ToolError("%s: the WAV file cannot be written (%d channels)", argv[2], channels);

  HcaDecoder::InitializeLibrary();
  struct LibraryEnd {
    ~LibraryEnd() { HcaDecoder::FinalizeLibrary(); }
  } library_end;
  Bytes work(size_t(HcaDecoder::WorkSize(channels, false, header.block_size)));
  HcaDecoder* decoder = nullptr;
  int32_t result = HcaDecoder::Create(channels, false, work.data(), int32_t(work.size()), &decoder);
  if (result != kHcaOk) return ToolError("%s: decoder not created (result %d)", argv[1], result);
  struct DecoderEnd {
    HcaDecoder* decoder;
    ~DecoderEnd() { decoder->Destroy(); }
  } decoder_end{decoder};
  int32_t consumed = 0;
  result = decoder->DecodeHeader(head.data(), int32_t(header.header_size), nullptr, 0, &consumed);
  if (result == kHcaOk) decoder->SetRange(header.start_drop, count);

  OutputFile output;
  if (!output.Open(argv[2], &error)) return ToolError("%s", error.c_str());
  if (!output.Write(wav_header)) return ToolError("%s: write error", argv[2]);
  // Blocks are read a batch at a time, the output goes out a batch at a time.
  constexpr int32_t kBatchBlocks = 64;
  Bytes blocks;
  size_t block_at = 0;  // the next block within `blocks`
  head.erase(head.begin(), head.begin() + header.header_size);
  blocks.swap(head);  // the blocks that came with the header's read
  std::vector<float> planes(size_t(channels) * kHcaSamplesPerSubframe);
  std::vector<float*> outputs(static_cast<size_t>(channels));
  for (int32_t c = 0; c < channels; ++c) outputs[size_t(c)] = planes.data() + c * kHcaSamplesPerSubframe;
  constexpr size_t kPieceFrames = size_t(kBatchBlocks) * kHcaSamplesPerBlock;
  std::vector<float> interleaved(kPieceFrames * size_t(channels));
  Bytes pcm(kPieceFrames * size_t(channels) * 2);
  size_t piece = 0;  // frames in `interleaved`
  int64_t filled = 0;
  int64_t block = 0;
  auto flush = [&] {
    const size_t values = piece * size_t(channels);
    WavStoreSamples(interleaved.data(), values, WavSampleFormat::kPcm16, pcm.data());
    piece = 0;
    return output.Write(pcm.data(), values * 2);
  };
  while (result == kHcaOk && !decoder->IsFinished()) {
    if (decoder->NeedsBlock()) {
      if (block >= header.block_count) break;
      if (blocks.size() - block_at < size_t(header.block_size)) {
        blocks.erase(blocks.begin(), blocks.begin() + ptrdiff_t(block_at));
        block_at = 0;
        const int64_t batch = std::min<int64_t>(kBatchBlocks, header.block_count - block);
        in.Append(&blocks, size_t(batch * header.block_size));
        if (in.failed()) return ToolError("%s: read error", argv[1]);
        if (blocks.size() < size_t(header.block_size))
          return ToolError("%s: cut short (%" PRId64 " bytes of blocks expected, block %" PRId64 " is missing)",
                           argv[1], blocks_end, block);
      }
      result = decoder->SetBlock(blocks.data() + block_at, header.block_size, nullptr, 0, &consumed);
      if (result != kHcaOk) {
        error = "block " + std::to_string(block) + " is damaged (result " + std::to_string(result) + ")";
        break;
      }
      block_at += size_t(header.block_size);
      ++block;
    }
    int32_t written = 0;
    result = decoder->DecodeFloat(outputs.data(), channels, kHcaSamplesPerSubframe, &written);
    const int32_t take = int32_t(std::min<int64_t>(written, count - filled));
    for (int32_t i = 0; i < take; ++i) {
      float* frame = interleaved.data() + (piece + size_t(i)) * size_t(channels);
      for (int32_t c = 0; c < channels; ++c) frame[c] = outputs[size_t(c)][i];
    }
    piece += size_t(take);
    filled += take;
    if (piece + kHcaSamplesPerSubframe > kPieceFrames && !flush()) return ToolError("%s: write error", argv[2]);
  }
  if (result != kHcaOk) {
    if (error.empty()) error = "decoding failed (result " + std::to_string(result) + ")";
    return ToolError("%s: %s", argv[1], error.c_str());
  }
  if (filled != count) return ToolError("%s: the blocks ended early", argv[1]);
  if (!flush() || !output.Close(&error)) return ToolError("%s: write error", argv[2]);
  return 0;
}

int Info(char** argv) {
  std::string error;
  InputFile in;
  if (!in.Open(argv[1], &error, true)) return ToolError("%s", error.c_str());
  Bytes stream;
  HcaHeader header;
  if (!ReadHeader(&in, &stream, &header, &error)) return ToolError("%s", error.c_str());
  // The file's length: a pipe is read through to its end.
  uint64_t file_size = in.size();
  if (file_size == kWavUnknownSize) {
    file_size = stream.size();
    uint8_t rest[1 << 16];
    for (size_t got; (got = in.Read(rest, sizeof(rest))) > 0;) file_size += got;
    if (in.failed()) return ToolError("%s: read error", argv[1]);
  }
  char line[256];
  std::string text;
  auto add = [&](int length) {
    if (length > 0) text.append(line, size_t(std::min<int>(length, int(sizeof(line)) - 1)));
  };
  add(std::snprintf(line, sizeof(line), "version 0x%04x, header %d bytes\n", ReadBe16(stream.data() + 4),
                    header.header_size));
  add(std::snprintf(line, sizeof(line), "channels %d, sample rate %d, tracks %d, layout %d\n", header.channels,
                    header.sample_rate, header.track_count, header.channel_layout));
  add(std::snprintf(line, sizeof(line), "blocks %d of %d bytes, start drop %d, end drop %d, samples %" PRId64 "\n",
                    header.block_count, header.block_size, header.start_drop, header.end_drop, header.SampleCount()));
  if (header.has_loop) {
    add(std::snprintf(line, sizeof(line),
                      "loop %" PRId64 " %" PRId64 " (block %d skip %d to block %d drop %d)\n",
                      header.LoopStartSample() - header.start_drop, header.LoopEndSample() - header.start_drop,
                      header.loop_start_block, header.loop_start_skip, header.loop_end_block, header.loop_end_drop));
  } else {
    text += "loop none\n";
  }
  add(std::snprintf(line, sizeof(line), "bands %d total, %d base, %d stereo, %d per HFR group, resolutions %d-%d\n",
                    header.total_bands, header.base_bands, header.stereo_bands, header.bands_per_hfr_group,
                    header.min_resolution, header.max_resolution));
  add(std::snprintf(line, sizeof(line), "cipher %d, volume %g\n", header.cipher_type, double(header.volume)));
  if (header.comment != nullptr) text += "comment \"" + std::string(header.comment, size_t(header.comment_length)) + "\"\n";
  const int64_t expected = int64_t(header.header_size) + int64_t(header.block_count) * header.block_size;
  if (uint64_t(expected) != file_size) {
    add(std::snprintf(line, sizeof(line), "file %" PRIu64 " bytes, blocks end at %" PRId64 "\n", file_size, expected));
  }
  return ToolPrint(text, "hca info");
}

}  // namespace

int HcaCommand(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "encode") == 0) return Encode(argc - 1, argv + 1);
  if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return Decode(argv + 1);
  if (argc == 3 && std::strcmp(argv[1], "info") == 0) return Info(argv + 1);
  return ToolError("%s", kUsage);
}
