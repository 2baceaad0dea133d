#pragma once
// A doubly linked list whose N items live inside the object: a used list and a
// free list over the same items, so adding and removing never allocate. Used
// for the scene-light manager list (8), point-light query results (4), alpha
// layers (16) and the like. A full list refuses an add (null item).
#include <cstdint>

namespace Op {

template <typename T, int32_t N>
class ListInArray {
 public:
  struct Item {
    Item* previous;
    Item* next;
    T value;
  };

  ListInArray() {
    for (int32_t i = 0; i < N; ++i) {
      items_[i] = Item{nullptr, nullptr, T{}};
      _Append(&free_, &items_[i]);
    }
  }
  virtual ~ListInArray() = default;
  ListInArray(const ListInArray&) = delete;
  ListInArray& operator=(const ListInArray&) = delete;

  static constexpr int32_t kCapacity = N;

  // The new item, or null when the list is full.
  Item* PushBack(const T& value) {
    Item* item = _TakeFree(value);
    if (item != nullptr) _Append(&used_, item);
    return item;
  }
  Item* PushFront(const T& value) {
    Item* item = _TakeFree(value);
    if (item != nullptr) _InsertBefore(&used_, used_.head, item);
    return item;
  }
  Item* InsertBefore(Item* position, const T& value) {
    Item* item = _TakeFree(value);
    if (item != nullptr) _InsertBefore(&used_, position, item);
    return item;
  }
  Item* InsertAfter(Item* position, const T& value) {
    Item* item = _TakeFree(value);
    if (item != nullptr) _InsertBefore(&used_, position != nullptr ? position->next : used_.head, item);
    return item;
  }
  // Removes the n-th item (from 0, counted from the head) holding `value`; it
  // goes to the tail of the free list. False when there is none.
  bool RemoveValue(const T& value, int32_t n = 0) {
    for (Item* item = used_.head; item != nullptr; item = item->next) {
      if (!(item->value == value) || n-- > 0) continue;
      _Unlink(&used_, item);
      _Append(&free_, item);
      return true;
    }
    return false;
  }
  // Unlinks a used item and pushes it on the head of the free list.
  void RemoveItem(Item* item) {
    _Unlink(&used_, item);
    _InsertBefore(&free_, free_.head, item);
  }
  // The n-th value from the head; false past the end.
  bool Get(int32_t n, T* value) const {
    for (const Item* item = used_.head; item != nullptr; item = item->next) {
      if (n-- == 0) {
        *value = item->value;
        return true;
      }
    }
    return false;
  }
  // The tail's value; false for an empty list.
  bool GetLast(T* value) const {
    if (used_.tail == nullptr) return false;
    *value = used_.tail->value;
    return true;
  }
  int32_t GetCount() const { return used_.count; }
  int32_t GetFreeCount() const { return free_.count; }
  Item* GetHead() const { return used_.head; }

 private:
  struct Chain {
    Item* head = nullptr;
    Item* tail = nullptr;
    int32_t count = 0;
  };

  Item* _TakeFree(const T& value) {
    Item* item = free_.head;
    if (item == nullptr) return nullptr;
    _Unlink(&free_, item);
    item->value = value;
    return item;
  }
  static void _Append(Chain* chain, Item* item) { _InsertBefore(chain, nullptr, item); }
  // Links `item` in front of `position` (null: at the tail).
  static void _InsertBefore(Chain* chain, Item* position, Item* item) {
    item->next = position;
    item->previous = position != nullptr ? position->previous : chain->tail;
    (item->previous != nullptr ? item->previous->next : chain->head) = item;
    (position != nullptr ? position->previous : chain->tail) = item;
    ++chain->count;
  }
  static void _Unlink(Chain* chain, Item* item) {
    (item->previous != nullptr ? item->previous->next : chain->head) = item->next;
    (item->next != nullptr ? item->next->previous : chain->tail) = item->previous;
    item->previous = item->next = nullptr;
    --chain->count;
  }

  Chain used_;
  Chain free_;
  Item items_[N];
};

}  // namespace Op
