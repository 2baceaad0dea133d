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

#include "formats/hca_decoder.h"
#include "formats/hca_header.h"
#include "formats/wav_file.h"
#include "writers/hca_encoder.h"
#include "tool_common.h"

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
  Bytes input;
  std::string error;
  if (!ToolReadFile(argv[1], &input, &error)) return ToolError("%s", error.c_str());
  WavFile wav;
  if (wav.Read(input.data(), input.size(), &error) != WavResult::kOk)
    return ToolError("%s: %s", argv[1], error.c_str());
  input = Bytes();
  if (options.loop_end > 0 && (options.loop_start >= options.loop_end || options.loop_end > wav.FrameCount()))
    return ToolError("--loop %" PRId64 " %" PRId64 ": needs START < END <= %" PRId64 " (the sample count)",
                     options.loop_start, options.loop_end, wav.FrameCount());
  Bytes stream;
  if (!HcaEncode(wav.samples.data(), wav.FrameCount(), wav.channels, wav.sample_rate, options, &stream, &error))
    return ToolError("%s: %s", argv[1], error.c_str());
  if (!ToolWriteFile(argv[2], stream.data(), stream.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

// The engine's operator new gives null rather than throwing; ask before a vector
// of a size the file dictates is made.
bool HeapHasRoom(uint64_t bytes) {
  if (bytes > SIZE_MAX / 2) return false;
  void* probe = ::operator new(size_t(bytes), std::nothrow);
  if (probe == nullptr) return bytes == 0;
  ::operator delete(probe);
  return true;
}

bool ReadHeader(const char* path, Bytes* stream, HcaHeader* header, std::string* error) {
  if (!ToolReadFile(path, stream, error)) return false;
  const int32_t result = HcaHeader::Parse(stream->data(), stream->size(), header);
  if (result != kHcaHeaderOk) {
    *error = std::string(path) + ": not a valid HCA stream (header result " + std::to_string(result) + ")";
    return false;
  }
  return true;
}

int Decode(char** argv) {
  Bytes stream;
  HcaHeader header;
  std::string error;
  if (!ReadHeader(argv[1], &stream, &header, &error)) return ToolError("%s", error.c_str());
  const int64_t blocks_end = int64_t(header.header_size) + int64_t(header.block_count) * header.block_size;
  if (blocks_end > int64_t(stream.size()))
    return ToolError("%s: cut short (%" PRId64 " bytes of blocks expected, %zu bytes in the file)", argv[1],
                     blocks_end, stream.size());
  if (header.cipher_type != 0) return ToolError("%s: scrambled stream (cipher type %d)", argv[1], header.cipher_type);
  if (header.channels > 8) return ToolError("%s: %d channels; WAV files take 8 at most", argv[1], header.channels);
  const int64_t count = header.SampleCount();
  const uint64_t values = uint64_t(count) * uint64_t(header.channels);
  // The samples, then the WAV image of them at the same time.
  if (!HeapHasRoom(values * 6 + 64)) return ToolError("%s: too long to decode in memory", argv[1]);
  std::vector<float> pcm(static_cast<size_t>(values));

  HcaDecoder::InitializeLibrary();
  Bytes work(size_t(HcaDecoder::WorkSize(header.channels, false, header.block_size)));
  HcaDecoder* decoder = nullptr;
  int32_t result = HcaDecoder::Create(header.channels, false, work.data(), int32_t(work.size()), &decoder);
  if (result != kHcaOk) {
    HcaDecoder::FinalizeLibrary();
    return ToolError("%s: decoder not created (result %d)", argv[1], result);
  }
  int32_t consumed = 0;
  result = decoder->DecodeHeader(stream.data(), int32_t(header.header_size), nullptr, 0, &consumed);
  if (result == kHcaOk) decoder->SetRange(header.start_drop, count);
  size_t filled = 0;
  std::vector<float> planes(size_t(header.channels) * kHcaSamplesPerSubframe);
  std::vector<float*> outputs(size_t(header.channels));
  for (int32_t c = 0; c < header.channels; ++c) outputs[size_t(c)] = planes.data() + c * kHcaSamplesPerSubframe;
  int64_t offset = header.header_size;
  int64_t block = 0;
  while (result == kHcaOk && !decoder->IsFinished()) {
    if (decoder->NeedsBlock()) {
      if (block >= header.block_count) break;
      result = decoder->SetBlock(stream.data() + offset, header.block_size, nullptr, 0, &consumed);
      if (result != kHcaOk) {
        error = "block " + std::to_string(block) + " is damaged (result " + std::to_string(result) + ")";
        break;
      }
      offset += header.block_size;
      ++block;
    }
    int32_t written = 0;
    result = decoder->DecodeFloat(outputs.data(), header.channels, kHcaSamplesPerSubframe, &written);
    for (int32_t i = 0; i < written && filled < pcm.size(); ++i)
      for (int32_t c = 0; c < header.channels; ++c) pcm[filled++] = outputs[size_t(c)][i];
  }
  decoder->Destroy();
  HcaDecoder::FinalizeLibrary();
  if (result != kHcaOk) {
    if (error.empty()) error = "decoding failed (result " + std::to_string(result) + ")";
    return ToolError("%s: %s", argv[1], error.c_str());
  }
  Bytes wav;
  if (filled != pcm.size()) return ToolError("%s: the blocks ended early", argv[1]);
  if (!WavWrite(pcm.data(), count, header.channels, header.sample_rate,
                WavSampleFormat::kPcm16, &wav))
    return ToolError("%s: the WAV file cannot be written (%d channels)", argv[2], header.channels);
  if (!ToolWriteFile(argv[2], wav.data(), wav.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int Info(char** argv) {
  Bytes stream;
  HcaHeader header;
  std::string error;
  // Read as the game reads a file: a "$CMP" container is expanded first.
  if (!ToolReadGameFile(argv[1], &stream, &error)) return ToolError("%s", error.c_str());
  const int32_t parsed = HcaHeader::Parse(stream.data(), stream.size(), &header);
  if (parsed != kHcaHeaderOk)
    return ToolError("%s: not a valid HCA stream (header result %d)", argv[1], parsed);
  char line[256];
  std::string text;
  auto add = [&](int length) {
    if (length > 0) text.append(line, size_t(std::min<int>(length, int(sizeof(line)) - 1)));
  };
  add(std::snprintf(line, sizeof(line), "version 0x%04x, header %d bytes\n", (stream[4] << 8) | stream[5],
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
  if (expected != int64_t(stream.size())) {
    add(std::snprintf(line, sizeof(line), "file %zu bytes, blocks end at %" PRId64 "\n", stream.size(), expected));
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
