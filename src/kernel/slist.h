#pragma once
// Intrusive singly linked list: the list is a pointer to its first node, and
// each node's first pointer-sized word links to the next node (null at the end).

// list = null.
void SListInit(void** list);
// Links `node` after the last node (or as the first); its link becomes null.
// Returns the node it was linked after, or null when the list was empty.
void* SListAppend(void** list, void* node);
// Unlinks `node`, found by address, and returns it; null when it is not in the
// list (its link is then left as it was).
void* SListRemove(void** list, void* node);

// Start-up hooks called once each while the game's singletons are created; they do nothing.
void SListStartupHook1();
void SListStartupHook2();
void SListStartupHook3();
