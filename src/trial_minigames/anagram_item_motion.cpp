// The letters' drift: each floating letter eases towards its drifting speed
// and back into the band, moves in up to 16 sub-steps, slides along the
// neighbour it runs into (pushing it with half the motion it lost), and
// comes back at the other edge once it has left the stage.
#include <cfloat>
#include <cmath>

#include "kernel/random.h"
#include "trial_minigames/anagram_item_pool.h"
#include "trial_minigames/anagram_item_task.h"
#include "trial_minigames/catch_collision.h"

namespace {

constexpr int32_t kSubSteps = 16;
constexpr float kBandHalfHeight = 416.0f;
// The blocked band around a neighbour near the edge, and the room a re-entry needs.
constexpr float kReentryReach = 128.0f;
constexpr float kHalfRoom = 64.0f;
constexpr float kRoom = 128.0f;

const CatchShape& LetterShape() {
  static const CatchShape shape = CatchMakeCircle(AnagramItemPool::kDiameter);
  return shape;
}

}  // namespace

bool AnagramItemPool::_IsFreeMove(uint32_t index, float mx, float my) const {
  const AnagramItemEntry& mover = entries_[index];
  for (uint32_t i = 0; i < item_count_; ++i) {
    if (i == index || entries_[i].state != AnagramItemEntry::kOnField) continue;
    if (CatchCircleSweepHit(LetterShape(), {entries_[i].x, entries_[i].y}, {mover.x, mover.y}, {mx, my})) return false;
  }
  return true;
}

void AnagramItemPool::_Collide(uint32_t index, float dt) {
  AnagramItemEntry& item = entries_[index];
  for (uint32_t i = 0; i < item_count_; ++i) entries_[i].pushed = 0;
  float mx = item.vx * dt, my = item.vy * dt;
  int32_t f = kSubSteps;
  for (;;) {
    const float part = float(f) / float(kSubSteps);
    if (_IsFreeMove(index, mx * part, my * part)) {
      item.x += mx * part;
      item.y += my * part;
      break;
    }
    int32_t low = 0, high = f;
    while (low + 1 < high) {
      const int32_t mid = (low + high + 1) / 2;
      const float p = float(mid) / float(kSubSteps);
      if (_IsFreeMove(index, mx * p, my * p)) {
        low = mid;
      } else {
        high = mid;
      }
    }
    const int32_t k = low;
    item.x += mx * float(k) / float(kSubSteps);
    item.y += my * float(k) / float(kSubSteps);

    float best = FLT_MAX;
    CatchVec normal{};
    uint32_t contacted = index;
    for (uint32_t i = 0; i < item_count_; ++i) {
      if (i == index || entries_[i].state != AnagramItemEntry::kOnField) continue;
      if (CatchCircleContact(LetterShape(), &best, &normal, {entries_[i].x, entries_[i].y}, {item.x, item.y}, {mx, my}))
        contacted = i;
    }
    // Slide along the contact: the tangent on the side the motion points to.
    float tx = normal.y, ty = -normal.x;
    if (tx * mx + ty * my < 0.0f) {
      tx = -tx;
      ty = -ty;
    }
    const float length = std::sqrt(mx * mx + my * my);
    const float nx = length * tx, ny = length * ty;
    AnagramItemEntry& other = entries_[contacted];
    other.vx += 0.5f * (mx - nx) / dt;
    other.vy += 0.5f * (my - ny) / dt;
    mx = nx;
    my = ny;
    if (k > 0) {
      f -= k;
      if (f == 0) break;
    } else if (other.pushed == 0) {
      other.pushed = 1;  // one more try against the same neighbour
    } else {
      break;  // blocked twice without progress: stop for this step
    }
  }
  item.vx = mx / dt;
  item.vy = my / dt;
}

