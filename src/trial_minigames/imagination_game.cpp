#include "trial_minigames/imagination_game.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/random.h"
#include "kernel/string_hash.h"
#include "trial/minigame_overlay_host.h"
#include "media/pad_input_manager.h"
#include "trial/saiban_aim_cursor.h"

namespace {

char g_problem[64] = {};
int32_t g_mascot_allowed = 0;
int32_t g_failed = 0;
int32_t g_caught = 0;
std::string g_error;

constexpr float kDt = 1.0f / 60.0f;
constexpr int32_t kCooldown = 30;
constexpr uint32_t kConcentrationCost = 2000;

}  // namespace

FlashSlots& ImaginationHost::GetFlash() {
  static FlashSlots none;
  return none;
}

MinigameOverlayHost& ImaginationHost::GetOverlayHost() {
  static MinigameOverlayHost none;
  return none;
}

ImaginationPanelTexts& ImaginationHost::GetPanelTexts() {
  static ImaginationPanelTexts none;
  return none;
}

const PadInputManager& ImaginationHost::GetPad() {
  static const PadInputManager idle;
  return idle;
}

void SetImaginationProblem(const char* label) {
  std::snprintf(g_problem, sizeof(g_problem), "%s", label != nullptr ? label : "");
}
void SetImaginationMascotAllowed(int32_t allowed) { g_mascot_allowed = allowed; }
int32_t HasImaginationFailed() { return g_failed; }
int32_t WasImaginationMascotCaught() { return g_caught; }
const char* GetImaginationError() { return g_error.c_str(); }

void RunImagination(ImaginationHost& host) {
  g_caught = 0;
  g_error.clear();
  ImaginationGame game(host);
  do {
    host.WaitNextFrame();
  } while (!host.IsQuitting() && game.Frame());
  g_failed = game.IsFailed() ? 1 : 0;
  g_caught = game.IsMascotCaught() ? 1 : 0;
  g_error = game.GetError();
  if (!game.IsFailed()) game.WriteResult();
}

ImaginationGame::ImaginationGame(ImaginationHost& host)
    : host_(host), image_(host), pannel_(host, host.GetFlash()), bg_(host),
      cut_in_(host.GetOverlayHost(), host.GetFlash()), closing_(host.GetOverlayHost(), host.GetFlash()) {
  char path[128];
  std::snprintf(path, sizeof(path), kPackageFormat, host.GetLanguageWord());
  package_ = path;
}

ImaginationGame::~ImaginationGame() {
  if (!torn_down_) Teardown();
  FlashSlots& flash = host_.GetFlash();
  hud_.Destroy(flash);
  banner_.Destroy(flash);
  question_.Destroy(flash);
  miss_.Destroy();
  for (int32_t& slot : slots_) {
    if (slot != -1) flash.Release(slot);
    slot = -1;
  }
  if (package_requested_) host_.ReleasePackage(package_.c_str());
  cursor_.Destroy(flash);
}

void ImaginationGame::_Goto(int32_t slot, const char* label) {
  if (slot != -1) host_.GetFlash().GotoLabel(slot, KtStringHash(label), 1);
}

ImaginationGauges ImaginationGame::_Gauges() {
  ImaginationGauges g;
  g.voice = host_.GetVoice();
  g.voice_max = host_.GetVoiceMax();
  g.concentration = host_.GetConcentration();
  g.concentration_max = host_.GetConcentrationMax();
  g.voice_level = host_.GetVoiceLevel();
  g.concentration_level = host_.GetConcentrationLevel();
  return g;
}

int32_t ImaginationGame::_SkillValue(const char* skill, int32_t otherwise) {
  return host_.IsSkillEquipped(skill) ? host_.GetSkillDelta(skill) : otherwise;
}

void ImaginationGame::_Fail(const std::string& why) {
  KtLog(KtLogLevel::kWarning, "picture dig: %s", why.c_str());
  error_ = why;
  failed_ = true;
  // Parts never set up have nothing to take down (their finishing would wait
  // on window-thread work that was never asked for).
  if (parts_set_up_) Teardown();
  torn_down_ = true;
  counter_ = 0;
  state_ = kUnloading;
}

void ImaginationGame::AimAt(int32_t column, int32_t row) {
  SaibanAimCursor& aim = cursor_.GetCursor();
  aim.aimX = aim.shownX = SaibanAimCursor::kCentreX + pannel_.GetOriginX() + (float(column) + 0.5f) * DigGamePannel::kCellSize;
  aim.aimY = aim.shownY = SaibanAimCursor::kCentreY + pannel_.GetOriginY() + (float(row) + 0.5f) * DigGamePannel::kCellSize;
  aim.swayOn = 0;
}

