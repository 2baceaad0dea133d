#include "trial_minigames/dig_game_pannel.h"

#include <cmath>

#include "flash/flash_slots.h"
#include "resource/game_shader_set.h"
#include "trial_minigames/dig_colour_block.h"
#include "trial_minigames/dig_kit_commands.h"
#include "trial_minigames/dig_piece_task.h"

namespace {

struct DrawSetupCommand {
  DigGameDraw* draw;
  Kt2ResourceFile* textures;
  int32_t piece_count;
  DigPieceColours colours;
};
struct CreatePieceCommand {
  DigGamePieceTask** out;
  DigGameDraw* draw;
};
struct PieceSetupCommand {
  DigGamePieceTask* task;
  DigGamePieceTask::Setup setup;
};
struct DisplayCommand {
  DigGamePieceTask* task;
  DigPieceDisplay display;
};
struct ColourCommand {
  DigGamePieceTask* task;
  int32_t colour;
};
struct FlyCommand {
  DigGamePieceTask* task;
  float velocity_x, velocity_y, depth_speed, spin;
};
struct KillPieceCommand {
  DigGamePieceTask** out;
};

void RunDrawSetup(void* payload) {
  const auto& c = *static_cast<const DrawSetupCommand*>(payload);
  if (c.draw != nullptr) c.draw->Setup(c.textures, c.piece_count, c.colours);
}
void RunCreatePiece(void* payload) {
  const auto& c = *static_cast<const CreatePieceCommand*>(payload);
  if (c.draw != nullptr) DigSetTask(*c.out, new DigGamePieceTask(c.draw));
}
void RunPieceSetup(void* payload) {
  const auto& c = *static_cast<const PieceSetupCommand*>(payload);
  if (c.task != nullptr) c.task->ApplySetup(c.setup);
}
void RunDisplay(void* payload) {
  const auto& c = *static_cast<const DisplayCommand*>(payload);
  if (c.task != nullptr) c.task->ApplyDisplay(c.display);
}
void RunColour(void* payload) {
  const auto& c = *static_cast<const ColourCommand*>(payload);
  if (c.task != nullptr) c.task->ChangeColour(c.colour);
}
void RunFly(void* payload) {
  const auto& c = *static_cast<const FlyCommand*>(payload);
  if (c.task != nullptr) c.task->Fly(c.velocity_x, c.velocity_y, c.depth_speed, c.spin);
}
void RunKillPiece(void* payload) {
  const auto& c = *static_cast<const KillPieceCommand*>(payload);
  DigKillTask(*c.out);
  DigSetTask(*c.out, static_cast<DigGamePieceTask*>(nullptr));
}

struct ReleasePiecesCommand {
  DigGamePiece* pieces;
  int32_t count;
};
// Window thread: every command queued before it has run, so the pieces hold
// every piece task made for this grid.
void RunReleasePieces(void* payload) {
  const auto& c = *static_cast<const ReleasePiecesCommand*>(payload);
  for (int32_t i = 0; i < c.count; ++i) DigKillTask(c.pieces[i].task);
  delete[] c.pieces;
}

constexpr float kPi = 3.14159265358979f;

}  // namespace

void DigGamePannel::ArrangeJob::Execute() {
  if (panel != nullptr) panel->_Arrange(&random);
}

DigGamePannel::DigGamePannel(DigKitHost& host, FlashSlots& flash) : host_(host), flash_(flash) {}

DigGamePannel::~DigGamePannel() {
  job_.Wait(1);
  _Release();
}

void DigGamePannel::_Release() {
  // Creation and kill commands still queued write into the pieces' and the
  // draw's task pointers: the pieces, then the draw's cell, go on the window
  // thread after them, with the tasks those commands made.
  if (pieces_ != nullptr) DigPost(&RunReleasePieces, ReleasePiecesCommand{pieces_, cols_ * rows_});
  draw_.PostFree();
  effects_.ReleaseAll(flash_);
  delete[] undo_columns_;
  delete[] undo_rows_;
  pieces_ = nullptr;
  undo_columns_ = undo_rows_ = nullptr;
  shader_ = nullptr;
}

