#pragma once
// The frame's pass-node tree: a root and its pass nodes, built in frame memory
// at the start of every frame. Commands are gathered into their nodes and
// played back node by node.
#include <cstdint>

#include "graphics/job_env_qsort.h"  // KtDrawCommandList, sort modes

struct KtDrawCommand;
struct KtEnv;

enum : int32_t {
  kKtPassSystemInit = 0,
  kKtPassInit,
  kKtPassShadow,
  kKtPassGeometry,
  kKtPassLight,
  kKtPassColor,
  kKtPassRender,
  kKtPassDisplay,
  kKtPassDebug,
  kKtPassTerm,
  kKtPassSystemTerm,
  kKtPassCount,
};

// A node orders its commands by its kind, one of the sort modes of
// graphics/job_env_qsort.h (kKtSort*; "earlier" means gathered earlier into the
// node). The fixed nodes' kinds: ROOT, SYSTEM_INIT, INIT, LIGHT, COLOR, TERM and
// SYSTEM_TERM 0 (recording order); SHADOW and GEOMETRY 2 (smaller key first);
// RENDER, DISPLAY and DEBUG 1 (larger key first).

struct KtPassNode {
  const char* name;
  KtPassNode* parent;
  KtPassNode* first_child;
  KtPassNode* next_sibling;
  KtDrawCommandList commands;  // gathered commands, in gathering order
  KtDrawCommand** sorted;      // commands.count entries once sorted; null plays list order
  KtEnv* env;                  // the environment whose frame memory holds the tree
  int32_t sort_mode;   // the node's kind
  uint32_t name_hash;  // KtStringHash of the name
};

// Names and kinds of the pass nodes, in tree order.
extern const char* const kKtPassNodeNames[kKtPassCount];
extern const int32_t kKtPassNodeKinds[kKtPassCount];
