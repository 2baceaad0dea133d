#pragma once
// Kt2ModelItem: the base of every piece of an engine model that comes from a
// block of a resource container. An item remembers every resource item
// attached to it, in attach order; the last one is current, and SetUp rebuilds
// the item's run-time form whenever the current one changes. Removing a later
// file's block therefore lets the item fall back to the block before it.
#include <cstdint>
#include <new>

class Kt2Model;
class Kt2ResourceItem;

// A singly linked list whose first node lives inside the list object; later
// nodes come from the heap. Only ever holds a few entries (one per file).
template <typename T>
class _ktListM {
 public:
  struct Node {
    Node* next;
    T value;
  };

  _ktListM() = default;
  virtual ~_ktListM() { Clear(); }
  _ktListM(const _ktListM&) = delete;
  _ktListM& operator=(const _ktListM&) = delete;

  // False (nothing changed) when a node cannot be had.
  bool Append(T value) {
    Node* node = count_ == 0 ? &builtin_ : new (std::nothrow) Node{};
    if (node == nullptr) return false;
    node->next = nullptr;
    node->value = value;
    if (count_ == 0) {
      first_ = node;
    } else {
      last_->next = node;
    }
    last_ = node;
    ++count_;
    return true;
  }
  // Removes the first node holding `value`; when that is the built-in node and
  // others remain, the next node's contents move into it. 1 when removed.
  int32_t Remove(T value) {
    Node* previous = nullptr;
    for (Node* node = first_; node != nullptr; previous = node, node = node->next) {
      if (node->value != value) continue;
      if (node == &builtin_) {
        Node* next = builtin_.next;
        if (next == nullptr) {
          first_ = last_ = nullptr;
        } else {
          builtin_ = *next;
          if (last_ == next) last_ = &builtin_;
          delete next;
        }
      } else {
        previous->next = node->next;
        if (last_ == node) last_ = previous;
        delete node;
      }
      --count_;
      return 1;
    }
    return 0;
  }
  bool Contains(T value) const {
    for (const Node* node = first_; node != nullptr; node = node->next) {
      if (node->value == value) return true;
    }
    return false;
  }
  void Clear() {
    Node* node = first_ != nullptr ? first_->next : nullptr;
    while (node != nullptr) {
      Node* next = node->next;
      delete node;
      node = next;
    }
    first_ = last_ = nullptr;
    builtin_.next = nullptr;
    count_ = 0;
  }

  const Node* GetFirst() const { return first_; }
  const Node* GetLast() const { return last_; }
  bool IsBuiltIn(const Node* node) const { return node == &builtin_; }
  uint32_t GetCount() const { return count_; }

 private:
  Node* first_ = nullptr;
  Node* last_ = nullptr;
  Node builtin_{nullptr, T{}};
  uint32_t count_ = 0;
};

class Kt2ModelItem {
 public:
  Kt2ModelItem() = default;
  virtual ~Kt2ModelItem() = default;
  Kt2ModelItem(const Kt2ModelItem&) = delete;
  Kt2ModelItem& operator=(const Kt2ModelItem&) = delete;

  // Rebuilds the item from `resource` (null: empties it); `previous` is the
  // current resource item before the attach or detach that caused the call.
  virtual void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous);

  // Appends the resource item and makes it current. False when no list node
  // could be had (nothing changed).
  bool AttachResource(const Kt2ResourceItem* resource);
  // Removes the resource item; the current one becomes the last still
  // attached (or null). 1 when it was attached, else 0 and nothing changes.
  int32_t DetachResource(const Kt2ResourceItem* resource);

  const Kt2ResourceItem* GetResource() const { return current_; }
  const _ktListM<const Kt2ResourceItem*>& GetResourceList() const { return resources_; }
  Kt2Model* GetModel() const { return model_; }
  void SetModel(Kt2Model* model) { model_ = model; }

 private:
  _ktListM<const Kt2ResourceItem*> resources_;
  Kt2Model* model_ = nullptr;
  const Kt2ResourceItem* current_ = nullptr;
};