bool ImaginationGame::Setup() {
  size_t size = 0;
  const void* data = host_.GetPackageFile(package_.c_str(), "imagination.dat", &size);
  ImaginationTable problems;
  if (data == nullptr || !problems.Load(data, size, "imagination.dat")) {
    _Fail(package_ + " has no readable \"imagination.dat\"");
    return false;
  }
  const DataTableRow row = problems.FindRow(g_problem);
  if (!row.IsValid()) {
    _Fail(std::string("\"imagination.dat\" has no problem \"") + g_problem + "\"");
    return false;
  }
  const int32_t first = host_.GetFirstDifficulty(), second = host_.GetSecondDifficulty();
  char name[96];
  const char* list = ImaginationTable::GetImageData(row, first);
  const void* list_data = nullptr;
  size_t list_size = 0;
  if (ImaginationPictureTableFile(list, name, sizeof(name)))
    list_data = host_.GetPackageFile(package_.c_str(), name, &list_size);
  if (list_data == nullptr || !pictures_.Load(list_data, list_size, name)) {
    _Fail(std::string("the picture table \"") + (list != nullptr ? list : "") + "\" is missing or unreadable");
    return false;
  }
  play_time_ = ImaginationTable::GetPlayTime(row, second);
  if (host_.IsSkillEquipped("PONDER")) play_time_ = host_.GetSkillDelta("PONDER") * play_time_ / 100;
  time_left_ = play_time_;
  warning_time_ = ImaginationTable::GetWarningTime(row, second);
  cols_ = ImaginationTable::GetColumns(row, second);
  rows_ = ImaginationTable::GetRows(row, second);
  wrong_damage_ = ImaginationTable::GetWrongDamage(row, first);
  break_hits_ = ImaginationTable::GetBreakHits(row);
  break_penalty_ = ImaginationTable::GetBreakPenalty(row);
  damage_cooldown_ = answer_found_ = 0;
  answer_picture_ = -1;
  crack_c_ = crack_r_ = -999;
  crack_count_ = -1;

  parts_set_up_ = true;
  cursor_.Reset();
  if (g_mascot_allowed) image_.AllowGrimbaul();
  else image_.ForbidGrimbaul();
  image_.Setup(cols_, rows_, "imagination", pictures_.FirstRow(), host_.GetLanguageWord());
  DigEffectFlash effect;
  effect.data = host_.GetPackageFile(package_.c_str(), "t_hkt_piece_ef.sfl", &effect.size);
  effect.textures = host_.GetPackageResource(package_.c_str(), "t_hkt_piece_ef.srd");
  if (!pannel_.Setup(cols_, rows_, ImaginationTable::GetColourCount(row, first), effect)) {
    _Fail("the grid of problem \"" + std::string(g_problem) + "\" does not fit");
    return false;
  }
  bg_.Setup("imagination", ImaginationTable::GetBackground(row, second));

  // The displays: a flash file the package lacks leaves its player at -1
  // (its calls do nothing) rather than holding the game up.
  FlashSlots& flash = host_.GetFlash();
  const auto file = [&](const char* base, const void** data, size_t* bytes, Kt2ResourceFile** textures) {
    char name[64];
    std::snprintf(name, sizeof(name), "%s.sfl", base);
    *data = host_.GetPackageFile(package_.c_str(), name, bytes);
    std::snprintf(name, sizeof(name), "%s.srd", base);
    *textures = host_.GetPackageResource(package_.c_str(), name);
  };
  const void* fd = nullptr;
  size_t fs = 0;
  Kt2ResourceFile* ft = nullptr;
  file("t_hkt_gauge", &fd, &fs, &ft);
  hud_.LoadGauge(flash, fd, fs, ft);
  file("t_hkt_time", &fd, &fs, &ft);
  hud_.LoadTime(flash, fd, fs, ft);
  hud_.Setup(uint32_t(warning_time_));
  file("t_hkt_clear", &fd, &fs, &ft);
  banner_.Load(flash, fd, fs, ft);
  miss_.Setup();
  file("t_hkt_mondai", &fd, &fs, &ft);
  question_.Load(flash, fd, fs, ft);
  question_.Setup(host_.GetText(47, ImaginationTable::GetQuestionLine(row)));
  const char* const kFlashes[4] = {"t_hkt_grid_ef", "t_hkt_bg_ef", "t_grimbaul_get", "t_timeup"};
  for (int32_t i = 0; i < 4; ++i) {
    file(kFlashes[i], &fd, &fs, &ft);
    slots_[i] = fd != nullptr ? flash.LoadFromMemory(fd, fs, ft, nullptr, 0, nullptr, -1) : -1;
  }
  grimbaul_shown_ = false;
  const char* chara = host_.GetPlayerCharaLabel();
  const char* cutin = chara != nullptr && std::strcmp(chara, "char000") == 0
                          ? (host_.GetScriptFlag(147) ? "flash/event/t_kai_cutin_%s.ktc"
                                                      : "flash/event/t_kai_cutin_boushi_%s.ktc")
                          : "flash/event/t_kai_cutin_velmarn_%s.ktc";
  char cutin_path[96];
  std::snprintf(cutin_path, sizeof(cutin_path), cutin, host_.GetLanguageWord());
  slots_[kCutinFlash] = flash.Load(cutin_path, 13, -1);
  return true;
}

