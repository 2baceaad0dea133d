#include "media/game_movie.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kernel/game_server.h"
#include "kernel/log.h"
#include "kernel/task_server.h"
#include "kernel/window_command_poster.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "media/movie_task.h"
#include "media/sound_server_functions.h"
#include "platform/input_device.h"

namespace {

constexpr size_t kNameSize = 256;

MovieControl g_control;
MovieState g_state = MovieState::kIdle;  // logic thread
float g_volume = 1.0f;
KtTask* (*g_parent)() = nullptr;
KtMovieDecoder* (*g_decoder_factory)() = nullptr;
KtMovieScreen g_default_screen;
KtMovieScreen* g_screen = &g_default_screen;
MovieLanguage g_language;
MovieSettings g_default_settings;
MovieSettings* g_settings = &g_default_settings;
std::atomic<MovieTask*> g_task{nullptr};  // written on the window thread; the kill reads it there
int32_t g_reported_caption = -1;           // logic thread: the caption line last reported

struct CreateRecord {
  char path[kNameSize + 16];
};

void CreateMovieTask(void* payload) {
  const auto* record = static_cast<const CreateRecord*>(payload);
  const KtGameServer* server = KtGameServer::GetInstance();
  const char* root = server != nullptr ? server->data_path() : "";
  std::unique_ptr<KtMovieDecoder> decoder(g_decoder_factory != nullptr ? g_decoder_factory() : nullptr);
  KtTask* parent = g_parent != nullptr ? g_parent() : nullptr;
  MovieTask* task = nullptr;
  if (parent != nullptr) {
    task = new MovieTask(parent, &g_control, root, record->path, std::move(decoder));
  } else if (KtTaskServer* tasks = KtTaskServer::GetInstance()) {
    task = new MovieTask(tasks, &g_control, root, record->path, std::move(decoder));
  } else {
    KtLog(KtLogLevel::kWarning, "movie %s: no task tree to play it in", record->path);
    g_control.ended.store(1);
    g_control.ready.store(1);
    g_control.alive.store(0);
    return;
  }
  task->set_screen(g_screen);
  g_task.store(task);
}

void StopSoundtrack() {
  if (g_control.sound.load() != 0 && GameSoundManager::Exists()) GameSoundManager::GetInstance()->StopMovieSound();
}

void KillMovieTask(void*) {
  if (MovieTask* task = g_task.exchange(nullptr)) task->Kill();
}

}  // namespace

namespace {

// A movie prepared while the last one's task still lives waits here until
// the window thread has freed that task (they share the control block).
struct PendingMovie {
  bool waiting = false;
  CreateRecord record{};
  MovieFileName file;
  float volume = 1.0f;
};
PendingMovie g_pending;  // logic thread

// Hands the movie to the window thread: the control block, the soundtrack's
// preparation and the posted creation of its task.
bool PostMovie(const CreateRecord& record, const MovieFileName& file, float volume) {
  int32_t sound = file.cue[0] != '\0' ? 1 : 0;
  if (sound != 0 && KtSoundGetCueIdByName(GameSoundManager::kSheetMovie, file.cue) < 0) {
    // Waiting for a cue that is not there would hold the movie for ever.
    KtLog(KtLogLevel::kWarning, "movie %s: no soundtrack cue \"%s\"; it plays without sound", record.path, file.cue);
    sound = 0;
  }
  std::snprintf(g_control.cue, sizeof(g_control.cue), "%s", file.cue);
  g_control.sound.store(sound);
  g_control.number.store(file.number);
  g_control.caption.store(-1);
  g_control.volume = volume;
  if (sound != 0 && GameSoundManager::Exists()) GameSoundManager::GetInstance()->PrepareMovieSound(file.cue);
  g_control.ready.store(0);
  g_control.ended.store(0);
  g_control.start.store(0);
  g_control.stop.store(0);
  g_control.alive.store(1);
  if (!KtGetWindowCommandPoster().Post(&CreateMovieTask, &record, sizeof(record))) {
    g_control.alive.store(0);
    KtLog(KtLogLevel::kWarning, "movie %s: its task could not be posted", record.path);
    return false;
  }
  return true;
}

}  // namespace

