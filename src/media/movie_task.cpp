#include "media/movie_task.h"

#include <cstdio>
#include <utility>

#include "files/file_system_glue.h"
#include "kernel/game_server.h"
#include "kernel/log.h"
#include "media/game_movie.h"
#include "media/game_sound_manager.h"
#include "platform/file.h"

bool MovieSound::IsPrepared() { return GameSoundManager::Exists() && GameSoundManager::GetInstance()->IsMovieSoundPrepared(); }

void MovieSound::Play(const char* cue, float volume) {
  if (GameSoundManager::Exists()) GameSoundManager::GetInstance()->PlayMovieSound(cue, volume);
}

MovieTask::MovieTask(KtTask* parent, MovieControl* control, const char* root, const char* path,
                     std::unique_ptr<KtMovieDecoder> decoder)
    : KtTask(parent, "MovieTask"), control_(control), decoder_(std::move(decoder)) {
  _Init(root, path);
}

MovieTask::MovieTask(KtTaskServer* server, MovieControl* control, const char* root, const char* path,
                     std::unique_ptr<KtMovieDecoder> decoder)
    : KtTask(server, "MovieTask"), control_(control), decoder_(std::move(decoder)) {
  _Init(root, path);
}

MovieTask::~MovieTask() {
  if (decoder_ != nullptr && playing_) decoder_->Stop();
  control_->alive.store(0);
}

void MovieTask::_Init(const char* root, const char* path) {
  const int n = std::snprintf(path_, sizeof(path_), "%s%s%s", root, root[0] != '\0' ? "/" : "", path);
  if (n < 0 || n >= kPathSize) path_[0] = '\0';
  std::snprintf(name_, sizeof(name_), "%s", path);
}

void MovieTask::_End() {
  playing_ = false;
  control_->ended.store(1);
}

void MovieTask::_Open() {
  opened_ = true;
  // The archives first, then the data directory on disk.
  const bool found = path_[0] != '\0' && (GetMiddlewareFileSize(name_) >= 0 || platform::GetFileSize(path_) >= 0);
  if (!found) {
    KtLog(KtLogLevel::kWarning, "movie %s: no such file", path_);
    control_->ended.store(1);
    control_->ready.store(1);
  } else if (decoder_ != nullptr && !decoder_->Open(name_)) {
    KtLog(KtLogLevel::kWarning, "movie %s: cannot be played", path_);
    control_->ended.store(1);
    control_->ready.store(1);
  }
}

void MovieTask::PrePhase1() {
  if (!opened_) _Open();
  if (control_->ended.load() != 0) return;
  if (control_->ready.load() == 0) {
    // The decoder reads its first frame; a movie with a soundtrack also waits for its cue.
    if (decoder_ != nullptr && !decoder_->IsReady() && !decoder_->Step()) {
      KtLog(KtLogLevel::kWarning, "movie %s: no first frame", path_);
      control_->ended.store(1);
      control_->ready.store(1);
      return;
    }
    if (decoder_ != nullptr && !decoder_->IsReady()) return;
    if (control_->sound.load() != 0 && !sound_->IsPrepared()) return;
    control_->ready.store(1);
  }
  if (control_->stop.load() != 0) {
    if (decoder_ != nullptr && playing_) decoder_->Stop();
    _End();
    return;
  }
  if (!playing_ && control_->start.load() != 0) {
    playing_ = true;
    caption_clock_ = 0;
    if (decoder_ != nullptr) decoder_->Start();
    if (control_->sound.load() != 0) sound_->Play(control_->cue, control_->volume);
  }
  if (!playing_) return;
  // While the desktop is locked the picture and the caption clock stop (the sound does not).
  const KtGameServer* server = KtGameServer::GetInstance();
  const bool locked = server != nullptr && server->session_locked_state() != 0;
  if (decoder_ != nullptr) decoder_->Pause(locked);
  if (!locked) caption_clock_ += 2;
  // Without a decoder there is no picture to show: the movie ends once started.
  if (decoder_ == nullptr || !decoder_->Step()) _End();
}

void MovieTask::PrePhase3() {
  if (!opened_) return;
  if (decoder_ != nullptr) decoder_->Draw(screen_->GetCamera(), screen_->GetColorTarget());
  // Two movies carry a caption line for a stretch of their caption clock.
  int32_t table = 0;
  const int32_t line = GetMovieCaptionLine(control_->number.load(), caption_clock_, &table);
  if (line != shown_caption_) {
    // Once a change, so a run's log tells which line its pictures show.
    if (line >= 0) {
      KtLog(KtLogLevel::kInfo, "movie %d: caption line %d of text table %d shown", control_->number.load(), line, table);
    } else {
      KtLog(KtLogLevel::kInfo, "movie %d: caption line %d gone", control_->number.load(), shown_caption_);
    }
    shown_caption_ = line;
    control_->caption.store(line);
  }
  if (line >= 0) screen_->DrawCaption(table, line);
}