void ImaginationGame::_StepParts() {
  FlashSlots& flash = host_.GetFlash();
  cursor_.Step(flash);
  image_.Step();
  pannel_.Step();
  bg_.Step();
  hud_.Step(flash);
  banner_.Step(flash);
  miss_.Step(host_);
  question_.Step(flash, host_.GetPanelTexts());
  closing_.Update();
}

bool ImaginationGame::IsReady() const {
  return cursor_.IsIdle() && image_.IsIdle() && pannel_.IsIdle() && bg_.IsIdle() && hud_.IsIdle() &&
         banner_.IsIdle() && miss_.IsIdle() && question_.IsIdle();
}

void ImaginationGame::Start() {
  size_t size = 0;
  const void* data = host_.GetPackageFile(package_.c_str(), "t_hkt_cursor.sfl", &size);
  cursor_.Load(host_.GetFlash(), data, size, host_.GetPackageResource(package_.c_str(), "t_hkt_cursor.srd"));
  image_.Show();
  size_t colours_size = 0;
  const void* colours = host_.GetPackageFile(package_.c_str(), "piece_colors.dat", &colours_size);
  pannel_.Start(host_.GetPackageResource(package_.c_str(), "piece.srd"), colours, colours_size, 0);
  bg_.Show();
  FlashSlots& flash = host_.GetFlash();
  hud_.Show(flash, uint32_t(time_left_), _Gauges());
  miss_.Start();
  question_.Show(flash, host_.GetPanelTexts());
  const struct {
    int32_t slot, layer, priority;
    bool in;
  } kShown[kSlots] = {{kGridEffect, 0, 200, true}, {kBgEffect, 0, 100, true}, {kGrimbaulCatch, -2, 200, false},
                      {kTimeUpFlash, -2, 300, false}, {kCutinFlash, -2, 300, false}};
  for (const auto& k : kShown) {
    if (slots_[k.slot] == -1) continue;
    flash.SetLayer(slots_[k.slot], k.layer);
    flash.SetPriority(slots_[k.slot], k.priority);
    if (k.in) _Goto(slots_[k.slot], "fl_in");
  }
}

void ImaginationGame::StartPlay() {
  pannel_.ClearUndo();
  cursor_.Show(host_.GetFlash());
  hud_.TimerIn(host_.GetFlash());
}

void ImaginationGame::_Refill() {
  const int32_t f = _SkillValue("BED_MAKING", 100);
  const uint32_t max = host_.GetConcentrationMax();
  const uint32_t now = host_.GetConcentration() + uint32_t(f * 20 / 100);
  host_.SetConcentration(now < max ? now : max);
}

void ImaginationGame::UpdateWorld(bool input) {
  int32_t mode = 0;
  if (input) {
    const float x = cursor_.X(), y = cursor_.Y();
    const int32_t c = pannel_.ColumnAt(x), r = pannel_.RowAt(y);
    const int32_t picture = image_.PictureAt(c, r);
    if (pannel_.CanRemove(c, r)) mode = 2;
    else if (pannel_.IsPresent(c, r)) mode = 1;
    else if (picture >= 0 && image_.IsShown(picture) && image_.HitTest(picture, x, y))
      mode = IsPictureCovered(picture) ? 3 : 4;
  }
  cursor_.Update(host_.GetFlash(), host_, host_.GetPad(), mode);
  if (input) pannel_.Select(pannel_.ColumnAt(cursor_.X()), pannel_.RowAt(cursor_.Y()));
  image_.Update(kDt);
  pannel_.Update(kDt);
  bg_.SetDt(kDt);
  FlashSlots& flash = host_.GetFlash();
  hud_.SetTime(flash, uint32_t(time_left_));
  hud_.Update(flash, _Gauges());
  miss_.Update(kDt);
  if (grimbaul_shown_ && (slots_[kGrimbaulCatch] == -1 || flash.IsPlayEnd(slots_[kGrimbaulCatch]))) {
    _Goto(slots_[kGrimbaulCatch], "fl_stop");
    grimbaul_shown_ = false;
  }
}

