#include "kernel/debug/debug_display.h"

namespace {

// The debug print prints nothing in this engine.
void DebugPrint(int32_t /*depth*/, const char* /*name*/, void* /*user_data*/) {}

int32_t DumpSiblings(const KtDebugTreeNode* node, int32_t depth, KtDebugTreePrint print, void* user_data) {
  int32_t count = 0;
  for (; node != nullptr; node = node->next_sibling) {
    print(depth, node->name != nullptr ? node->name : "", user_data);
    count += 1 + DumpSiblings(node->first_child, depth + 1, print, user_data);
  }
  return count;
}

}  // namespace

int32_t KtDebugDumpTree(const KtDebugTreeNode* root) { return KtDebugDumpTree(root, DebugPrint, nullptr); }

int32_t KtDebugDumpTree(const KtDebugTreeNode* root, KtDebugTreePrint print, void* user_data) {
  if (root == nullptr) return 0;
  if (print == nullptr) print = DebugPrint;
  print(0, root->name != nullptr ? root->name : "", user_data);
  return 1 + DumpSiblings(root->first_child, 1, print, user_data);
}