bool DigGamePannel::Setup(int32_t cols, int32_t rows, int32_t colour_count, const DigEffectFlash& effect) {
  // More colours than six overrun the arrangement's block and the tiles; more
  // cells than the picture maps hold overrun those.
  if (colour_count < 1 || colour_count > kMaxColours || cols < 1 || rows < 1 || cols * rows > kMaxCells ||
      cols > kMaxCells || rows > kMaxCells)
    return false;
  job_.Wait(1);
  _Release();
  state_ = kSetUp;
  cols_ = cols;
  rows_ = rows;
  colour_count_ = colour_count;
  const int32_t n = cols * rows;
  draw_.Renew();
  pieces_ = new DigGamePiece[n];
  for (int32_t i = 0; i < n; ++i) pieces_[i].task_state = 1;
  undo_columns_ = new int32_t[n];
  undo_rows_ = new int32_t[n];
  undo_count_ = 0;
  origin_x_ = -float(cols) * 40.0f;
  origin_y_ = -20.0f - float(rows) * 40.0f;
  effects_.Setup(effect);
  // The game shader set is made under the package manager's resource lock at start-up.
  shader_ = GetGamePixelShader(kGamePsDigPieceMask);
  cracked_ = selected_ = nullptr;
  group_list_ = border_list_ = nullptr;
  return true;
}

void DigGamePannel::_Arrange(KtRandom* random) {
  int32_t colours[kMaxCells];
  if (!ArrangeDigGridColours(cols_, rows_, colour_count_, random, colours)) return;
  for (int32_t i = 0; i < cols_ * rows_; ++i) pieces_[i].colour = colours[i];
}

void DigGamePannel::ArrangeNow() {
  KtRandom random{};
  SeedRandomState(&random, uint32_t(RandomRaw31()));
  _Arrange(&random);
}

void DigGamePannel::Step() {
  switch (state_) {
    case kSetUp:
      state_ = kStartJobs;
      break;
    case kStartJobs:
      // The job draws from its own generator, seeded here: the global one has no lock.
      job_.panel = this;
      SeedRandomState(&job_.random, uint32_t(RandomRaw31()));
      KtJobPush(&job_, 0, 0);
      draw_.PostCreate(&host_, [](DigKitHost* host) { return new DigGameDraw(host->GetTaskParent(), host); });
      state_ = kWaitDrawTask;
      break;
    case kWaitDrawTask:
      if (draw_.Get() == nullptr) break;
      for (int32_t i = 0; i < cols_ * rows_; ++i)
        DigPost(&RunCreatePiece, CreatePieceCommand{&pieces_[i].task, draw_.Get()});
      state_ = kWaitJob;
      break;
    case kWaitJob:
      if (job_.GetState() == 0) state_ = kIdle;
      break;
    case kStarting:
      state_ = kRunning;
      break;
    case kFinishing:
      if (draw_.Get() == nullptr && effects_.GetState() == DigGameEffectPool::kIdle) {
        shader_ = nullptr;  // the shader set keeps the item
        state_ = kIdle;
      }
      break;
    default:
      break;
  }
  effects_.Step(flash_);
  _StepPieceTasks();
}

bool DigGamePannel::IsIdle() const {
  if (state_ != kIdle || effects_.GetState() != DigGameEffectPool::kIdle) return false;
  for (int32_t i = 0; pieces_ != nullptr && i < cols_ * rows_; ++i)
    if (pieces_[i].task_state != 0) return false;
  return true;
}

void DigGamePannel::_PostDisplay(DigGamePiece& p, float dt) {
  DigPieceDisplay d;
  d.display_state = p.display_state;
  d.alpha = p.alpha;
  d.flags = p.flags;
  const bool hidden = p.display_state == kDigPieceNone || p.display_state == kDigPieceGone;
  d.crack = hidden ? 0 : p.crack;
  d.shake_time = hidden || p.crack == 0 ? 0.0f : p.shake_time;  // only a cracked piece shakes
  d.dt = hidden ? 0.0f : dt;
  DigPost(&RunDisplay, DisplayCommand{p.task, d});
}

void DigGamePannel::_StepPieceTasks() {
  for (int32_t i = 0; pieces_ != nullptr && i < cols_ * rows_; ++i) {
    DigGamePiece& p = pieces_[i];
    switch (p.task_state) {
      case 1:
      case 2:
        ++p.task_state;
        break;
      case 3:
        if (DigTaskOf(p.task) != nullptr) p.task_state = 0;
        break;
      case 4:
        _PostDisplay(p, 0.0f);
        p.task_state = 5;
        break;
      case 5:
        _PostDisplay(p, p.last_dt);
        break;
      case 6:
        if (DigTaskOf(p.task) == nullptr) p.task_state = 0;
        break;
      default:
        break;
    }
  }
}