void ImaginationGame::TickTimer() {
  if (time_left_ <= 0) return;
  if (time_left_ == warning_time_) _Goto(slots_[kGridEffect], "fl_rd_in");
  --time_left_;
}

void ImaginationGame::ToggleGuide() {
  FlashSlots& flash = host_.GetFlash();
  if (question_open_) question_.CloseGuide(flash, host_.GetPanelTexts());
  else question_.OpenGuide(flash, host_.GetPanelTexts());
  question_open_ = !question_open_;
  host_.PlaySe("Q7_SE_005");
}

void ImaginationGame::BeginConcentration() {
  pannel_.MarkRemovable();
  const uint32_t now = host_.GetConcentration();
  host_.SetConcentration(now > kConcentrationCost ? now - kConcentrationCost : 0);
  host_.PlaySe("Q7_SE_314");
}

void ImaginationGame::EndConcentration() {
  pannel_.ClearRemovable();
  host_.StopSe("Q7_SE_314");
}

void ImaginationGame::PlanRoller() {
  const int32_t v = std::clamp(_SkillValue("ROLLER_STRATEGY", 0), 0, 100);
  const uint32_t cells = uint32_t(cols_ * rows_);
  int32_t n = int32_t((cells * uint32_t(v) + 99) / 100);
  n = std::clamp(n, 1, std::min<int32_t>(int32_t(cells > 0 ? cells : 1), 1024));
  struct Rect {
    int32_t x, y, w, h;
  };
  std::vector<Rect> rects{{0, 0, cols_, rows_}};
  while (int32_t(rects.size()) < n) {
    size_t best = 0;
    for (size_t i = 1; i < rects.size(); ++i) {
      const Rect& a = rects[i];
      const Rect& b = rects[best];
      const int32_t area_a = a.w * a.h, area_b = b.w * b.h;
      if (area_a > area_b || (area_a == area_b && std::max(a.w, a.h) > std::max(b.w, b.h))) best = i;
    }
    Rect r = rects[best];
    if (r.w * r.h <= 1) break;  // nothing left to split
    Rect second = r;
    if (r.w > r.h) {
      rects[best].w = r.w / 2;
      second.x = r.x + r.w / 2;
      second.w = r.w - r.w / 2;
    } else {
      rects[best].h = r.h / 2;
      second.y = r.y + r.h / 2;
      second.h = r.h - r.h / 2;
    }
    rects.push_back(second);
  }
  roller_count_ = 0;
  for (const Rect& r : rects) {
    if (r.w <= 0 || r.h <= 0) continue;
    roller_cells_[0][roller_count_] = uint8_t(r.x + RandomRaw31() % r.w);
    roller_cells_[1][roller_count_] = uint8_t(r.y + RandomRaw31() % r.h);
    ++roller_count_;
  }
}

void ImaginationGame::RollerStep() {
  if (roller_count_ <= 0) return;
  --roller_count_;
  pannel_.Break(roller_cells_[0][roller_count_], roller_cells_[1][roller_count_], 0);
  UpdateFound();
  host_.PlaySe("Q7_SE_397");
}

void ImaginationGame::ExplodeAnswer() {
  banner_.In(host_.GetFlash());
  if (answer_picture_ >= 0) {
    const DigImagePlacement p = image_.GetPlacement(answer_picture_);
    pannel_.Explode(p.column, p.row);
  }
}

void ImaginationGame::ShowSolvedCutin() {
  const char* chara = host_.GetPlayerCharaLabel();
  host_.PlaySe(chara != nullptr && std::strcmp(chara, "char000") == 0 ? "Q7_SE_528" : "Q7_SE_526");
  _Goto(slots_[kCutinFlash], "fl_in");
  host_.PlaySe("Q7_SE_329");
}

void ImaginationGame::ResetCrack() {
  crack_c_ = crack_r_ = -9999;
  crack_count_ = -1;
}

