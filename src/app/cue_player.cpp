#include "app/cue_player.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/file.h"
#include "files/file_system_glue.h"
#include "sound/sound_system_glue.h"
#include "kernel/game.h"
#include "platform/clock.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"

namespace {

// "x.acb" -> "x.awb"; the wave bank that streams beside a cue sheet.
std::string WaveBankName(const char* sheet) {
  std::string name = sheet;
  size_t dot = name.rfind('.');
  size_t slash = name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name + ".awb";
}

// The cue's id when `text` is a decimal number a cue id can be; else -1.
int32_t CueIdOf(const char* text) {
  if (*text == '\0') return -1;
  int64_t id = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    id = id * 10 + (*p - '0');
    if (id > INT32_MAX) return -1;
  }
  return static_cast<int32_t>(id);
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "q7: %s\n", text.c_str());
  return 1;
}

}  // namespace

int PlayCue(KtGame* game, const CuePlayRequest& request) {
  if (!InitSoundSystem()) return Fail("the sound system did not start");
  struct Shutdown {
    ~Shutdown() { ShutdownSoundSystem(); }
  } shutdown;

  if (request.settings != nullptr && !RegisterAcfFile(request.settings))
    return Fail(std::string("cannot register the settings file ") + request.settings);
  const std::string bank = WaveBankName(request.sheet);
  const bool has_bank = FileExists(bank.c_str());
  CriAtomExAcb* acb = LoadAcbFile(0, request.sheet, has_bank ? bank.c_str() : nullptr);
  if (acb == nullptr) return Fail(std::string("cannot load the cue sheet ") + request.sheet);

  int32_t cue_id = CueIdOf(request.cue);
  if (cue_id < 0) cue_id = CriAtomExAcbGetCueIdByName(acb, request.cue);
  if (cue_id < 0 || !CriAtomExAcbExistsId(acb, cue_id))
    return Fail(std::string("the cue sheet has no cue \"") + request.cue + "\"");
  const char* cue_name = CriAtomExAcbGetCueNameById(acb, cue_id);
  const int64_t length_ms = CriAtomExAcbGetLengthById(acb, cue_id);

  if (!StartSoundOutput(request.headless)) return Fail("no audio output opened");
  CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
  if (player == nullptr) {
    StopSoundOutput();
    return Fail("no sound player");
  }
  CriAtomExPlayerSetCueId(player, acb, cue_id);
  const CriAtomExPlaybackId playback = CriAtomExPlayerStart(player);

  double limit = request.max_seconds;
  if (limit <= 0.0) limit = length_ms >= 0 ? static_cast<double>(length_ms) / 1000.0 + 5.0 : 30.0;
  const uint64_t start = platform::SystemMicroseconds();
  auto elapsed = [&] { return static_cast<double>(platform::SystemMicroseconds() - start) / 1e6; };
  CriAtomExPlayerStatus status = CriAtomExPlayerGetStatus(player);
  while (playback != kCriAtomExInvalidPlaybackId && !game->IsFinished() && elapsed() < limit) {
    status = CriAtomExPlayerGetStatus(player);
    if (status == kCriAtomExPlayerStatusPlayEnd || status == kCriAtomExPlayerStatusError ||
        status == kCriAtomExPlayerStatusStop)
      break;
    game->Frame();
  }
  const int64_t played_ms = CriAtomExPlaybackGetTime(playback);
  const bool timed_out = status == kCriAtomExPlayerStatusPrep || status == kCriAtomExPlayerStatusPlaying;
  CriAtomExPlayerDestroy(player);
  const int64_t underruns = StopSoundOutput();

  std::printf("played cue %d \"%s\" of %s: %lld ms of %lld ms%s, %lld underruns\n", cue_id,
              cue_name != nullptr ? cue_name : "", request.sheet, static_cast<long long>(played_ms),
              static_cast<long long>(length_ms), timed_out ? " (time limit)" : "", static_cast<long long>(underruns));
  std::fflush(stdout);
  if (playback == kCriAtomExInvalidPlaybackId || status == kCriAtomExPlayerStatusError)
    return Fail("the cue did not play");
  if (timed_out && request.max_seconds <= 0.0) return Fail("the cue did not end in time");
  // Late buffers depend on how busy the machine is, not on the cue: they are
  // reported above and do not fail the run.
  return 0;
}
