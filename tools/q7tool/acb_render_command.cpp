// "q7tool acb render SHEET.acb CUE OUT.wav [--acf FILE] [--awb FILE] [--seconds N]":
// plays one cue offline through the sound library into a 48 kHz stereo 16-bit
// WAV file, until the cue ends.
//
// The cue is named by name, or by id when no cue has that name and CUE is a
// number. The settings file is registered only when --acf names one (without
// it every category plays at volume 1). The stream bank is SHEET's name with
// ".awb" beside it when that file exists, or the file --awb names. A cue
// without end (a looping waveform, or one still playing a second after its
// length) needs --seconds; --seconds also caps any cue.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/wav_file.h"
#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"
#include "tool_common.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kChunk = 480;           // 10 ms per mix
constexpr double kDefaultCapSeconds = 600.0;

bool ParseSeconds(const char* text, double* out) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(value > 0.0) || value > 86400.0) return false;
  *out = value;
  return true;
}

bool ParseId(const char* text, int32_t* out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 0x7FFFFFFF) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// The library for one offline render: voices of every shape, streams allowed.
struct Library {
  bool Start() {
    CriAtomExConfig config;
    config.max_virtual_voices = 256;
    config.categories_per_playback = 16;
    if (!CriAtomExInitialize(&config)) return false;
    CriAtomExStandardVoicePoolConfig pool;
    pool.num_voices = 256;
    pool.max_channels = 16;
    pool.max_sampling_rate = 0x7FFFFF;
    pool.streaming_flag = 1;
    CriAtomExStreamerConfig streamer;
    streamer.max_streams = 256;
    streamer.max_bps = 256 * CriAtomExCalculateBps(2, kRate);
    return CriAtomExVoicePoolAllocateStandardVoicePool(&pool) != nullptr && CriAtomExCreateStreamer(&streamer);
  }
  ~Library() { CriAtomExFinalize(); }
};

std::string KitReason() {
  const std::string message = ToolLastKitMessage();
  return message.empty() ? std::string() : " (" + message + ")";
}

}  // namespace

