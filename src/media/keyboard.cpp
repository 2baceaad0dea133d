#include "media/keyboard.h"

#include "media/keyboard_server.h"

KtKeyboard::KtKeyboard() {
  if (KtKeyboardServer* server = KtKeyboardServer::GetInstance()) server->_Add(this);
}

void KtKeyboard::Attach() {
  if (list_link.owner != nullptr) return;
  if (KtKeyboardServer* server = KtKeyboardServer::GetInstance()) server->_Add(this);
}

KtKeyboard::~KtKeyboard() {
  if (KtKeyboardServer* server = list_link.owner) server->_Remove(this);
}

void KtKeyboard::Update(const KtKeySet& keys) {
  Sets sets;
  sets.held = keys;
  for (int32_t i = 0; i < 4; ++i) {
    const uint32_t before = previous_held_.words[i];
    sets.pressed.words[i] = keys.words[i] & ~before;
    sets.released.words[i] = before & ~keys.words[i];
  }
  // A new press shows at once; an unchanged set repeats once the counter
  // runs below 0, so a frame later than the pad's rule for the same numbers.
  sets.repeat = sets.pressed;
  if (keys == previous_held_ && !keys.IsEmpty()) {
    if (--repeat_counter_ < 0) {
      sets.repeat = keys;
      repeat_counter_ = repeat_interval_;
    }
  } else {
    repeat_counter_ = repeat_delay_;
  }
  previous_held_ = keys;
  std::lock_guard<std::mutex> hold(lock_);
  sets_ = sets;
  for (int32_t i = 0; i < 4; ++i) {
    pending_.pressed.words[i] |= sets.pressed.words[i];
    pending_.released.words[i] |= sets.released.words[i];
    pending_.repeat.words[i] |= sets.repeat.words[i];
  }
}

KtKeyboard::Edges KtKeyboard::TakeEdges() {
  std::lock_guard<std::mutex> hold(lock_);
  const Edges edges = pending_;
  pending_ = Edges{};
  return edges;
}

KtKeyboard::Frame KtKeyboard::TakeFrame(bool edges) {
  std::lock_guard<std::mutex> hold(lock_);
  Frame frame{sets_.held, Edges{}};
  if (edges) {
    frame.edges = pending_;
    pending_ = Edges{};
  }
  return frame;
}
