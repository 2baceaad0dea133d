#include "kernel/slist.h"

#include <cstring>

namespace {

// The link is the node's first word; memcpy keeps the access free of type punning.
void* LinkOf(const void* node) {
  void* next;
  std::memcpy(&next, node, sizeof(next));
  return next;
}

void SetLink(void* node, void* next) { std::memcpy(node, &next, sizeof(next)); }

}  // namespace

void SListInit(void** list) { *list = nullptr; }

void* SListAppend(void** list, void* node) {
  SetLink(node, nullptr);
  void* last = *list;
  if (last == nullptr) {
    *list = node;
    return nullptr;
  }
  for (void* next = LinkOf(last); next != nullptr; next = LinkOf(last)) last = next;
  SetLink(last, node);
  return last;
}

void* SListRemove(void** list, void* node) {
  void* previous = nullptr;
  for (void* current = *list; current != nullptr; current = LinkOf(current)) {
    if (current == node) {
      if (previous == nullptr) {
        *list = LinkOf(current);
      } else {
        SetLink(previous, LinkOf(current));
      }
      return node;
    }
    previous = current;
  }
  return nullptr;
}

void SListStartupHook1() {}
void SListStartupHook2() {}
void SListStartupHook3() {}