bool ImaginationGame::TryDig() {
  FlashSlots& flash = host_.GetFlash();
  const int32_t c = pannel_.ColumnAt(cursor_.X()), r = pannel_.RowAt(cursor_.Y());
  if (pannel_.CanRemove(c, r)) {
    cursor_.Hit(flash);
    pannel_.ClearSelection();
    pannel_.Remove(c, r);
    UpdateFound();
    ResetCrack();
    pannel_.ClearCrack();
    host_.PlaySe("Q7_SE_397");
    host_.Report("picture dig: group dug");
    return true;
  }
  if (pannel_.IsPresent(c, r)) {
    if (crack_count_ >= 0 && c == crack_c_ && r == crack_r_) {
      ++crack_count_;
      if (crack_count_ >= break_hits_) {
        const bool safe = host_.IsSkillEquipped("SAFETY_FIRST");
        cursor_.Hit(flash);
        pannel_.ClearSelection();
        pannel_.ClearCrack();
        pannel_.Break(c, r, safe ? 0 : 1);
        UpdateFound();
        host_.PlaySe("Q7_SE_399");
        host_.Report("picture dig: piece broken");
        ResetCrack();
        pannel_.ClearCrack();
        if (!safe) time_left_ = time_left_ > break_penalty_ ? time_left_ - break_penalty_ : 0;
        return true;
      }
    } else {
      crack_c_ = c;
      crack_r_ = r;
      crack_count_ = 1;
    }
    cursor_.Hit(flash);
    pannel_.SetCrack(c, r, crack_count_);
    host_.PlaySe("Q7_SE_398");
    return false;
  }
  ResetCrack();
  pannel_.ClearCrack();
  return false;
}

bool ImaginationGame::IsPictureCovered(int32_t picture) const {
  for (int32_t r = 0; r < rows_; ++r)
    for (int32_t c = 0; c < cols_; ++c)
      if (image_.PictureAt(c, r) == picture && pannel_.IsPresent(c, r)) return true;
  return false;
}

void ImaginationGame::UpdateFound() {
  for (int32_t i = 0; i < image_.GetCount(); ++i)
    if (!image_.IsFound(i) && !IsPictureCovered(i)) image_.MarkFound(i);
}

void ImaginationGame::RefreshGoggles() {
  if (!host_.IsSkillEquipped("MIERU_GOGGLES")) return;
  for (int32_t i = 0; i < image_.GetCount(); ++i) {
    if (!image_.IsShown(i)) continue;
    int32_t covered = 0, open = 0;
    for (int32_t r = 0; r < rows_; ++r)
      for (int32_t c = 0; c < cols_; ++c)
        if (image_.PictureAt(c, r) == i) ++(pannel_.IsPresent(c, r) ? covered : open);
    if (covered > 0 && open > 0) {
      if (!image_.IsPulsing(i)) image_.SetState(i, kDigImagePulse);
    } else if (open == 0) {
      image_.SetState(i, kDigImageNormal);
    } else if (image_.IsPulsing(i)) {
      image_.SetState(i, kDigImageNormal);
    }
  }
}

bool ImaginationGame::TrySubmit(bool* grimbaul) {
  FlashSlots& flash = host_.GetFlash();
  *grimbaul = false;
  const float x = cursor_.X(), y = cursor_.Y();
  const int32_t c = pannel_.ColumnAt(x), r = pannel_.RowAt(y);
  if (pannel_.IsPresent(c, r)) {
    cursor_.Hit(flash);
    host_.PlaySe("Q7_SE_000");
    KtLog(KtLogLevel::kDebug, "There is a piece.(%d,%d)", c, r);
    return false;
  }
  const int32_t picture = image_.PictureAt(c, r);
  if (picture < 0 || !image_.IsShown(picture)) {
    KtLog(KtLogLevel::kDebug, "No image at (%d,%d)", c, r);
    return false;
  }
  KtLog(KtLogLevel::kDebug, "Position (%f,%f) as piece (%d,%d) has index %d", x, y, c, r, picture);
  if (!image_.HitTest(picture, x, y)) {
    KtLog(KtLogLevel::kDebug, "But pixel empty.");
    return false;
  }
  if (IsPictureCovered(picture)) {
    cursor_.Hit(flash);
    KtLog(KtLogLevel::kDebug, "There are some coverd.");
    const int32_t limit = (cols_ * cols_ + rows_ * rows_) / 4;
    for (int32_t t = 0; t * t < limit; t += 2) {
      bool shown = false;
      for (int32_t pr = 0; pr < rows_; ++pr) {
        for (int32_t pc = 0; pc < cols_; ++pc) {
          if (image_.PictureAt(pc, pr) != picture) continue;
          const int32_t d = (pc - c) * (pc - c) + (pr - r) * (pr - r);
          if (d >= t * t && d < (t + 2) * (t + 2) && pannel_.Highlight(pc, pr)) shown = true;
        }
      }
      if (shown) break;
    }
    host_.PlaySe("Q7_SE_000");
    return false;
  }
  KtLog(KtLogLevel::kDebug, "No probrem to submit");
  if (image_.GetScore(picture) != 0) {
    answer_found_ = 1;
    answer_picture_ = picture;
    cursor_.Hit(flash);
    return true;
  }
  const char* parameter = image_.GetParameter(picture);
  if (parameter != nullptr && std::strstr(parameter, "grimbaul") != nullptr) {
    image_.SetState(picture, kDigImageHidden);
    *grimbaul = true;
    host_.PlaySe("Q7_SE_053");
    cursor_.Hit(flash);
    return true;
  }
  if (damage_cooldown_ > 0) return false;
  int32_t damage = wrong_damage_;
  if (host_.IsSkillEquipped("VIABILITY")) damage = damage * host_.GetSkillDelta("VIABILITY") / 100;
  damage_cooldown_ = kCooldown;
  const uint32_t voice = host_.GetVoice();
  host_.SetVoice(damage > 0 && uint32_t(damage) >= voice ? 0 : voice - uint32_t(damage > 0 ? damage : 0));
  image_.Shake(picture);
  miss_.Trigger();
  host_.PlaySe("Q7_SE_316");
  host_.Vibrate("Damage");
  cursor_.Hit(flash);
  return true;
}

