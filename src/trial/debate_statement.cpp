#include "trial/debate_statement.h"

#include <algorithm>
#include <cmath>

#include "tables/resident_services.h"
#include "trial/statement_board.h"

namespace {

bool HasOutline(int32_t effect) { return effect == 1 || effect == 17 || effect == 20 || effect == 21; }

// Record codes 0-4: 2D; 3D with depth test; the same facing the camera; view
// space without depth test; the same facing the camera.
void SetMode3D(int32_t mode, float extrude_depth, DebateSpriteLook* look) {
  look->draw_3d = mode >= 1 && mode <= 4 ? 1 : 0;
  look->depth_test = mode == 1 || mode == 2 ? 1 : 0;
  look->facing = mode == 2 || mode == 4 ? 1 : 0;
  look->view_space = mode == 3 || mode == 4 ? 1 : 0;
  if (look->draw_3d != 0 && extrude_depth > 0.0f) {
    look->extrude = 1;
    look->extrude_depth = extrude_depth;
  }
}

int32_t LoopMode(uint8_t code) {
  static constexpr int32_t kModes[4] = {0, 2, 1, 3};
  return code <= 3 ? kModes[code] : 0;
}

bool IsWideLanguage(int32_t language) {
  return language == kResidentLanguageEnglish || language == kResidentLanguageFrench;
}

// The shout and second-style pulse: up over 30 frames, down over the next 30.
float Pulse(float elapsed) {
  const float e = std::fmod(elapsed, 60.0f);
  return e < 30.0f ? e / 30.0f : 1.0f - (e - 30.0f) / 30.0f;
}

}  // namespace

DebateStatement::DebateStatement(StatementBoard& owner, int32_t index) : board(&owner), slot(index) {}

DebateStatement::~DebateStatement() {
  if (sprite >= 0) board->Sprites().Release(sprite);
}

// What both kinds of record give a statement and its sprite; false when the sprite cannot be made.
template <typename Record>
bool DebateStatement::_Begin(int32_t statement_kind, const DebateStatementText* block, const Record* data,
                             DebateSpriteLook* look, DebateSpriteAnime* anime) {
  if (block == nullptr || data == nullptr) return false;
  sprite = board->Sprites().Create(*block);
  if (sprite < 0) return false;
  kind = statement_kind;
  text = block;
  statementId = data->statement_id;
  speakerId = data->speaker_id;
  lifetime = float(data->lifetime);
  state = kActive;
  shout = block->type == kDebateTextShout ? 1 : 0;
  secondStyle = block->type == kDebateTextSecondStyle ? 1 : 0;
  scale = scaleFrom = scaleTo = 1.0f;
  look->line_align = data->line_align;
  look->anchor = data->anchor;
  look->flags = data->flag == 1 ? 1 : 0;
  SetMode3D(data->mode_3d, data->extrude_depth, look);
  followSpeaker = data->mode_3d == 1 || data->mode_3d == 2 ? 1 : 0;
  if (shout != 0) look->fill_tag = 32;
  if (secondStyle != 0) {
    look->fill_tag = 52;
    look->second_style = 1;
  }
  anime->setup = data->anime;
  anime->loop_mode = LoopMode(data->loop);
  anime->shout = shout;
  return true;
}

bool DebateStatement::Start(int32_t statement_kind, const DebateStatementText* block,
                            const DebateStatementRecord* data) {
  DebateSpriteLook look;
  DebateSpriteAnime anime;
  if (!_Begin(statement_kind, block, data, &look, &anime)) return false;
  record = data;
  hittableFrom = float(data->hittable_from);
  breakLength = data->break_length > 0 ? data->break_length : 1;
  priority = data->priority;
  camera = data->camera;

  look.camera = camera;
  look.priority = int32_t(priority + 100.0f);
  look.char_spacing = data->char_spacing >= 0 ? data->char_spacing : -1;
  if (data->effect == 5) {
    look.corner_colors = 1;
    std::copy(data->colors, data->colors + 4, look.corners);
  } else if (HasOutline(data->effect)) {
    look.outline_colors = 1;
    std::copy(data->colors, data->colors + 3, look.outlines);
    look.glow = look.glow_second = 1;
    look.glow_strength = 0.2f;
    look.glow_angle = 270.0f;
  }
  anime.sway = HasOutline(data->effect) ? 15.0f : 0.0f;
  DebateStatementSprites& sprites = board->Sprites();
  sprites.Apply(sprite, look);
  sprites.StartAnime(sprite, anime);
  return true;
}