void DigGamePannel::Start(Kt2ResourceFile* pieces, const void* colour_table, size_t colour_table_size, int32_t style) {
  if (pieces_ == nullptr) return;
  state_ = kStarting;
  DigPieceColours colours;
  PieceColorsTable::ReadColours(colour_table, colour_table_size, &colours);
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < cols_; ++c) {
      DigGamePiece& p = pieces_[c + r * cols_];
      DigGamePieceTask::Setup setup;
      setup.mask_shader = shader_;
      setup.style = style;
      setup.x = origin_x_ + kCellSize * float(c);
      setup.y = origin_y_ + kCellSize * float(r);
      setup.width = setup.height = kCellSize;
      setup.colour = p.colour;
      DigPost(&RunPieceSetup, PieceSetupCommand{p.task, setup});
      p.display_state = kDigPieceNormal;
      p.task_state = 4;
    }
  }
  DigPost(&RunDrawSetup, DrawSetupCommand{draw_.Get(), pieces, cols_ * rows_, colours});
}

void DigGamePannel::Update(float dt) {
  effects_.Update(flash_);
  for (int32_t i = 0; pieces_ != nullptr && i < cols_ * rows_; ++i) {
    DigGamePiece& p = pieces_[i];
    p.last_dt = dt;
    switch (p.display_state) {
      case kDigPieceHighlighted:
      case kDigPieceVanishing:
        p.alpha = float(30 - p.frame_counter) / 30.0f;
        if (++p.frame_counter >= 30) {
          p.display_state = p.display_state == kDigPieceHighlighted ? kDigPieceNormal : kDigPieceGone;
          p.frame_counter = 0;
        }
        break;
      case kDigPieceRemovable:
        p.alpha = std::fmod(p.alpha + 0.75f * dt, 1.0f);
        break;
      case kDigPieceRestoring:
        p.alpha = float(p.frame_counter) / 30.0f;
        if (++p.frame_counter >= 30) {
          p.display_state = kDigPieceNormal;
          p.frame_counter = 0;
          p.alpha = 1.0f;
        }
        break;
      default:
        break;
    }
    if (p.shake == 1) {
      p.shake_time += 4.0f * dt;
      if (p.shake_time >= 1.0f) {
        p.shake = 0;
        p.shake_time = 0.0f;
      }
    }
  }
}

void DigGamePannel::Finish() {
  state_ = kFinishing;
  effects_.Finish();
  for (int32_t i = 0; pieces_ != nullptr && i < cols_ * rows_; ++i) {
    pieces_[i].task_state = 6;
    DigPost(&RunKillPiece, KillPieceCommand{&pieces_[i].task});
  }
  draw_.PostKill();
}

int32_t DigGamePannel::ColumnAt(float x) const { return int32_t(std::floor((x - origin_x_) / kCellSize)); }
int32_t DigGamePannel::RowAt(float y) const { return int32_t(std::floor((y - origin_y_) / kCellSize)); }

bool DigGamePannel::IsPresent(int32_t c, int32_t r) const {
  const DigGamePiece* p = PieceAt(c, r);
  return p != nullptr && !p->IsRemoved();
}

bool DigGamePannel::CanRemove(int32_t c, int32_t r) const {
  if (!IsPresent(c, r)) return false;
  const int32_t k = PieceAt(c, r)->colour;
  const int32_t dc[4] = {-1, 1, 0, 0}, dr[4] = {0, 0, -1, 1};
  for (int32_t i = 0; i < 4; ++i)
    if (IsPresent(c + dc[i], r + dr[i]) && PieceAt(c + dc[i], r + dr[i])->colour == k) return true;
  return false;
}

// A removed piece, or one already waiting in the list, is not appended again.
void DigGamePannel::_Append(DigGamePiece** head, DigGamePiece* p) {
  if (p->IsRemoved()) return;
  DigGamePiece** link = head;
  for (; *link != nullptr; link = &(*link)->next)
    if (*link == p) return;
  p->next = nullptr;
  *link = p;
}

// Left, right, up, down, those inside the grid.
void DigGamePannel::_Neighbours(DigGamePiece* p, DigGamePiece* (&out)[4], int32_t* count) {
  const int32_t i = _IndexOf(p), c = i % cols_, r = i / cols_;
  *count = 0;
  const int32_t dc[4] = {-1, 1, 0, 0}, dr[4] = {0, 0, -1, 1};
  for (int32_t k = 0; k < 4; ++k)
    if (DigGamePiece* n = PieceAt(c + dc[k], r + dr[k])) out[(*count)++] = n;
}

void DigGamePannel::_PlayEffect(uint32_t label, int32_t c, int32_t r) {
  effects_.Play(flash_, label, origin_x_ + kCellSize * float(c) + 960.0f + 40.0f,
                origin_y_ + kCellSize * float(r) + 540.0f + 40.0f);
}

