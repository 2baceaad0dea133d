#include "media/sound_server.h"

#include "sound/cri_atom_ex_player.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

constexpr int32_t kMasterChanged = 1;
constexpr int32_t kListenerChanged = 2;

CriAtomExVector ToLibrary(const KtSoundVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

KtSoundServer::KtSoundServer(float master_volume) : players_(1.0f), master_volume_(master_volume) {
  players_.SetMasterVolume(master_volume);
  listener_handle_ = CriAtomEx3dListenerCreate();
  players_.SetListener(listener_handle_);
}

KtSoundServer::~KtSoundServer() {
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.sound == this) servers.sound = nullptr;
  {
    Guard guard(players_.lock());
    players_.SetListener(nullptr);
  }
  CriAtomEx3dListenerDestroy(listener_handle_);
  listener_handle_ = nullptr;
  // The players still alive are cut loose by the list's end (the sound manager
  // normally releases its own before).
}

void KtSoundServer::_PushListener() {
  CriAtomEx3dListener* l = listener_handle_;
  if (l == nullptr) return;
  const CriAtomExVector position = ToLibrary(listener_.position), velocity = ToLibrary(listener_.velocity),
                        front = ToLibrary(listener_.front), top = ToLibrary(listener_.top),
                        focus = ToLibrary(listener_.focus_point);
  CriAtomEx3dListenerSetPosition(l, &position);
  CriAtomEx3dListenerSetVelocity(l, &velocity);
  CriAtomEx3dListenerSetOrientation(l, &front, &top);
  CriAtomEx3dListenerSetDistanceFactor(l, listener_.distance_factor);
  CriAtomEx3dListenerSetFocusPoint(l, &focus);
  CriAtomEx3dListenerSetDistanceFocusLevel(l, listener_.distance_focus_level);
  CriAtomEx3dListenerSetDirectionFocusLevel(l, listener_.direction_focus_level);
  CriAtomEx3dListenerUpdate(l);
}

void KtSoundServer::Update() {
  Guard guard(players_.lock());
  if ((changes_ & kListenerChanged) != 0) _PushListener();
  players_.UpdateLocked((changes_ & kMasterChanged) != 0, (changes_ & kListenerChanged) != 0);
  changes_ = 0;
}

void KtSoundServer::DrawDebug() {
  // The listener's axes would go to the engine's debug primitives, which draw nothing here.
  players_.DrawDebug();
}

void KtSoundServer::SetMasterVolume(float volume) {
  Guard guard(players_.lock());
  master_volume_ = volume;
  players_.SetMasterVolume(volume);
  changes_ |= kMasterChanged;
}

float KtSoundServer::GetMasterVolume() {
  Guard guard(players_.lock());
  return master_volume_;
}

void KtSoundServer::SetListener(const KtSoundVector* position, const KtSoundVector* velocity,
                                const KtSoundVector* front, const KtSoundVector* top) {
  Guard guard(players_.lock());
  if (position != nullptr) listener_.position = *position;
  if (velocity != nullptr) listener_.velocity = *velocity;
  if (front != nullptr) listener_.front = *front;
  if (top != nullptr) listener_.top = *top;
  changes_ |= kListenerChanged;
}

void KtSoundServer::SetListenerAll(const Listener& listener) {
  Guard guard(players_.lock());
  listener_ = listener;
  changes_ |= kListenerChanged;
}

#define KT_SOUND_LISTENER_SETTER(name, type, statement) \
  void KtSoundServer::name(type) {                      \
    Guard guard(players_.lock());                       \
    statement;                                          \
    changes_ |= kListenerChanged;                       \
  }
KT_SOUND_LISTENER_SETTER(SetListenerPosition, const KtSoundVector& v, listener_.position = v)
KT_SOUND_LISTENER_SETTER(SetListenerVelocity, const KtSoundVector& v, listener_.velocity = v)
KT_SOUND_LISTENER_SETTER(SetListenerDistanceFactor, float v, listener_.distance_factor = v)
KT_SOUND_LISTENER_SETTER(SetListenerFocusPoint, const KtSoundVector& v, listener_.focus_point = v)
KT_SOUND_LISTENER_SETTER(SetListenerDistanceFocusLevel, float v, listener_.distance_focus_level = v)
KT_SOUND_LISTENER_SETTER(SetListenerDirectionFocusLevel, float v, listener_.direction_focus_level = v)
#undef KT_SOUND_LISTENER_SETTER

void KtSoundServer::SetListenerOrientation(const KtSoundVector& front, const KtSoundVector& top) {
  SetListener(nullptr, nullptr, &front, &top);
}

KtSoundServer::Listener KtSoundServer::GetListener() {
  Guard guard(players_.lock());
  return listener_;
}

int32_t KtSoundServer::GetChangeFlags() {
  Guard guard(players_.lock());
  return changes_;
}

template <class F>
void KtSoundServer::_ForEachPlayer(int32_t sheet, F&& apply) {
  Guard guard(players_.lock());
  for (KtSoundPlayer* player = players_.head_; player != nullptr; player = player->next_) {
    if (sheet < 0 || player->sheet_ == sheet) apply(player);
  }
}

void KtSoundServer::PauseAll(bool on, int32_t sheet) {
  _ForEachPlayer(sheet, [on](KtSoundPlayer* p) { p->_PauseLocked(on); });
}

void KtSoundServer::MuteAll(bool on, int32_t sheet) {
  _ForEachPlayer(sheet, [on](KtSoundPlayer* p) { p->_MuteLocked(on); });
}

void KtSoundServer::ResetAll(int32_t sheet) {
  _ForEachPlayer(sheet, [](KtSoundPlayer* p) { p->_ResetLocked(); });
}

void KtSoundServer::StopAll(int32_t sheet) {
  _ForEachPlayer(sheet, [](KtSoundPlayer* p) { p->_StopLocked(); });
}
