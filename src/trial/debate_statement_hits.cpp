// A statement's hit rule, its hit tests and where its weak spots are.
#include <cmath>

#include "shell/degree_math.h"
#include "trial/debate_statement.h"
#include "trial/statement_board.h"

namespace {

// Animation effects during which a statement cannot be hit: growing in from
// nothing, the per-character scale-in, and the scale-out exits.
bool IsBlockingEffect(int32_t state) {
  return state == 11 || state == 12 || state == 21 || state == 37 || state == 45;
}

// A screen point in the view under it; outside every view it stays as it is.
void ToViewUnder(DebateBoardHost& host, const float* point, float* out) {
  out[0] = point[0];
  out[1] = point[1];
  const int32_t view = host.GetViewAt(point);
  float mapped[2];
  if (view >= 0 && host.ScreenToView(view, point, mapped)) {
    out[0] = mapped[0];
    out[1] = mapped[1];
  }
}

}  // namespace

bool DebateStatement::IsHittable() const {
  if (state != kActive || !(elapsed > 4.0f) || elapsed < hittableFrom || sprite < 0) return false;
  DebateStatementSprites& sprites = board->Sprites();
  if (sprites.GetAlpha(sprite) == 0.0f) return false;
  const DebateAnimeState anime = sprites.GetAnimeState(sprite);
  if (anime.present == 0) return true;
  return anime.clock >= anime.start && !IsBlockingEffect(anime.state);
}

bool DebateStatement::HitSegment(const float* from, const float* to, float time, DebateHit* out) {
  if (from == nullptr || to == nullptr || !_CanTest(time) || !IsHittable()) return false;
  DebateHit hit;
  if (!board->Sprites().HitSegment(sprite, from, to, &hit)) return false;
  lastHitTime = time;
  if (out != nullptr) *out = hit;
  return true;
}

bool DebateStatement::HitPoint(const float* point, float time, DebateHit* out) {
  if (point == nullptr || !_CanTest(time) || !IsHittable()) return false;
  DebateHit hit;
  if (!board->Sprites().HitPoint(sprite, point, &hit)) return false;
  lastHitTime = time;
  if (out != nullptr) *out = hit;
  return true;
}

float DebateStatement::HitNearest(const float* point, float range, float time, DebateHit* out) {
  if (point == nullptr || !_CanTest(time) || !IsHittable()) return -1.0f;
  DebateHit hit;
  const float distance = board->Sprites().HitNearest(sprite, point, range, &hit);
  if (distance < 0.0f) return -1.0f;
  lastHitTime = time;
  if (out != nullptr) *out = hit;
  return distance;
}

bool DebateStatement::_CharPosition(int32_t character, float* out) const {
  return character >= 0 && board->Sprites().GetCharPosition(sprite, character, out);
}

int32_t DebateStatement::_WeakSpotCharacter() const {
  const int32_t n = record != nullptr ? record->weak_spot : -1;
  if (n < 0) return -1;
  DebateStatementSprites& sprites = board->Sprites();
  const int32_t count = sprites.GetCharCount(sprite);
  for (int32_t i = 0, seen = 0; i < count; ++i) {
    if (!IsDebateWeakTag(sprites.GetTag(sprite, i))) continue;
    if (seen++ == n) return i;
  }
  return -1;
}

bool DebateStatement::GetWeakSpotPosition(float* out) const {
  return out != nullptr && IsHittable() && _CharPosition(_WeakSpotCharacter(), out);
}

bool DebateStatement::GetFirstLineCentre(float* out) const {
  if (out == nullptr || state != kActive || text == nullptr) return false;
  DebateStatementSprites& sprites = board->Sprites();
  // The tagged characters of the first line; a break before any of them does not end it.
  int32_t tagged[DebateStatementText::kCapacity];
  int32_t k = 0;
  for (int32_t i = 0; i < text->length; ++i) {
    const char16_t c = text->text[i];
    if (c == 13) continue;
    if ((c == 10 || c == 0x3000) && k > 0) break;
    if (IsDebateWeakTag(sprites.GetTag(sprite, i))) tagged[k++] = i;
  }
  return k > 0 && _CharPosition(tagged[k / 2], out);
}

bool DebateStatement::GetTargetCentre(float* out) const {
  if (out == nullptr) return false;
  const int32_t count = board->Sprites().GetCharCount(sprite);
  float first[2], last[2];
  if (count <= 0 || !_CharPosition(0, first) || !_CharPosition(count - 1, last)) return false;
  out[0] = (first[0] + last[0]) / 2.0f;
  out[1] = (first[1] + last[1]) / 2.0f;
  return true;
}

bool DebateStatement::WeakSpotOnSegment(int32_t character, const float* from, const float* to, float radius) const {
  if (from == nullptr || to == nullptr) return false;
  const int32_t weak = _WeakSpotCharacter();
  if (weak < 0 || (character != -1 && character != weak)) return false;
  float a[2], b[2], position[2];
  DebateBoardHost& host = board->Host();
  ToViewUnder(host, from, a);
  ToViewUnder(host, to, b);
  return _CharPosition(weak, position) && IsPointNearSegment(position, radius, a, b);
}

bool DebateStatement::WeakSpotNearPoint(int32_t character, const float* point, float radius) const {
  if (point == nullptr) return false;
  const int32_t weak = _WeakSpotCharacter();
  float position[2];
  if (weak < 0 || weak != character || !_CharPosition(weak, position)) return false;
  return Length2D(position[0] - point[0], position[1] - point[1]) <= radius;
}

bool DebateStatement::HasTag(uint8_t tag) const {
  DebateStatementSprites& sprites = board->Sprites();
  const int32_t count = sprites.GetCharCount(sprite);
  for (int32_t i = 0; i < count; ++i) {
    if (sprites.GetTag(sprite, i) == tag) return true;
  }
  return false;
}