void ImaginationGame::Undo() {
  if (pannel_.Undo()) {
    host_.PlaySe("Q7_SE_004");
    ResetCrack();
    pannel_.ClearCrack();
    RefreshGoggles();
  } else {
    host_.PlaySe("Q7_SE_000");
  }
}

void ImaginationGame::Clear() {
  failed_ = false;
  host_.StopSe("Q7_SE_314");
  cursor_.Leave(host_.GetFlash());
  question_.CloseGuide(host_.GetFlash(), host_.GetPanelTexts());
  host_.PlaySe("Q7_SE_400");
  pannel_.ClearSelection();
  host_.Vibrate("Hak_Answer");
  for (int32_t i = 0; i < image_.GetCount(); ++i) {
    if (!image_.IsShown(i)) continue;
    const char* parameter = image_.GetParameter(i);
    if (image_.GetScore(i) != 0) image_.SetState(i, kDigImageFlash);
    else if (parameter != nullptr && std::strstr(parameter, "grimbaul") != nullptr) image_.SetState(i, kDigImageHidden);
    else image_.SetState(i, kDigImageDark);
  }
  hud_.TimerOut(host_.GetFlash());
}

void ImaginationGame::TimeUp() {
  failed_ = true;
  _Goto(slots_[kTimeUpFlash], "fl_in");
  host_.PlaySe("Q7_SE_328");
  pannel_.ClearSelection();
  host_.StopSe("Q7_SE_314");
  cursor_.Leave(host_.GetFlash());
  question_.CloseGuide(host_.GetFlash(), host_.GetPanelTexts());
}

void ImaginationGame::GameOver() {
  failed_ = true;
  hud_.TimerOut(host_.GetFlash());
  pannel_.ClearSelection();
  host_.StopSe("Q7_SE_314");
  cursor_.Leave(host_.GetFlash());
  question_.CloseGuide(host_.GetFlash(), host_.GetPanelTexts());
  closing_.PlayGameOver();
}

void ImaginationGame::Teardown() {
  torn_down_ = true;
  cursor_.Unload();
  image_.Finish();
  pannel_.Finish();
  bg_.Finish();
  FlashSlots& flash = host_.GetFlash();
  hud_.Release();
  banner_.Release();
  // A holder never set up has no task to end.
  if (!miss_.IsIdle() || miss_.GetTask() != nullptr) miss_.Release();
  if (question_.GetSlot() != -1 || !question_.IsIdle()) question_.Hide(flash);
  for (int32_t& slot : slots_) {
    if (slot != -1) flash.Release(slot);
    slot = -1;
  }
}

void ImaginationGame::WriteResult() {
  AnagramResult result;
  result.kind = 4;
  result.tenths = uint32_t(std::ceil(float(time_left_) * 10.0f / 60.0f));
  result.initial_time = uint32_t(play_time_);
  result.time_left = uint32_t(time_left_);
  result.first_difficulty = uint8_t(host_.GetFirstDifficulty());
  result.second_difficulty = uint8_t(host_.GetSecondDifficulty());
  host_.WriteResult(result);
}

bool ImaginationGame::_EndChecks() {
  const bool concentrating = state_ == kConcentration;
  if ((state_ == kPlay || concentrating) && time_left_ == 0) {
    if (concentrating) EndConcentration();
    host_.Report("picture dig: time up");
    TimeUp();
    counter_ = 0;
    state_ = kTimeUp;
    return true;
  }
  if ((state_ == kPlay || concentrating) && host_.GetVoice() == 0) {
    if (concentrating) EndConcentration();
    host_.Report("picture dig: voice out");
    GameOver();
    counter_ = 0;
    state_ = kFailure;
    return true;
  }
  if (state_ == kPlay || concentrating) {
    if (host_.IsPauseTrigger()) {
      if (concentrating) EndConcentration();
      host_.SetWorldPaused(true);
      help_return_ = kPlay;
      state_ = kHelp;
      return true;
    }
    if (host_.IsHelpTrigger() && host_.IsMinigameSkipOn()) {
      // The debug skip: as if the answer had been found.
      if (concentrating) EndConcentration();
      host_.Report("picture dig: skipped");
      failed_ = false;
      ShowSolvedCutin();
      counter_ = 0;
      state_ = kCutin;
      return true;
    }
  }
  return false;
}