bool DebateStatement::StartScrum(int32_t statement_kind, const DebateStatementText* block,
                                 const DebateScrumRecord* data, int32_t highlight) {
  DebateSpriteLook look;
  DebateSpriteAnime anime;
  if (!_Begin(statement_kind, block, data, &look, &anime)) return false;
  scrumRecord = data;
  hittableFrom = 0.0f;
  breakLength = 1;
  priority = 0.0f;
  camera = 0;
  const bool wide = IsWideLanguage(board->Host().TextLanguage());
  DebateStatementSprites& sprites = board->Sprites();

  look.visible = 1;
  look.camera = camera;
  look.priority = 100;
  sprites.Apply(sprite, look);
  if (wide) {
    // Longer English and French lines: the start scale and its first rate, 0.8 times.
    for (int32_t k = 0; k < 3; ++k) {
      anime.setup.scale[k] *= 0.8f;
      anime.setup.scale_rates[0][k] *= 0.8f;
    }
  }
  if (highlight != 0) {
    sprites.RemapTag(sprite, kDebateTagPlain, kDebateTagHighlightPlain);
    sprites.RemapTag(sprite, kDebateTagWeak, kDebateTagHighlightWeak);
    anime.swap = 1;
    anime.swap_from[0] = kDebateTagPlain;
    anime.swap_from[1] = kDebateTagWeak;
    anime.swap_to[0] = kDebateTagHighlightPlain;
    anime.swap_to[1] = kDebateTagHighlightWeak;
  }
  sprites.StartAnime(sprite, anime);

  const int32_t side = data->side % 2 != 0 ? 1 : 0;
  const int32_t plate = std::clamp(data->plate_kind, 0, 2) + 3 * side;
  float plate_scale = data->plate_kind == 1 ? 1.2f : 0.8f;
  if (wide) plate_scale *= 1.2f;
  sprites.AttachPlate(sprite, board->GetPlate(plate), plate_scale, wide ? 0.96f : 0.8f);
  return true;
}

void DebateStatement::Update() {
  DebateStatementSprites& sprites = board->Sprites();
  switch (state) {
    case kActive:
      _UpdateActive();
      break;
    case kExitRed:
      if (elapsed == 0.0f) {
        static constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        sprites.ColorFlash(sprite, 4, kRed, 30);
      }
      if (elapsed >= 30.0f) sprites.StopAnime(sprite);
      elapsed += speed;
      if (sprites.IsAnimeEnded(sprite) != 0) {
        state = kEnded;
        _Finish();
      }
      break;
    case kExitShatterSpots:
    case kExitShatterSpotsSecond:
      _ShatterSpots();
      break;
    case kExitFade:
      if (exitStep == 1) {
        static constexpr float kBlue[4] = {0.2f, 0.5f, 1.0f, 0.5f};
        sprites.ColorFlash(sprite, 3, kBlue, 30);
        exitCounter = 0.0f;
        exitStep = 2;
      } else if (exitStep == 2) {
        exitCounter += speed;
        if (exitCounter >= 30.0f) {
          sprites.StopAnime(sprite);
          exitStep = 3;
        }
      } else if (exitStep == 3 && sprites.GetStopValue(sprite) <= 0.0f) {
        state = kEnded;
        _Finish();
      }
      break;
    case kExitShatter: {
      const float point[2] = {hitX, hitY};
      sprites.BreakText(sprite, camera, point, 10.0f, 30, 1);
      _Finish();
      break;
    }
    case kExitShatterCentre: {
      float centre[2] = {kCentreX, kCentreY};
      sprites.GetCentre(sprite, centre);
      sprites.BreakText(sprite, camera, centre, 10.0f, 30, 1);
      _Finish();
      break;
    }
    default:
      break;
  }
}

void DebateStatement::_UpdateActive() {
  DebateStatementSprites& sprites = board->Sprites();
  sprites.SetPlaySpeed(sprite, speed);
  if (followSpeaker != 0) {
    DebateTextTransform transform;
    if (board->Host().GetSpeakerText(speakerId, &transform)) sprites.SetTransform(sprite, transform);
  }
  elapsed += speed;
  if (shout != 0) _UpdateShout();
  if (secondStyle != 0) sprites.SetPulse(sprite, Pulse(elapsed));
  if (scaleDuration > 0.0f) {
    scaleElapsed = std::min(scaleElapsed + 1.0f, scaleDuration);
    scale = scaleElapsed >= scaleDuration ? scaleTo : scaleFrom + (scaleTo - scaleFrom) * scaleElapsed / scaleDuration;
    if (scaleElapsed >= scaleDuration) scaleDuration = 0.0f;
    sprites.SetAnimeScale(sprite, scale, scale);
  }
  if (state == kActive && elapsed >= lifetime && sprites.IsAnimeEnded(sprite) != 0) {
    // Copies end one after another: the last one reports the end value.
    if (record != nullptr && !board->HasLiveCopy(*this)) board->AddEndValue(record->end_value);
    state = kEnded;
    _Finish();
  }
}