void DigGamePannel::_AdvanceColours(DigGamePiece* border, int32_t step) {
  for (DigGamePiece* p = border; p != nullptr; p = p->next) {
    p->colour = (p->colour + step) % colour_count_;
    DigPost(&RunColour, ColourCommand{p->task, p->colour});
  }
}

int32_t DigGamePannel::Remove(int32_t c, int32_t r) {
  if (!CanRemove(c, r)) return 0;
  undo_columns_[undo_count_] = c;
  undo_rows_[undo_count_] = r;
  ++undo_count_;
  group_list_ = border_list_ = nullptr;
  _Append(&group_list_, PieceAt(c, r));
  int32_t removed = 0;
  while (group_list_ != nullptr) {
    DigGamePiece* p = group_list_;
    const int32_t k = p->colour;
    p->display_state = kDigPieceVanishing;
    p->alpha = 1.0f;
    p->frame_counter = 0;
    const int32_t i = _IndexOf(p);
    _PlayEffect(DigGameEffectPool::kCrash, i % cols_, i / cols_);
    DigGamePiece* neighbours[4];
    int32_t count = 0;
    _Neighbours(p, neighbours, &count);
    for (int32_t n = 0; n < count; ++n)
      _Append(neighbours[n]->colour == k ? &group_list_ : &border_list_, neighbours[n]);
    ++removed;
    group_list_ = p->next;  // the links left behind chain the group in removal order
  }
  _AdvanceColours(border_list_, 1);
  return removed;
}

void DigGamePannel::Break(int32_t c, int32_t r, int32_t kind) {
  if (!IsPresent(c, r)) return;
  undo_columns_[undo_count_] = c;
  undo_rows_[undo_count_] = r;
  ++undo_count_;
  DigGamePiece* p = PieceAt(c, r);
  p->next = nullptr;
  p->display_state = kDigPieceVanishing;
  p->alpha = 1.0f;
  p->frame_counter = 0;
  const uint32_t label = kind == 0       ? DigGameEffectPool::kCrash
                         : c < cols_ / 2 ? DigGameEffectPool::kPenaltyLeft
                                         : DigGameEffectPool::kPenaltyRight;
  _PlayEffect(label, c, r);
}

bool DigGamePannel::Undo() {
  if (undo_count_ == 0) return false;
  --undo_count_;
  DigGamePiece* first = PieceAt(undo_columns_[undo_count_], undo_rows_[undo_count_]);
  if (first->next == nullptr) {
    first->display_state = kDigPieceRestoring;
    first->frame_counter = 0;
    return true;
  }
  border_list_ = nullptr;
  for (DigGamePiece* q = first; q != nullptr; q = q->next) {
    DigGamePiece* neighbours[4];
    int32_t count = 0;
    _Neighbours(q, neighbours, &count);
    for (int32_t n = 0; n < count; ++n) _Append(&border_list_, neighbours[n]);
  }
  _AdvanceColours(border_list_, colour_count_ - 1);
  for (DigGamePiece* q = first; q != nullptr; q = q->next) {
    q->display_state = kDigPieceRestoring;
    q->frame_counter = 0;
  }
  return true;
}

void DigGamePannel::_ClearFlags() {
  for (int32_t i = 0; i < cols_ * rows_; ++i) pieces_[i].flags = 0;
}

void DigGamePannel::_MarkGroup(DigGamePiece* start) {
  // Flood fill over present same-coloured neighbours; the mark is set as a
  // piece joins the list, so none is visited twice.
  const int32_t k = start->colour;
  DigGamePiece* members = nullptr;
  DigGamePiece* tail = nullptr;
  group_list_ = nullptr;
  _Append(&group_list_, start);
  start->flags |= kDigFrameMember;
  while (group_list_ != nullptr) {
    DigGamePiece* p = group_list_;
    group_list_ = p->next;
    p->next = nullptr;
    if (tail != nullptr)
      tail->next = p;
    else
      members = p;
    tail = p;
    DigGamePiece* neighbours[4];
    int32_t count = 0;
    _Neighbours(p, neighbours, &count);
    for (int32_t n = 0; n < count; ++n) {
      DigGamePiece* q = neighbours[n];
      if (q->colour != k || (q->flags & kDigFrameMember) != 0 || q->IsRemoved()) continue;
      q->flags |= kDigFrameMember;
      _Append(&group_list_, q);
    }
  }
  static constexpr int32_t kDirections[8][3] = {
      {-1, 0, kDigFrameLeft},    {1, 0, kDigFrameRight},     {0, -1, kDigFrameUp},      {0, 1, kDigFrameDown},
      {-1, -1, kDigFrameUpLeft}, {-1, 1, kDigFrameDownLeft}, {1, -1, kDigFrameUpRight}, {1, 1, kDigFrameDownRight},
  };
  for (DigGamePiece* p = members; p != nullptr; p = p->next) {
    const int32_t i = _IndexOf(p), c = i % cols_, r = i / cols_;
    for (const auto& d : kDirections) {
      const DigGamePiece* q = PieceAt(c + d[0], r + d[1]);
      if (q != nullptr && (q->flags & kDigFrameMember) != 0) p->flags |= d[2];
    }
  }
}