int AcbRenderCommand(int argc, char** argv) {
  const char* usage = "usage: q7tool acb render SHEET.acb CUE OUT.wav [--acf FILE] [--awb FILE] [--seconds N]";
  std::vector<const char*> positional;
  std::string acf_path, awb_path;
  double seconds = 0.0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--acf") == 0 && i + 1 < argc) {
      acf_path = argv[++i];
    } else if (std::strcmp(argv[i], "--awb") == 0 && i + 1 < argc) {
      awb_path = argv[++i];
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      if (!ParseSeconds(argv[++i], &seconds)) return ToolError("acb render: bad --seconds \"%s\"", argv[i]);
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return ToolError("acb render: unknown option %s\n%s", argv[i], usage);
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 3) return ToolError("%s", usage);
  const std::string sheet_path = positional[0];
  const char* cue = positional[1];
  const std::string out_path = positional[2];
  if (awb_path.empty()) {
    std::filesystem::path beside(sheet_path);
    beside.replace_extension(".awb");
    std::error_code error;
    if (std::filesystem::is_regular_file(beside, error)) awb_path = beside.string();
  }

  ToolCaptureKitMessages();
  // The library refers to these images until it releases the sheet and the
  // settings (the release writes into the sheet's work area): they are made
  // before the library, so that they go after it.
  std::vector<uint8_t> acf;
  std::vector<uint8_t> sheet_bytes;
  Library library;
  if (!library.Start()) return ToolError("acb render: the sound library did not start");
  if (!acf_path.empty()) {
    std::string error;
    if (!ToolReadFile(acf_path, &acf, &error)) return ToolError("acb render: %s", error.c_str());
    if (acf.size() > 0x7FFFFFFF || !CriAtomExAcfRegisterAcfData(acf.data(), static_cast<int32_t>(acf.size()))) {
      return ToolError("acb render: %s: not a settings file%s", acf_path.c_str(), KitReason().c_str());
    }
  }
  {
    std::string error;
    if (!ToolReadFile(sheet_path, &sheet_bytes, &error)) return ToolError("acb render: %s", error.c_str());
  }
  if (sheet_bytes.size() > 0x7FFFFFFF) return ToolError("acb render: %s: too large", sheet_path.c_str());
  CriAtomExAcb* acb = CriAtomExAcbLoadAcbData(sheet_bytes.data(), static_cast<int32_t>(sheet_bytes.size()), nullptr,
                                              awb_path.empty() ? nullptr : awb_path.c_str());
  if (acb == nullptr) {
    return ToolError("acb render: %s: not a cue sheet%s", sheet_path.c_str(), KitReason().c_str());
  }

  int32_t cue_id = CriAtomExAcbGetCueIdByName(acb, cue);
  if (cue_id < 0 && (!ParseId(cue, &cue_id) || !CriAtomExAcbExistsId(acb, cue_id))) {
    return ToolError("acb render: %s: no cue \"%s\"", sheet_path.c_str(), cue);
  }
  const int64_t length = CriAtomExAcbGetLengthById(acb, cue_id);
  if (length == -1 && seconds <= 0.0) {
    return ToolError("acb render: cue \"%s\" has no end (it loops); give --seconds N", cue);
  }

  CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
  if (player == nullptr) return ToolError("acb render: no player");
  CriAtomExPlayerSetCueId(player, acb, cue_id);
  if (CriAtomExPlayerStart(player) == kCriAtomExInvalidPlaybackId) {
    return ToolError("acb render: cue \"%s\" did not start%s", cue, KitReason().c_str());
  }

  // Without --seconds a cue gets its length and a second more: one still
  // playing then loops (whatever length its sheet gives).
  double cap_seconds = seconds;
  if (cap_seconds <= 0.0) cap_seconds = length > 0 ? std::min(kDefaultCapSeconds, length / 1000.0 + 1.0) : 60.0;
  const int64_t cap_frames = static_cast<int64_t>(std::llround(cap_seconds * kRate));
  std::vector<float> pcm;
  std::vector<float> chunk(2 * kChunk);
  int64_t frames = 0;
  bool ended = false;
  while (frames < cap_frames) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kChunk, cap_frames - frames));
    CriAtomExRender(chunk.data(), n);
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + 2 * n);
    frames += n;
    const CriAtomExPlayerStatus status = CriAtomExPlayerGetStatus(player);
    if (status != kCriAtomExPlayerStatusPlaying && status != kCriAtomExPlayerStatusPrep) {
      ended = true;
      break;
    }
  }
  if (ended) {
    // The mix after the cue's end is exact silence: the file ends with the sound.
    const int64_t last_chunk = frames - std::min<int64_t>(kChunk, frames);
    while (frames > last_chunk && pcm[2 * (frames - 1)] == 0.0f && pcm[2 * (frames - 1) + 1] == 0.0f) --frames;
    pcm.resize(static_cast<size_t>(2 * frames));
  }
  if (!ended && seconds <= 0.0) {
    return ToolError("acb render: cue \"%s\" has no end (it loops); give --seconds N", cue);
  }
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);

  std::vector<uint8_t> wav;
  if (!WavWrite(pcm.data(), frames, 2, kRate, WavSampleFormat::kPcm16, &wav)) {
    return ToolError("acb render: cannot encode %s", out_path.c_str());
  }
  std::string error;
  if (!ToolWriteFile(out_path, wav.data(), wav.size(), &error)) return ToolError("acb render: %s", error.c_str());
  float peak[2] = {0.0f, 0.0f};
  for (int64_t i = 0; i < frames; ++i) {
    peak[0] = std::max(peak[0], std::fabs(pcm[static_cast<size_t>(2 * i)]));
    peak[1] = std::max(peak[1], std::fabs(pcm[static_cast<size_t>(2 * i + 1)]));
  }
  char line[256];
  std::snprintf(line, sizeof(line), "%s: cue %d, %lld frames (%.3f s), peak %.3f %.3f, voices %lld%s\n",
                out_path.c_str(), cue_id, static_cast<long long>(frames), static_cast<double>(frames) / kRate,
                peak[0], peak[1], static_cast<long long>(stats.voices_started), ended ? "" : " (cut)");
  return ToolPrint(line, "acb render");
}
