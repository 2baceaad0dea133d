#include "kernel/debug/debug_display.h"

namespace {

// The debug print prints nothing in this engine.
void DebugPrint(int32_t /*depth*/, const char* /*name*/) {}

int32_t DumpSiblings(const KtDebugTreeNode* node, int32_t depth) {
  int32_t count = 0;
  for (; node != nullptr; node = node->next_sibling) {
    DebugPrint(depth, node->name != nullptr ? node->name : "");
    count += 1 + DumpSiblings(node->first_child, depth + 1);
  }
  return count;
}

}  // namespace

int32_t KtDebugDumpTree(const KtDebugTreeNode* root) {
  if (root == nullptr) return 0;
  DebugPrint(0, root->name != nullptr ? root->name : "");
  return 1 + DumpSiblings(root->first_child, 1);
}
