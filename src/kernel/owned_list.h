#pragma once
// An intrusive doubly linked list whose nodes know the object that lists them
// (a server keeping its live objects in creation order). A node carries one
// KtOwnedLink named `list_link`; only the list writes it.
#include <cstdint>

template <class Node, class Owner>
struct KtOwnedLink {
  Node* previous = nullptr;
  Node* next = nullptr;
  Owner* owner = nullptr;
};

template <class Node, class Owner>
class KtOwnedList {
 public:
  Node* first() const { return first_; }
  Node* last() const { return last_; }
  int32_t count() const { return count_; }

  // Links the node after the last one, on behalf of `owner`.
  void Append(Owner* owner, Node* node) {
    auto& link = node->list_link;
    link.owner = owner;
    link.previous = last_;
    link.next = nullptr;
    if (last_ != nullptr) {
      last_->list_link.next = node;
    } else {
      first_ = node;
    }
    last_ = node;
    ++count_;
  }

  // Unlinks a node of this owner; a node listed elsewhere, or nowhere, is left alone.
  void Remove(Owner* owner, Node* node) {
    auto& link = node->list_link;
    if (link.owner != owner) return;
    if (link.previous != nullptr) {
      link.previous->list_link.next = link.next;
    } else {
      first_ = link.next;
    }
    if (link.next != nullptr) {
      link.next->list_link.previous = link.previous;
    } else {
      last_ = link.previous;
    }
    link = KtOwnedLink<Node, Owner>{};
    --count_;
  }

 private:
  Node* first_ = nullptr;
  Node* last_ = nullptr;
  int32_t count_ = 0;
};
