#include "trial_minigames/anagram_item_pool.h"

#include <cmath>

#include "kernel/log.h"
#include "kernel/random.h"
#include "kernel/window_command_poster.h"
#include "trial_minigames/anagram_item_task.h"

namespace {

// A broken frame timer must not poison the accumulator or the flight for
// good (a NaN never reaches 6 ticks nor a progress of 1).
float UsableTimeStep(float time_step) { return std::isfinite(time_step) && time_step > 0.0f ? time_step : 0.0f; }

}  // namespace

bool AnagramItemPool::Setup(uint32_t item_count, const AnagramAnswerTable* answer_table) {
  mode_ = kModeNone;
  phase_ = Phase::kIdle;
  for (AnagramItemEntry& entry : entries_) entry.state = AnagramItemEntry::kFree;
  tick_accumulator_ = 0.0f;
  answer_position_ = 0;
  flight_start_ = flight_velocity_ = flight_acceleration_ = {};
  flight_progress_ = 0.0f;
  time_step_ = 0.0f;
  item_count_ = 0;
  answer_table_ = nullptr;

  if (item_count == 0 || item_count > kMaxItems) {
    KtLog(KtLogLevel::kError, "AnagramItemPool: %u items asked for; the set holds 1 to %u", item_count, kMaxItems);
    return false;
  }
  if (answer_table == nullptr || answer_table->GetUsableRowCount() == 0) {
    KtLog(KtLogLevel::kError, "AnagramItemPool: the answer has no rows");
    return false;
  }
  item_count_ = item_count;
  answer_table_ = answer_table;
  return true;
}

void AnagramItemPool::SetShaders(Kt2PixelShader* item_shader, Kt2PixelShader* font_shader,
                                Kt2PixelShader* layer_font_shader) {
  item_shader_ = item_shader;
  font_shader_ = font_shader;
  layer_font_shader_ = layer_font_shader;
}

bool AnagramItemPool::Start() {
  if (item_count_ == 0) return false;
  mode_ = kModeDrift;
  phase_ = Phase::kFirstFrame;
  for (uint32_t i = 0; i < item_count_; ++i) _PostInit(entries_[i]);
  return true;
}

void AnagramItemPool::Step() {
  switch (phase_) {
    case Phase::kIdle:
      break;
    case Phase::kFirstFrame:
      PostItemParams(0.0f);
      phase_ = Phase::kRunning;
      break;
    case Phase::kRunning:
      PostItemParams(time_step_);
      break;
  }
}

void AnagramItemPool::Update(float time_step) {
  time_step_ = UsableTimeStep(time_step);
  if (mode_ == kModeDrift) {
    _Float(time_step_);
    return;
  }
  if (mode_ != kModeFlight) return;
  flight_progress_ += 2.0f * time_step_;
  if (flight_progress_ >= 1.0f) flight_progress_ = 1.0f;
}

bool AnagramItemPool::Throw(uint32_t index, float target_x, float target_y) {
  if (index >= item_count_) return false;
  AnagramItemEntry& entry = entries_[index];
  mode_ = kModeFlight;
  entry.state = AnagramItemEntry::kInFlight;
  flight_start_ = {entry.x, entry.y, 1.0f, 1.0f};
  flight_velocity_ = {entry.vx, entry.vy, -2.0f, 0.0f};
  flight_acceleration_ = {2.0f * (target_x - entry.x - entry.vx), 2.0f * (target_y - entry.y - entry.vy), 4.0f, 0.0f};
  flight_progress_ = 0.0f;
  return true;
}

// At most one sample per call; surplus ticks carry over to later calls. A
// flight holds the others' trails still: no ticks are counted meanwhile.
uint32_t AnagramItemPool::_TakeTrailSample(float time_step) {
  if (mode_ == kModeFlight) return 0;
  const float ticks = std::floor(UsableTimeStep(time_step) * float(kTicksPerSecond) + 0.5f);
  uint32_t push = 0;
  if (tick_accumulator_ + ticks >= float(kTicksPerSample)) {
    tick_accumulator_ -= float(kTicksPerSample);
    push = 1;
  }
  tick_accumulator_ += ticks;
  return push;
}

