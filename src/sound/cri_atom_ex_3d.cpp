// 3D listeners and sources: their values, and where the mix places a
// positional player's sound (a distance attenuation and a pan angle).
#include <cmath>
#include <new>

#include "sound/cri_atom_ex_player.h"
#include "sound/sound_library.h"

struct CriAtomEx3dListener {
  CriAtomExVector position, velocity, front{0.0f, 0.0f, 1.0f}, top{0.0f, 1.0f, 0.0f}, focus_point;
  float distance_factor = 1.0f, distance_focus = 0.0f, direction_focus = 0.0f;
};

struct CriAtomEx3dSource {
  CriAtomExVector position, velocity, direction{0.0f, 0.0f, -1.0f};
};

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

float Dot(const CriAtomExVector& a, const CriAtomExVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The right-hand axis of a listener facing `front` with `top` up (the game's
// left-handed axes: front +z and top +y put the right at +x).
CriAtomExVector Right(const CriAtomExVector& front, const CriAtomExVector& top) {
  return {top.y * front.z - top.z * front.y, top.z * front.x - top.x * front.z, top.x * front.y - top.y * front.x};
}

// Listener and source setters run on the game's threads while the output
// thread mixes: both sides take the library lock.
template <class T, class F>
void Locked(T* object, F&& apply) {
  if (object == nullptr) return;
  Lock lock(SoundLib().lock);
  apply(*object);
}

}  // namespace

Sound3dPlacement SoundPlace3d(const CriAtomEx3dListener* listener, const CriAtomEx3dSource* source) {
  Sound3dPlacement placement;
  if (listener == nullptr || source == nullptr) return placement;
  const CriAtomExVector to{source->position.x - listener->position.x, source->position.y - listener->position.y,
                           source->position.z - listener->position.z};
  const float distance = std::sqrt(Dot(to, to));
  if (!(distance > 0.0f) || !std::isfinite(distance)) return placement;
  // Inverse distance beyond one scaled unit; the factor turns world units into
  // the sound's (0 leaves every distance at full volume).
  const float scaled = distance * (listener->distance_factor > 0.0f ? listener->distance_factor : 0.0f);
  placement.gain = scaled > 1.0f ? 1.0f / scaled : 1.0f;
  const CriAtomExVector right = Right(listener->front, listener->top);
  const float right_length = std::sqrt(Dot(right, right));
  if (!(right_length > 0.0f)) return placement;  // a degenerate orientation: centred
  float side = Dot(to, right) / (distance * right_length);
  side = side < -1.0f ? -1.0f : (side > 1.0f ? 1.0f : side);
  // A sound behind is heard on the same side as in front (no front/back cue in stereo).
  placement.pan_degrees = std::asin(side) * 57.29578f;
  return placement;
}

CriAtomEx3dListener* CriAtomEx3dListenerCreate() { return new (std::nothrow) CriAtomEx3dListener; }
void CriAtomEx3dListenerDestroy(CriAtomEx3dListener* listener) {
  Lock lock(SoundLib().lock);
  for (CriAtomExPlayer* player : SoundLib().players) {
    if (player->listener == listener) player->listener = nullptr;
  }
  delete listener;
}
void CriAtomEx3dListenerSetPosition(CriAtomEx3dListener* l, const CriAtomExVector* v) {
  if (v != nullptr) Locked(l, [&](CriAtomEx3dListener& x) { x.position = *v; });
}
void CriAtomEx3dListenerSetVelocity(CriAtomEx3dListener* l, const CriAtomExVector* v) {
  if (v != nullptr) Locked(l, [&](CriAtomEx3dListener& x) { x.velocity = *v; });
}
void CriAtomEx3dListenerSetOrientation(CriAtomEx3dListener* l, const CriAtomExVector* front,
                                       const CriAtomExVector* top) {
  if (front == nullptr || top == nullptr) return;
  Locked(l, [&](CriAtomEx3dListener& x) {
    x.front = *front;
    x.top = *top;
  });
}
void CriAtomEx3dListenerSetDistanceFactor(CriAtomEx3dListener* l, float factor) {
  Locked(l, [&](CriAtomEx3dListener& x) { x.distance_factor = factor; });
}
void CriAtomEx3dListenerSetFocusPoint(CriAtomEx3dListener* l, const CriAtomExVector* point) {
  if (point != nullptr) Locked(l, [&](CriAtomEx3dListener& x) { x.focus_point = *point; });
}
void CriAtomEx3dListenerSetDistanceFocusLevel(CriAtomEx3dListener* l, float level) {
  Locked(l, [&](CriAtomEx3dListener& x) { x.distance_focus = level; });
}
void CriAtomEx3dListenerSetDirectionFocusLevel(CriAtomEx3dListener* l, float level) {
  Locked(l, [&](CriAtomEx3dListener& x) { x.direction_focus = level; });
}
void CriAtomEx3dListenerUpdate(CriAtomEx3dListener*) {}
CriAtomExVector CriAtomEx3dListenerGetPosition(const CriAtomEx3dListener* l) {
  Lock lock(SoundLib().lock);
  return l != nullptr ? l->position : CriAtomExVector{};
}

CriAtomEx3dSource* CriAtomEx3dSourceCreate() { return new (std::nothrow) CriAtomEx3dSource; }
void CriAtomEx3dSourceDestroy(CriAtomEx3dSource* source) {
  Lock lock(SoundLib().lock);
  for (CriAtomExPlayer* player : SoundLib().players) {
    if (player->source == source) player->source = nullptr;
  }
  delete source;
}
void CriAtomEx3dSourceSetPosition(CriAtomEx3dSource* s, const CriAtomExVector* v) {
  if (v != nullptr) Locked(s, [&](CriAtomEx3dSource& x) { x.position = *v; });
}
void CriAtomEx3dSourceSetVelocity(CriAtomEx3dSource* s, const CriAtomExVector* v) {
  if (v != nullptr) Locked(s, [&](CriAtomEx3dSource& x) { x.velocity = *v; });
}
void CriAtomEx3dSourceSetConeOrientation(CriAtomEx3dSource* s, const CriAtomExVector* v) {
  if (v != nullptr) Locked(s, [&](CriAtomEx3dSource& x) { x.direction = *v; });
}
void CriAtomEx3dSourceUpdate(CriAtomEx3dSource*) {}
CriAtomExVector CriAtomEx3dSourceGetPosition(const CriAtomEx3dSource* s) {
  Lock lock(SoundLib().lock);
  return s != nullptr ? s->position : CriAtomExVector{};
}