void DigGamePannel::Select(int32_t c, int32_t r) {
  if (selected_ != nullptr) {
    if (selected_ == PieceAt(c, r)) return;
    _ClearFlags();
    selected_ = nullptr;
  }
  if (!IsPresent(c, r)) return;
  selected_ = PieceAt(c, r);
  _MarkGroup(selected_);
}

void DigGamePannel::ClearSelection() {
  if (selected_ == nullptr) return;
  _ClearFlags();
  selected_ = nullptr;
}

void DigGamePannel::MarkRemovable() {
  if (pieces_ == nullptr) return;
  selected_ = nullptr;
  _ClearFlags();
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < cols_; ++c) {
      if (!CanRemove(c, r)) continue;
      DigGamePiece* p = PieceAt(c, r);
      if (p->display_state != kDigPieceNone && p->display_state != kDigPieceGone) p->display_state = kDigPieceRemovable;
      p->alpha = 0.0f;
      if ((p->flags & ~kDigFrameMember) != 0) continue;
      _MarkGroup(p);
      for (int32_t i = 0; i < cols_ * rows_; ++i) pieces_[i].flags &= ~kDigFrameMember;
    }
  }
}

void DigGamePannel::ClearRemovable() {
  for (int32_t i = 0; pieces_ != nullptr && i < cols_ * rows_; ++i) {
    DigGamePiece& p = pieces_[i];
    if (p.IsRemoved()) continue;
    if (p.display_state != kDigPieceNone && p.display_state != kDigPieceGone) p.display_state = kDigPieceNormal;
    p.flags = 0;
  }
}

void DigGamePannel::SetCrack(int32_t c, int32_t r, int32_t level) {
  if (cracked_ != nullptr) cracked_->crack = 0;
  cracked_ = nullptr;
  DigGamePiece* p = PieceAt(c, r);
  if (p == nullptr) return;  // the owner's cell is checked all the same
  cracked_ = p;
  p->crack = level < 0 ? 0 : (level > kMaxCrack ? kMaxCrack : level);
  if (p->crack != 0) _PlayEffect(DigGameEffectPool::kHit, c, r);
  p->shake = 1;
  p->shake_time = 0.0f;
}

void DigGamePannel::ClearCrack() {
  if (cracked_ != nullptr) cracked_->crack = 0;
  cracked_ = nullptr;
}

bool DigGamePannel::Highlight(int32_t c, int32_t r) {
  if (!IsPresent(c, r)) return false;
  DigGamePiece* p = PieceAt(c, r);
  p->display_state = kDigPieceHighlighted;
  p->alpha = 1.0f;
  p->frame_counter = 0;
  return true;
}

void DigGamePannel::Explode(int32_t c, int32_t r) {
  if (!IsValidCell(c, r)) return;
  for (int32_t i = 0; i < rows_; ++i) {
    for (int32_t j = 0; j < cols_; ++j) {
      if (!IsPresent(j, i)) continue;
      const float dx = float(j - c) * kCellSize, dy = float(i - r) * kCellSize;
      const float length = dx * dx + dy * dy;
      float vx = 0.0f, vy = 0.0f, spin = 0.0f, depth_speed = 0.0f;
      // The piece at the centre has no direction to fly in: it stays (no push).
      if (length > 0.0f) {
        const float ax = dx * 160000.0f / length, ay = dy * 160000.0f / length;
        const float s = ax * ax + ay * ay;
        const float turn = (float(RandomRaw31() % 32768) * 0x1p-14f - 1.0f) * 2.0f * 2.0f * kPi;
        if (std::fabs(ax) <= std::fabs(ay)) {
          vx = ax * ay * ay / s;
          vy = ay * ay * ay / s;
          spin = turn + 1.5f * ax;
        } else {
          vx = ax * ax * ax / s;
          vy = ay * ax * ax / s;
          spin = turn + 1.5f * ay;
        }
        depth_speed = s > 0.0f ? std::sqrt(s) : 0.0f;
      }
      DigGamePiece* p = PieceAt(j, i);
      DigPost(&RunFly, FlyCommand{p->task, vx, vy, depth_speed, spin});
      p->display_state = kDigPieceFlying;
    }
  }
}