void AnagramItemPool::PostItemParams(float time_step) {
  const uint32_t push = _TakeTrailSample(time_step);
  const float s = flight_progress_;
  for (uint32_t i = 0; i < item_count_; ++i) {
    const AnagramItemEntry& entry = entries_[i];
    AnagramItemParams params;
    params.task = entry.task;
    params.picture = entry.picture;
    params.character = entry.character;
    params.time_step = time_step;
    if (entry.state == AnagramItemEntry::kInFlight) {
      // z = 1 - 2s + 2s^2 stays at or above 0.5: the division is safe.
      const float px = flight_start_.x + flight_velocity_.x * s + 0.5f * flight_acceleration_.x * s * s;
      const float py = flight_start_.y + flight_velocity_.y * s + 0.5f * flight_acceleration_.y * s * s;
      const float pz = flight_start_.z + flight_velocity_.z * s + 0.5f * flight_acceleration_.z * s * s;
      params.visible = 1;
      params.in_view = 0;
      params.trail = 1;
      params.push = 1;  // a flying letter leaves a sample every frame
      params.x = px / pz;
      params.y = py / pz;
      params.scale = 1.0f / pz;
      params.angle = 0.0f;
      params.horizontal_scale = 1.0f;
      params.vertical_scale = 1.0f;
    } else {
      params.visible = entry.state == AnagramItemEntry::kOnField || entry.state == AnagramItemEntry::kFrozen ? 1 : 0;
      params.in_view = 1;
      params.trail = entry.state == AnagramItemEntry::kFrozen ? 1 : 0;
      params.push = push;
      params.x = entry.x;
      params.y = entry.y;
      params.scale = 1.0f;
      params.angle = entry.angle;
      params.horizontal_scale = entry.horizontal_scale;
      params.vertical_scale = entry.vertical_scale;
    }
    PostApplyAnagramItemParams(params);
  }
}

void AnagramItemPool::AcceptLetter() {
  mode_ = kModeDrift;
  const uint32_t rows = answer_table_ != nullptr ? answer_table_->GetUsableRowCount() : 0;
  if (rows > 0) {
    const uint32_t last = rows - 1;
    // One row on, then past the rows that need no catching; never beyond the
    // last row (a position beyond it, from a table swapped under the set, is
    // pulled back to it).
    uint32_t k = answer_position_ < last ? answer_position_ + 1 : last;
    for (AnagramAnswerCursor row(answer_table_, k); k < last && row.IsPreDisplayEmpty() != 0; row.Next()) ++k;
    answer_position_ = k;
  }
  for (AnagramItemEntry& entry : entries_) {
    if (entry.state == AnagramItemEntry::kInFlight) entry.state = AnagramItemEntry::kCollected;
  }
}

bool AnagramItemPool::Setup(uint32_t item_count, const AnagramAnswerTable* answer_table, uint32_t kinds, float speed) {
  if (!Setup(item_count, answer_table)) return false;
  const uint32_t rows = answer_table->GetUsableRowCount();
  // The letter window must fit the answer (else it would start at a negative
  // row) and the queue.
  if (kinds == 0 || kinds > kMaxKinds || kinds > rows) {
    KtLog(KtLogLevel::kError, "AnagramItemPool: %u kinds at once; the answer offers 1 to %u", kinds,
          rows < kMaxKinds ? rows : kMaxKinds);
    item_count_ = 0;
    answer_table_ = nullptr;
    return false;
  }
  if (!std::isfinite(speed)) speed = 0.0f;
  kinds_ = kinds;
  speed_ = speed;
  queue_count_ = 0;
  _ShuffleLooks();
  load_state_ = kLoadRequested;
  return true;
}

void AnagramItemPool::SetHitMask(const uint8_t* rgba, uint32_t width, uint32_t height) {
  const bool usable = rgba != nullptr && width > 0 && height > 0;
  hit_mask_ = usable ? rgba : nullptr;
  hit_mask_width_ = usable ? width : 0;
  hit_mask_height_ = usable ? height : 0;
}

// Take one of the 7 - i left at random and park it at the end of the unshuffled part.
void AnagramItemPool::_ShuffleLooks() {
  for (uint32_t i = 0; i < kLooks; ++i) looks_[i] = i;
  for (uint32_t i = 0; i < kLooks; ++i) {
    const uint32_t last = kLooks - 1 - i;
    const uint32_t j = uint32_t(RandomRaw31()) % (kLooks - i);
    const uint32_t taken = looks_[j];
    for (uint32_t k = j; k < last; ++k) looks_[k] = looks_[k + 1];
    looks_[last] = taken;
  }
}