void DebateStatement::_UpdateShout() {
  board->Sprites().SetPulse(sprite, Pulse(elapsed));
  if (elapsed >= 30.0f && shoutCleared == 0) {
    shoutCleared = 1;
    DebateBoardHost& host = board->Host();
    if (host.IsSkillEquipped(kSilentVoiceSkill) != 0) {
      const float centre[2] = {kCentreX, kCentreY};
      BreakShout(centre);
      host.SetShoutBroken(1);
    }
  }
}

void DebateStatement::_Finish() {
  if (sprite >= 0) board->Sprites().Release(sprite);
  sprite = -1;
  finished = 1;
}

void DebateStatement::ReleaseNow() { _Finish(); }

void DebateStatement::_ShatterSpots() {
  DebateStatementSprites& sprites = board->Sprites();
  const float point[2] = {hitX, hitY};
  const int32_t count = sprites.GetCharCount(sprite);
  for (int32_t i = 0; i < count; ++i) {
    // The weak spots fly slowly, so the player sees what was hit.
    if (IsDebateWeakTag(sprites.GetTag(sprite, i))) {
      sprites.BreakChar(sprite, i, camera, point, 5.0f, 120, 0);
    } else {
      sprites.BreakChar(sprite, i, camera, point, 30.0f, 30, 0);
    }
  }
  _Finish();
}

void DebateStatement::_ScaleTo(float target, float frames) {
  scaleFrom = scale;
  scaleTo = target;
  scaleElapsed = 0.0f;
  scaleDuration = frames;
}

void DebateStatement::Flash() {
  static constexpr float kGrey[4] = {0.5f, 0.5f, 0.7f, 0.5f};
  board->Sprites().ColorFlash(sprite, 4, kGrey, 20);
}

void DebateStatement::StopAnimation() { board->Sprites().StopAnime(sprite); }

void DebateStatement::BreakShout(const float* point) {
  if (state != kActive || point == nullptr) return;
  DebateStatementSprites& sprites = board->Sprites();
  breakProgress = breakLength;
  const int32_t count = sprites.GetCharCount(sprite);
  for (int32_t i = 0; i < count; ++i) {
    if (sprites.GetTag(sprite, i) != kDebateTagShout) continue;
    sprites.BreakChar(sprite, i, camera, point, 10.0f, 30, 1);
    sprites.SetTag(sprite, i, kDebateTagPlain, 255);
  }
  _ScaleTo(0.5f, 10.0f);
}

void DebateStatement::DamageShout(const float* point, int32_t amount) {
  if (state != kActive || point == nullptr) return;
  breakProgress += amount;
  if (breakProgress >= breakLength) {
    BreakShout(point);
    return;
  }
  Flash();
  _ScaleTo(1.0f - 0.5f * float(breakProgress) / float(breakLength), 10.0f);
}

void DebateStatement::_CrumbleChars(const float* point, bool keep_weak) {
  DebateStatementSprites& sprites = board->Sprites();
  const int32_t n = sprites.GetCharCount(sprite);
  const int32_t h = n / 2;
  const int32_t w = std::max(1, h * (breakLength - breakProgress) / breakLength);
  for (int32_t i = 0; i < n; ++i) {
    const bool outside = (i >= h && i > h + w) || (i < h && i < h - w);
    if (!outside || (keep_weak && sprites.GetTag(sprite, i) == kDebateTagWeak)) continue;
    sprites.BreakChar(sprite, i, camera, point, 10.0f, 30, 1);
  }
}

void DebateStatement::Crumble(const float* point, int32_t amount) {
  if (state != kActive || point == nullptr) return;
  breakProgress += amount;
  if (breakProgress >= breakLength) {
    ExitShatter(point);
    return;
  }
  Flash();
  _CrumbleChars(point, false);
}

int32_t DebateStatement::CrumbleScrum(const float* point, int32_t amount) {
  if (state != kActive || point == nullptr) return 0;
  breakProgress += amount;
  if (breakProgress >= breakLength) {
    state = kExitShatterCentre;
    elapsed = 0.0f;
    return 1;
  }
  Flash();
  _CrumbleChars(point, true);
  return 0;
}

void DebateStatement::ExitRed() {
  if (state != kActive) return;
  state = kExitRed;
  elapsed = 0.0f;
}

void DebateStatement::ExitShatterSpots(const float* point, int32_t second) {
  if (state != kActive || point == nullptr) return;
  hitX = point[0];
  hitY = point[1];
  state = second != 0 ? kExitShatterSpotsSecond : kExitShatterSpots;
  elapsed = 0.0f;
}

void DebateStatement::ExitFade() {
  if (state != kActive) return;
  state = kExitFade;
  exitStep = 1;
  elapsed = 0.0f;
}

void DebateStatement::ExitShatter(const float* point) {
  if (state != kActive || point == nullptr) return;
  hitX = point[0];
  hitY = point[1];
  state = kExitShatter;
  elapsed = 0.0f;
}