void ImaginationGame::_PlayFrame() {
  _Refill();
  if (host_.IsGuideTrigger()) ToggleGuide();
  if (damage_cooldown_ > 0) --damage_cooldown_;
  TickTimer();
  UpdateWorld(true);
  if (host_.IsDigTrigger()) {
    if (TryDig()) RefreshGoggles();
  } else if (host_.IsCancelTrigger() && host_.IsSkillEquipped("UNDO_ENABLE")) {
    Undo();
  } else if (host_.IsSubmitTrigger()) {
    bool grimbaul = false;
    if (TrySubmit(&grimbaul)) {
      if (grimbaul) {
        host_.Report("picture dig: grimbaul caught");
        grimbaul_caught_ = true;
        counter_ = 0;
        state_ = kGrimbaulPause;
      } else if (answer_found_) {
        host_.Report("picture dig: answer found");
        Clear();
        counter_ = 0;
        state_ = kAnswer;
      } else {
        host_.Report("picture dig: wrong picture");
      }
    }
  } else if (host_.IsConcentrationHeld() && host_.GetConcentration() > kConcentrationCost) {
    BeginConcentration();
    state_ = kConcentration;
  }
  _StepParts();
  _EndChecks();
}

void ImaginationGame::_ConcentrationFrame() {
  const int32_t f = _SkillValue("RIGHT_BRAIN", 100);
  const uint32_t drain = uint32_t(f > 0 ? f : 0) * 50 / 100;
  const uint32_t now = host_.GetConcentration();
  host_.SetConcentration(now > drain ? now - drain : 0);
  if (host_.IsSkillEquipped("DELUSION")) {
    const uint32_t voice = host_.GetVoice() + uint32_t(std::max(0, host_.GetSkillDelta("DELUSION")));
    const uint32_t max = host_.GetVoiceMax();
    host_.SetVoice(max > 0 && voice > max ? max : voice);
  }
  if (host_.IsGuideTrigger()) ToggleGuide();
  if (damage_cooldown_ > 0) --damage_cooldown_;
  TickTimer();
  UpdateWorld(false);
  if (!host_.IsConcentrationHeld() || host_.GetConcentration() == 0) {
    EndConcentration();
    state_ = kPlay;
  }
  _StepParts();
  _EndChecks();
}