void AnagramItemPool::_RefillQueue() {
  queue_count_ = 0;
  const uint32_t rows = answer_table_ != nullptr ? answer_table_->GetUsableRowCount() : 0;
  if (rows == 0) return;
  const uint32_t kinds = kinds_ < rows ? kinds_ : rows;
  uint32_t first = answer_position_;
  if (first + kinds > rows) first = rows - kinds;
  AnagramAnswerCursor row(answer_table_, first);
  for (uint32_t n = 0; n < kinds && row.IsValid() && queue_count_ < kMaxKinds; ++n, row.Next()) {
    AnagramLetterEntry& entry = queue_[queue_count_++];
    entry = AnagramLetterEntry{};
    if (row.IsMascotRow() && mascot_allowed_ != 0) {
      entry.look = kMascotLook;  // letter 0: the mascot item
      mascot_allowed_ = 0;
      continue;
    }
    entry.letter = row.GetCharacter();
    entry.parameters = row.GetParameters();
    if (rotate_mirror_ != 0) {
      entry.angle = row.GetAngle();
      entry.mirror_x = row.GetMirrorX();
      entry.mirror_y = row.GetMirrorY();
    }
    entry.look = looks_[(first + n) % kLooks];
  }
}

void AnagramItemPool::GiveLetter(AnagramItemEntry& entry) {
  if (queue_count_ == 0) _RefillQueue();
  if (queue_count_ == 0) return;
  const uint32_t pick = uint32_t(RandomRaw31()) % queue_count_;
  const AnagramLetterEntry taken = queue_[pick];
  for (uint32_t k = pick + 1; k < queue_count_; ++k) queue_[k - 1] = queue_[k];
  --queue_count_;
  entry.character = taken.letter;
  entry.parameters = taken.parameters;
  entry.angle = taken.angle;
  entry.horizontal_scale = taken.mirror_x;
  entry.vertical_scale = taken.mirror_y;
  entry.picture = taken.look;
}

namespace {

struct Cell {
  float x, y, width, height;
};

// Halves the cell across its longer side until each part holds one item; the
// first half takes the integer half of the items.
void CutCells(Cell cell, uint32_t items, Cell* out, uint32_t* next) {
  if (items <= 1) {
    out[(*next)++] = cell;
    return;
  }
  Cell first = cell, second = cell;
  if (cell.width <= cell.height) {
    first.height = second.height = cell.height * 0.5f;
    second.y = cell.y + first.height;
  } else {
    first.width = second.width = cell.width * 0.5f;
    second.x = cell.x + first.width;
  }
  CutCells(first, items / 2, out, next);
  CutCells(second, items - items / 2, out, next);
}

}  // namespace

void AnagramItemPool::PlaceItems() {
  Cell cells[kMaxItems];
  uint32_t count = 0;
  CutCells({kFieldLeft, kFieldTop, kFieldWidth, kFieldHeight}, item_count_, cells, &count);
  const float margin = kBox * 0.5f;
  for (uint32_t i = 0; i < item_count_ && i < count; ++i) {
    AnagramItemEntry& entry = entries_[i];
    const Cell& cell = cells[i];
    entry.state = AnagramItemEntry::kOnField;
    entry.cell_x = cell.x;
    entry.cell_y = cell.y;
    entry.cell_width = cell.width;
    entry.cell_height = cell.height;
    entry.x = RandomFloatRange(cell.x + margin, cell.x + cell.width - margin);
    entry.y = RandomFloatRange(cell.y + margin, cell.y + cell.height - margin);
    entry.speed = 16.0f * speed_;
    entry.direction = i % 2 == 0 ? 1.0f : -1.0f;
    entry.vx = entry.direction * entry.speed;
    entry.vy = 0.0f;
    entry.pushed = 0;
    GiveLetter(entry);
  }
}

int32_t AnagramItemPool::HitTest(float x, float y) const {
  for (uint32_t i = 0; i < item_count_; ++i) {
    const AnagramItemEntry& entry = entries_[i];
    if (entry.state != AnagramItemEntry::kOnField) continue;
    const float dx = x - entry.x + kBox * 0.5f;
    const float dy = y - entry.y + kBox * 0.5f;
    if (!(dx >= 0.0f && dx < kBox && dy >= 0.0f && dy < kBox)) continue;
    if (hit_mask_ == nullptr) {
      const float cx = dx - kBox * 0.5f, cy = dy - kBox * 0.5f;
      if (cx * cx + cy * cy < kBox * kBox * 0.25f) return int32_t(i);
      continue;
    }
    const uint32_t px = uint32_t(dx * float(hit_mask_width_) / kBox);
    const uint32_t py = uint32_t(dy * float(hit_mask_height_) / kBox);
    if (px >= hit_mask_width_ || py >= hit_mask_height_) continue;
    if (hit_mask_[(size_t(py) * hit_mask_width_ + px) * 4 + 3] >= 128) return int32_t(i);
  }
  return -1;
}

