// The debates' hit queries over every statement of a board: copies (equal
// statementId and camera) count once.
#include "trial/statement_board.h"

namespace {

bool Is2D(int32_t camera) { return camera == -1 || camera == -2; }

// The (statementId, camera) pairs met so far in one query.
class SeenStatements {
 public:
  // The index of the pair, or -1.
  int32_t Find(const DebateStatement& s) const {
    for (int32_t i = 0; i < count_; ++i) {
      if (ids_[i] == s.statementId && cameras_[i] == s.camera) return i;
    }
    return -1;
  }
  int32_t Add(const DebateStatement& s) {
    ids_[count_] = s.statementId;
    cameras_[count_] = s.camera;
    return count_++;
  }
  int32_t Count() const { return count_; }

 private:
  int32_t ids_[StatementBoard::kSlots];
  int32_t cameras_[StatementBoard::kSlots];
  int32_t count_ = 0;
};

void Put2(float (*out)[2], int32_t index, const float* value) {
  if (out == nullptr || index >= StatementBoard::kListCapacity) return;
  out[index][0] = value[0];
  out[index][1] = value[1];
}

template <typename T>
void Put(T* out, int32_t index, T value) {
  if (out != nullptr && index < StatementBoard::kListCapacity) out[index] = value;
}

}  // namespace

int32_t StatementBoard::ListTargets(int32_t* out_slots, float (*centres)[2]) const {
  SeenStatements seen;
  int32_t count = 0;
  for (const auto& s : slots) {
    if (s == nullptr || s->kind != 1 || !s->IsHittable()) continue;
    // A statement without an id is listed every time it is met.
    if (s->statementId != -1) {
      if (seen.Find(*s) >= 0) continue;
      seen.Add(*s);
    }
    float centre[2] = {DebateStatement::kCentreX, DebateStatement::kCentreY};
    if (!s->GetTargetCentre(centre)) sprites_.GetCentre(s->sprite, centre);
    Put(out_slots, count, s->slot);
    Put2(centres, count, centre);
    ++count;
  }
  return count;
}

int32_t StatementBoard::HitSegment(int32_t* out_slots, int32_t* characters, uint8_t* tags, float (*points)[2],
                                   const float* from, const float* to, float time) {
  if (from == nullptr || to == nullptr) return 0;
  SeenStatements seen;
  for (auto& s : slots) {
    if (s == nullptr || seen.Find(*s) >= 0) continue;
    float a[2] = {from[0], from[1]}, b[2] = {to[0], to[1]};
    if (!Is2D(s->camera) && !(host_.ScreenToView(s->camera, from, a) && host_.ScreenToView(s->camera, to, b))) {
      continue;
    }
    DebateHit hit;
    if (!s->HitSegment(a, b, time, &hit)) continue;
    const int32_t i = seen.Add(*s);
    Put(out_slots, i, s->slot);
    Put(characters, i, hit.character);
    Put(tags, i, hit.tag);
    Put2(points, i, hit.point);
  }
  return seen.Count();
}

int32_t StatementBoard::HitNearest(int32_t* out_slots, int32_t* characters, uint8_t* tags, float (*points)[2],
                                   const float* point, float range, float time) {
  if (point == nullptr) return 0;
  SeenStatements seen;
  float best[kSlots];
  for (auto& s : slots) {
    if (s == nullptr) continue;
    float p[2] = {point[0], point[1]};
    if (!Is2D(s->camera) && !host_.ScreenToView(s->camera, point, p)) continue;
    DebateHit hit;
    const float distance = s->HitNearest(p, range, time, &hit);
    if (distance < 0.0f) continue;
    int32_t i = seen.Find(*s);
    if (i >= 0 && !(distance < best[i])) continue;
    if (i < 0) i = seen.Add(*s);
    best[i] = distance;
    Put(out_slots, i, s->slot);
    Put(characters, i, hit.character);
    Put(tags, i, hit.tag);
    Put2(points, i, hit.point);
  }
  return seen.Count();
}

bool StatementBoard::PickAt(const float* point, float time, Pick* out) {
  if (point == nullptr) return false;
  const int32_t view = host_.GetViewAt(point);
  bool found = false;
  int32_t chosen_weight = 0, chosen_priority = 0;
  Pick pick;
  for (auto& s : slots) {
    if (s == nullptr || !(Is2D(s->camera) || (view >= 0 && s->camera == view))) continue;
    float p[2] = {point[0], point[1]};
    if (!Is2D(s->camera) && !host_.ScreenToView(s->camera, point, p)) continue;
    DebateHit hit;
    if (!s->HitPoint(p, time, &hit)) continue;
    // Words that matter (weak spots, marked and shouted text) win over plain
    // text whatever their priority; among equals the higher priority, then the later slot.
    const int32_t weight = hit.tag >= kDebateTagWeak && hit.tag <= kDebateTagShout ? 10 : 0;
    const int32_t priority = int32_t(s->priority);
    if (found && (weight < chosen_weight || (weight == chosen_weight && priority < chosen_priority))) continue;
    found = true;
    chosen_weight = weight;
    chosen_priority = priority;
    pick.slot = s->slot;
    pick.character = hit.character;
    pick.tag = hit.tag;
  }
  if (found && out != nullptr) *out = pick;
  return found;
}

int32_t StatementBoard::ListWeakSpots(int32_t* out_slots, float (*positions)[2]) const {
  int32_t count = 0;
  for (const auto& s : slots) {
    float position[2];
    if (count >= kSpotCapacity) break;
    if (s == nullptr || !s->GetWeakSpotPosition(position)) continue;
    if (out_slots != nullptr) out_slots[count] = s->slot;
    Put2(positions, count, position);
    ++count;
  }
  return count;
}

int32_t StatementBoard::ListLineCentres(int32_t* out_slots, float (*positions)[2]) const {
  int32_t count = 0;
  for (const auto& s : slots) {
    float position[2];
    if (count >= kSpotCapacity) break;
    if (s == nullptr || !s->GetFirstLineCentre(position)) continue;
    if (out_slots != nullptr) out_slots[count] = s->slot;
    Put2(positions, count, position);
    ++count;
  }
  return count;
}
