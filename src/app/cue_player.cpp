#include "app/cue_player.h"

#include "app/cue_sheet_source.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "sound/sound_system_glue.h"
#include "kernel/game.h"
#include "platform/clock.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"

namespace {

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

constexpr double kEndlessSeconds = 30.0;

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

  CueSheetSource source;
  std::string error;
  if (!FindCueSheet(game, request.sheet, &source, &error)) return Fail(error);
  if (request.settings != nullptr) {
    if (!RegisterAcfFile(request.settings))
      return Fail(std::string("cannot register the settings file ") + request.settings);
  } else if (!source.settings.empty()) {
    // A sheet of the game's packages plays with the game's own settings.
    RegisterAcfData(source.settings.data(), static_cast<int32_t>(source.settings.size()));
  }
  const char* bank = source.wave_bank.empty() ? nullptr : source.wave_bank.c_str();
  CriAtomExAcb* acb =
      source.package.empty()
          ? LoadAcbFile(0, request.sheet, bank)
          : LoadAcbData(0, source.data.data(), static_cast<int32_t>(source.data.size()), bank);
  if (acb == nullptr) {
    return Fail(std::string("cannot load the cue sheet ") + request.sheet +
                (source.package.empty() ? "" : " of " + source.package));
  }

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

  // A cue without an end (a loop) plays for kEndlessSeconds and then stops.
  const bool endless = length_ms < 0;
  double limit = request.max_seconds;
  if (limit <= 0.0) limit = endless ? kEndlessSeconds : static_cast<double>(length_ms) / 1000.0 + 5.0;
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
  if (timed_out && request.max_seconds <= 0.0 && !endless) return Fail("the cue did not end in time");
  // Late buffers depend on how busy the machine is, not on the cue: they are
  // reported above and do not fail the run.
  return 0;
}