void AnagramItemPool::DropLetter() {
  mode_ = kModeDrift;
  for (AnagramItemEntry& entry : entries_) {
    if (entry.state == AnagramItemEntry::kInFlight) entry.state = AnagramItemEntry::kCollected;
  }
}

void AnagramItemPool::SendAway(uint32_t index) {
  if (index < item_count_) entries_[index].state = AnagramItemEntry::kCollected;
}

void AnagramItemPool::Freeze() {
  mode_ = kModeEnded;
  for (AnagramItemEntry& entry : entries_) {
    if (entry.state != AnagramItemEntry::kOnField) continue;
    entry.state = AnagramItemEntry::kFrozen;
    entry.x = entry.y = 99999.0f;  // only the fading trail stays in sight
  }
}

namespace {

struct TaskCommand {
  AnagramItemPool* pool;
  uint32_t index;
  CatchKitHost* host;
};

}  // namespace

void AnagramItemPool::Step(CatchKitHost& host) {
  _StepTasks(host);
  Step();
}

void AnagramItemPool::_StepTasks(CatchKitHost& host) {
  // Commands still in flight own the task pointers (a release posted before
  // this set's request, or this set's creations).
  const bool settled = commands_done_.load(std::memory_order_acquire) == commands_posted_;
  switch (load_state_) {
    case kLoadRequested:
      load_state_ = kLoadCreating;
      break;
    case kLoadCreating:
      if (!settled) break;
      for (uint32_t i = 0; i < item_count_; ++i) {
        if (entries_[i].task != nullptr) continue;
        const TaskCommand command{this, i, &host};
        ++commands_posted_;
        KtGetWindowCommandPoster().Post(
            [](void* payload) {
              const TaskCommand& c = *static_cast<const TaskCommand*>(payload);
              AnagramItemEntry* entry = c.pool->GetEntry(c.index);
              if (entry != nullptr && entry->task == nullptr) entry->task = new AnagramItemTask(c.host->GetTaskParent(), c.host->GetDrawStage());
              c.pool->commands_done_.fetch_add(1, std::memory_order_release);
            },
            &command, sizeof(command));
      }
      load_state_ = kLoadWaiting;
      break;
    case kLoadWaiting:
    case kLoadReleasing:
      if (settled) load_state_ = kLoadIdle;
      break;
    default:
      break;
  }
}

void AnagramItemPool::Release() {
  load_state_ = kLoadReleasing;
  phase_ = Phase::kIdle;
  // Every entry gets its command: a creation may still be in flight, so the
  // window thread looks at the pointer, not this thread.
  for (uint32_t i = 0; i < kMaxItems; ++i) {
    const TaskCommand command{this, i, nullptr};
    ++commands_posted_;
    KtGetWindowCommandPoster().Post(
        [](void* payload) {
          const TaskCommand& c = *static_cast<const TaskCommand*>(payload);
          AnagramItemEntry* entry = c.pool->GetEntry(c.index);
          if (entry != nullptr && entry->task != nullptr) {
            // A task outside every tree has no deletion pass to free it.
            if (entry->task->GetParent() != nullptr) {
              entry->task->Kill();
            } else {
              entry->task->Release();
            }
            entry->task = nullptr;
          }
          c.pool->commands_done_.fetch_add(1, std::memory_order_release);
        },
        &command, sizeof(command));
  }
}

void AnagramItemPool::_PostInit(const AnagramItemEntry& entry) const {
  AnagramItemInit init;
  init.task = entry.task;
  init.resource_file = resource_file_;
  init.item_shader = item_shader_;
  init.font_shader = font_shader_;
  init.layer_font_shader = layer_font_shader_;
  init.font_slot = font_slot_;
  init.x = entry.x;
  init.y = entry.y;
  init.picture = entry.picture;
  init.character = entry.character;
  init.angle = entry.angle;
  init.horizontal_scale = entry.horizontal_scale;
  init.vertical_scale = entry.vertical_scale;
  PostInitAnagramItemTask(init);
}