bool ImaginationGame::Frame() {
  ++counter_;
  switch (state_) {
    case kLoading:
      if (!package_requested_) {
        host_.RequestPackage(package_.c_str());
        package_requested_ = true;
      }
      if (host_.IsPackageFailed(package_.c_str())) {
        _Fail(package_ + " cannot be loaded");
      } else if (host_.IsPackageLoaded(package_.c_str())) {
        if (Setup()) {
          // The cut-in holds the trial's frozen picture until it covers the
          // screen; its end unfreezes the screen, so the dig shows from then.
          size_t size = 0;
          const void* data = host_.GetPackageFile(package_.c_str(), "t_phase_start_hkt.sfl", &size);
          cut_in_.LoadFromMemory(data, size, host_.GetPackageResource(package_.c_str(), "t_phase_start_hkt.srd"));
          counter_ = 0;
          state_ = kPreparing;
        }
      } else if (counter_ >= kLoadLimitFrames) {
        // A request that neither loads nor fails would hold the game here for good.
        _Fail(package_ + " did not load in 30 s");
      }
      break;
    case kPreparing:
      _StepParts();
      cut_in_.Update();
      if (IsReady() && cut_in_.IsDone()) {
        closing_.Load();
        host_.FadeIn(60.0f);
        Start();
        cut_in_.PlayOut();
        counter_ = 0;
        state_ = kIntro;
      } else if (counter_ >= kLoadLimitFrames) {
        _Fail("the dig's parts were not ready in 30 s");
        counter_ = 0;
      }
      break;
    case kIntro:
      _Refill();
      UpdateWorld(false);
      _StepParts();
      cut_in_.Update();
      if (cut_in_.IsDone() && counter_ >= 60) {
        cut_in_.Release();
        counter_ = 0;
        if (host_.IsSkillEquipped("ROLLER_STRATEGY")) {
          PlanRoller();
          state_ = kRoller;
        } else {
          StartPlay();
          state_ = kReady;
        }
      }
      break;
    case kRoller:
      _Refill();
      if (counter_ >= 3 && roller_count_ > 0) {
        RollerStep();
        counter_ = 0;
      }
      UpdateWorld(false);
      _StepParts();
      if (roller_count_ == 0 && counter_ >= 60) {
        StartPlay();
        RefreshGoggles();
        counter_ = 0;
        state_ = kReady;
      }
      break;
    case kReady:
      _Refill();
      UpdateWorld(false);
      _StepParts();
      // Play waits for the closing screens too, so that any end can show them.
      if (counter_ >= 30 && closing_.IsIdle()) {
        state_ = kPlay;
        host_.Report("picture dig: play");
      }
      break;
    case kPlay:
      _PlayFrame();
      break;
    case kConcentration:
      _ConcentrationFrame();
      break;
    case kHelp:
      // The help viewer is the menus' own; here it closes at once.
      _StepParts();
      host_.SetWorldPaused(false);
      state_ = help_return_;
      break;
    case kGrimbaulPause:
      _StepParts();
      if (counter_ >= 60) state_ = kPlay;
      break;
    case kAnswer:
      _Refill();
      UpdateWorld(false);
      _StepParts();
      if (counter_ >= 60) {
        ExplodeAnswer();
        state_ = kBannerIn;
      }
      break;
    case kBannerIn:
      _Refill();
      UpdateWorld(false);
      _StepParts();
      if (banner_.IsInDone()) {
        banner_.Out(host_.GetFlash());
        state_ = kBannerOut;
      } else if (banner_.IsIdle() && banner_.GetSlot() == -1) {
        state_ = kBannerOut;  // no banner to play
      }
      break;
    case kBannerOut:
      _Refill();
      UpdateWorld(false);
      _StepParts();
      if (banner_.IsIdle()) {
        counter_ = 0;
        state_ = kSolvedPause;
      }
      break;
    case kSolvedPause:
      _StepParts();
      if (counter_ >= 90) {
        ShowSolvedCutin();
        counter_ = 0;
        state_ = kCutin;
      }
      break;
    case kCutin:
      _StepParts();
      // A cut-in that is not there or never ends holds the end up 5 s at most.
      if (slots_[kCutinFlash] == -1 || (counter_ > 1 && host_.GetFlash().IsPlayEnd(slots_[kCutinFlash])) ||
          counter_ >= 300) {
        counter_ = 0;
        state_ = kShatter;
      }
      break;
    case kShatter:
      _StepParts();
      // The screen breaks once the shatter effect is free again (5 s at most).
      if (host_.GetOverlayHost().IsShatterReady() || counter_ >= 300) {
        host_.Report("picture dig: cleared");
        Teardown();
        closing_.PlayCrack();
        counter_ = 0;
        state_ = kUnloading;
      }
      break;
    case kTimeUp:
      UpdateWorld(false);
      _StepParts();
      // The time-up flash's end (or a second without one) goes on to the failure.
      if ((slots_[kTimeUpFlash] == -1 && counter_ >= 60) ||
          (slots_[kTimeUpFlash] != -1 && counter_ > 1 && host_.GetFlash().IsPlayEnd(slots_[kTimeUpFlash])) ||
          counter_ >= 300) {
        closing_.PlayGameOver();
        counter_ = 0;
        state_ = kFailure;
      }
      break;
    case kFailure:
      UpdateWorld(false);
      _StepParts();
      // The game-over screen has played (one that never ends holds it 5 s at most).
      if (closing_.IsGameOverDone() || counter_ >= 300) {
        Teardown();
        counter_ = 0;
        state_ = kUnloading;
      }
      break;
    case kUnloading:
      _StepParts();
      if (!IsReady() && counter_ >= kLoadLimitFrames && !unload_overdue_) {
        // Parts whose window-thread work never comes back: say so once and
        // go on waiting would hang the trial; leave with the line instead.
        unload_overdue_ = true;
        if (error_.empty()) error_ = "the dig's parts did not come down in 30 s";
        KtLog(KtLogLevel::kError, "picture dig: %s", error_.c_str());
      }
      if (IsReady() || unload_overdue_) {
        if (package_requested_) host_.ReleasePackage(package_.c_str());
        package_requested_ = false;
        counter_ = 0;
        state_ = kClosing;
      }
      break;
    case kClosing:
      closing_.Update();
      // The break or game-over screen plays out over the unloaded dig (5 s at most).
      if (closing_.IsIdle() || counter_ >= 300) {
        closing_.Destroy();
        state_ = kExit;
      }
      break;
    default:
      return false;
  }
  return state_ != kExit;
}
