#pragma once
// Listeners that screens attach to a flash player: the shape and text
// repositories tell them when an object of the player is made or goes, so a
// screen can adjust objects (a text object's font, say) as the movie places
// them. The holder is an intrusive list: attaching allocates nothing, and a
// listener or holder that goes first unlinks itself from the other.
#include <cstdint>

class GxFlashPlayer;
class GxFlashPrimObject;
class GxFlashTextObject;

namespace GX {

template <class Listener>
class GxEventListenerHolder;

// The link every listener carries; Listener derives from GxEventListenerNode<Listener>.
template <class Listener>
class GxEventListenerNode {
 public:
  GxEventListenerNode() = default;
  GxEventListenerNode(const GxEventListenerNode&) = delete;
  GxEventListenerNode& operator=(const GxEventListenerNode&) = delete;
  ~GxEventListenerNode() {
    if (holder_ != nullptr) holder_->_Unlink(this);
  }
  GxEventListenerHolder<Listener>* GetHolder() const { return holder_; }

 private:
  friend class GxEventListenerHolder<Listener>;
  GxEventListenerHolder<Listener>* holder_ = nullptr;
  GxEventListenerNode* next_ = nullptr;
};

template <class Listener>
class GxEventListenerHolder {
  using Node = GxEventListenerNode<Listener>;

 public:
  GxEventListenerHolder() = default;
  GxEventListenerHolder(const GxEventListenerHolder&) = delete;
  GxEventListenerHolder& operator=(const GxEventListenerHolder&) = delete;
  ~GxEventListenerHolder() {
    while (head_ != nullptr) _Unlink(head_);
  }

  // Appends the listener (notified after those attached before it); false when
  // it is null or already attached to a holder.
  bool AddListener(Listener* listener) {
    Node* node = listener;
    if (node == nullptr || node->holder_ != nullptr) return false;
    Node** end = &head_;
    while (*end != nullptr) end = &(*end)->next_;
    *end = node;
    node->holder_ = this;
    node->next_ = nullptr;
    return true;
  }
  // False when the listener is not attached here.
  bool RemoveListener(Listener* listener) { return listener != nullptr && _Unlink(listener); }
  // fn(listener) for each, in attachment order. A listener may remove itself
  // (not others) from inside fn.
  template <class Fn>
  void ForEachListener(Fn&& fn) {
    Node* at = head_;
    while (at != nullptr) {
      Node* next = at->next_;
      fn(static_cast<Listener*>(at));
      at = next;
    }
  }
  int32_t GetListenerCount() const {
    int32_t count = 0;
    for (const Node* at = head_; at != nullptr; at = at->next_) ++count;
    return count;
  }

 private:
  friend class GxEventListenerNode<Listener>;
  bool _Unlink(Node* node) {
    for (Node** at = &head_; *at != nullptr; at = &(*at)->next_) {
      if (*at != node) continue;
      *at = node->next_;
      node->holder_ = nullptr;
      node->next_ = nullptr;
      return true;
    }
    return false;
  }

  Node* head_ = nullptr;
};

}  // namespace GX

// What a screen overrides to follow the objects a player makes and frees.
class GxFlashPlayerEventListener : public GX::GxEventListenerNode<GxFlashPlayerEventListener> {
 public:
  virtual ~GxFlashPlayerEventListener() = default;
  virtual void OnPrimCreated(GxFlashPlayer* /*player*/, GxFlashPrimObject* /*prim*/) {}
  virtual void OnPrimReleased(GxFlashPlayer* /*player*/, GxFlashPrimObject* /*prim*/) {}
  virtual void OnTextCreated(GxFlashPlayer* /*player*/, GxFlashTextObject* /*text*/) {}
  virtual void OnTextReleased(GxFlashPlayer* /*player*/, GxFlashTextObject* /*text*/) {}
};