void AnagramItemPool::_Float(float dt) {
  if (!(dt > 0.0f)) return;
  const float g = std::exp(-256.0f * dt);
  for (uint32_t i = 0; i < item_count_; ++i) {
    AnagramItemEntry& item = entries_[i];
    if (item.state == AnagramItemEntry::kOnField) {
      const float target = item.y < -kBandHalfHeight   ? -kBandHalfHeight - item.y
                           : item.y >= kBandHalfHeight ? kBandHalfHeight - item.y
                                                       : 0.0f;
      item.vx += (item.direction * item.speed - item.vx) * g;
      item.vy += (target - item.vy) * g;
    } else if (item.state == AnagramItemEntry::kCollected) {
      item.vx = item.direction * item.speed;
      item.vy = 0.0f;
    }
  }
  for (uint32_t i = 0; i < item_count_; ++i) {
    AnagramItemEntry& item = entries_[i];
    if (item.state == AnagramItemEntry::kOnField) {
      _Collide(i, dt);
    } else if (item.state == AnagramItemEntry::kCollected) {
      item.x += item.vx * dt;
      item.y += item.vy * dt;
    }
  }
  for (uint32_t i = 0; i < item_count_; ++i) {
    AnagramItemEntry& item = entries_[i];
    if (item.state != AnagramItemEntry::kOnField && item.state != AnagramItemEntry::kCollected) continue;
    if (item.x < -kLiveHalfWidth || item.x >= kLiveHalfWidth || item.y < -kLiveHalfHeight || item.y >= kLiveHalfHeight)
      item.state = AnagramItemEntry::kGone;
  }
  for (uint32_t i = 0; i < item_count_; ++i) {
    if (entries_[i].state == AnagramItemEntry::kGone) _TryReenter(i);
  }
}

void AnagramItemPool::_TryReenter(uint32_t index) {
  AnagramItemEntry& item = entries_[index];
  const float edge = item.direction >= 0.0f ? kFieldLeft : -kFieldLeft;
  float y = 0.0f;
  if (!FindEntryHeight(index, edge, item.cell_y, item.cell_y + item.cell_height, 0, &y)) return;  // next step
  item.x = edge;
  item.y = y;
  item.vx = item.direction * item.speed;
  item.vy = 0.0f;
  item.state = AnagramItemEntry::kOnField;
  GiveLetter(item);
  // The trail starts again at the edge instead of streaking across the stage.
  _PostInit(item);
}

bool AnagramItemPool::FindEntryHeight(uint32_t index, float edge_x, float low, float high, uint32_t start,
                                      float* y) const {
  for (uint32_t i = start; i < item_count_; ++i) {
    const AnagramItemEntry& other = entries_[i];
    if (i == index || other.state != AnagramItemEntry::kOnField) continue;
    if (std::fabs(other.x - edge_x) > kReentryReach) continue;
    const float band_low = other.y - kHalfRoom, band_high = other.y + kHalfRoom;
    if (band_high < low || band_low > high) continue;
    if (band_low <= low && band_high >= high) return false;
    if (band_high >= high) {
      high = band_low;
    } else if (band_low <= low) {
      low = band_high;
    } else {
      // Strictly inside: try both sides for the remaining items, and pick one
      // at random weighted by the room each leaves.
      float y_low = 0.0f, y_high = 0.0f;
      const bool ok_low = band_low - low >= kRoom && FindEntryHeight(index, edge_x, low, band_low, i + 1, &y_low);
      const bool ok_high = high - band_high >= kRoom && FindEntryHeight(index, edge_x, band_high, high, i + 1, &y_high);
      if (ok_low && ok_high) {
        const int32_t a = int32_t(band_low - low - kRoom), b = int32_t(high - band_high - kRoom);
        *y = RandomRaw31() % (a + b + 2) < a + 1 ? y_low : y_high;
        return true;
      }
      if (ok_low || ok_high) {
        *y = ok_low ? y_low : y_high;
        return true;
      }
      return false;
    }
    if (high - low < kRoom) return false;
  }
  // A home cell lower than the room (many items) gets its middle.
  *y = high - low >= kRoom ? RandomFloatRange(low + kHalfRoom, high - kHalfRoom) : (low + high) * 0.5f;
  return true;
}