bool PrepareMovie(const char* name_or_path, float volume) {
  if (name_or_path == nullptr || name_or_path[0] == '\0' || std::strlen(name_or_path) >= kNameSize) {
    KtLog(KtLogLevel::kWarning, "movie: no name, or a name of %zu bytes or more", kNameSize);
    return false;
  }
  // Only one movie plays: one still held is released first (left running,
  // it would play on unseen and keep its screen rate for ever).
  if (g_state != MovieState::kIdle) {
    KtLog(KtLogLevel::kInfo, "movie %s: the last movie is released first", name_or_path);
    if (g_state == MovieState::kPlaying || g_state == MovieState::kPrepared) StopMovie();
    ReleaseMovie();
  }
  CreateRecord record{};
  if (std::strchr(name_or_path, '/') != nullptr) {
    std::snprintf(record.path, sizeof(record.path), "%s", name_or_path);
  } else {
    std::snprintf(record.path, sizeof(record.path), "movie/%s.mp4", name_or_path);
  }
  const MovieFileName file = GetMovieFileName(record.path, g_language);
  std::snprintf(record.path, sizeof(record.path), "%s", file.path);
  // A negative volume asks for the player's default (the music option).
  const float chosen = volume >= 0.0f ? volume : g_settings->GetDefaultVolume();
  if (g_control.alive.load() != 0) {
    // The last movie's task is still being freed: UpdateMovie posts this one once it has gone.
    g_pending.waiting = true;
    g_pending.record = record;
    g_pending.file = file;
    g_pending.volume = chosen;
  } else if (!PostMovie(record, file, chosen)) {
    return false;
  }
  g_state = MovieState::kPreparing;
  g_volume = chosen;
  // One movie at a time, so the rate is saved once and given back by its release.
  g_screen->SetHalfRatePresent();
  return true;
}

bool IsMoviePrepared() { return g_state == MovieState::kPrepared; }

void StartMovie() {
  if (g_state != MovieState::kPrepared) return;
  g_control.start.store(1);
  g_state = MovieState::kPlaying;
}

void StopMovie() {
  if (g_state != MovieState::kPlaying && g_state != MovieState::kPrepared) return;
  g_control.stop.store(1);
  StopSoundtrack();
  g_state = MovieState::kStopping;
}

bool IsMovieFinished() { return g_state == MovieState::kFinished || g_state == MovieState::kIdle; }

void ReleaseMovie() {
  if (g_state == MovieState::kIdle) return;
  if (g_pending.waiting) {
    // Never posted: nothing to kill.
    g_pending.waiting = false;
    g_screen->RestorePresentInterval();
    g_state = MovieState::kIdle;
    return;
  }
  KtGetWindowCommandPoster().Post(&KillMovieTask, nullptr, 0);
  g_screen->RestorePresentInterval();
  g_state = MovieState::kIdle;
}

namespace {

// The caption line the task draws, for scripted input that waits for it (a
// screenshot taken on it): the task's log names it on the window thread, the
// report comes from here, the logic thread, as every report does.
void ReportCaption() {
  const int32_t caption = g_control.caption.load();
  if (caption == g_reported_caption) return;
  g_reported_caption = caption;
  if (caption < 0) return;
  char event[64];
  std::snprintf(event, sizeof(event), "movie %d: caption line %d on screen", g_control.number.load(), caption);
  if (platform::InputDevice* device = KtMediaGetInputDevice()) device->Report(event);
}

}  // namespace

void UpdateMovie() {
  ReportCaption();
  switch (g_state) {
    case MovieState::kPreparing:
      if (g_pending.waiting) {
        if (g_control.alive.load() != 0) break;
        g_pending.waiting = false;
        if (!PostMovie(g_pending.record, g_pending.file, g_pending.volume)) {
          g_screen->RestorePresentInterval();
          g_state = MovieState::kIdle;
        }
        break;
      }
      if (g_control.ready.load() != 0) g_state = MovieState::kPrepared;
      break;
    case MovieState::kPlaying:
    case MovieState::kStopping:
      if (g_control.ended.load() != 0) {
        if (g_state == MovieState::kPlaying) StopSoundtrack();
        g_state = MovieState::kFinished;
      }
      break;
    default:
      break;
  }
}

int32_t IsMovieIdle() { return g_control.alive.load() == 0 ? 1 : 0; }
MovieState GetMovieState() { return g_state; }
float GetMovieVolume() { return g_volume; }

void SetMovieTaskParent(KtTask* (*parent)()) { g_parent = parent; }
void SetMovieDecoderFactory(KtMovieDecoder* (*factory)()) { g_decoder_factory = factory; }
void SetMovieScreen(KtMovieScreen* screen) { g_screen = screen != nullptr ? screen : &g_default_screen; }
void SetMovieLanguage(const MovieLanguage& language) { g_language = language; }
void SetMovieSettings(MovieSettings* settings) { g_settings = settings != nullptr ? settings : &g_default_settings; }

void ResetMovieForTest() {
  g_pending.waiting = false;
  g_task.store(nullptr);
  g_control.alive.store(0);
  g_control.ready.store(0);
  g_control.ended.store(0);
  g_control.start.store(0);
  g_control.stop.store(0);
  g_control.sound.store(0);
  g_control.number.store(-1);
  g_control.caption.store(-1);
  g_reported_caption = -1;
  g_state = MovieState::kIdle;
  g_volume = 1.0f;
}
