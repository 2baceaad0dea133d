#pragma once
// Ready-made debug display windows (heap, environment, file, sound, job, meter,
// platform), made by the "Debug Display" menu items. They show nothing in this
// engine; nothing keeps or deletes them.
#include <cstdint>

#include "kernel/debug/debug_window.h"

class KtDebugMeter;

class _ktDebugDisplayBase : public KtDebugWindowBase {
 public:
  explicit _ktDebugDisplayBase(const char* title) : KtDebugWindowBase(title, 1, "") {}
  ~_ktDebugDisplayBase() override = default;
  void Draw() override {}
  void Update() override {}

  virtual void BeginDisplay() {}
  virtual void EndDisplay() {}
  virtual void DrawBody() {}
  virtual void Reset() {}
};

class KtDebugDisplayHeap : public _ktDebugDisplayBase {
 public:
  explicit KtDebugDisplayHeap(int32_t) : _ktDebugDisplayBase("Debug Display Heap") {}
};

class KtDebugDisplayEnv : public _ktDebugDisplayBase {
 public:
  KtDebugDisplayEnv() : _ktDebugDisplayBase("Debug Display Env") {}
};

class KtDebugDisplayFile : public _ktDebugDisplayBase {
 public:
  KtDebugDisplayFile() : _ktDebugDisplayBase("Debug Display File") {}
};

class KtDebugDisplaySound : public _ktDebugDisplayBase {
 public:
  KtDebugDisplaySound() : _ktDebugDisplayBase("Debug Display Sound") {}
};

class KtDebugDisplayJob : public _ktDebugDisplayBase {
 public:
  KtDebugDisplayJob() : _ktDebugDisplayBase("Debug Display Job") {}
};

// Takes the meter to show and does not keep it.
class KtDebugDisplayMeter : public _ktDebugDisplayBase {
 public:
  explicit KtDebugDisplayMeter(KtDebugMeter*) : _ktDebugDisplayBase("Debug Display Meter") {}
};

class KtDebugDisplayPlatform : public _ktDebugDisplayBase {
 public:
  KtDebugDisplayPlatform() : _ktDebugDisplayBase("Debug Display Platform") {}
};

// A node of a tree that the dump below walks.
struct KtDebugTreeNode {
  const char* name;
  KtDebugTreeNode* first_child;
  KtDebugTreeNode* next_sibling;
};

// Prints each node of the tree (through the debug print, which prints nothing in
// this engine) and returns the number of nodes; 0 for a null tree.
int32_t KtDebugDumpTree(const KtDebugTreeNode* root);
// The same walk with a print of our own: each node in depth-first order with its
// depth (the root is at 0).
using KtDebugTreePrint = void (*)(int32_t depth, const char* name, void* user_data);
int32_t KtDebugDumpTree(const KtDebugTreeNode* root, KtDebugTreePrint print, void* user_data);
