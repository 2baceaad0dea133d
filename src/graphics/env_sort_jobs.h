#pragma once
// The pool of sort jobs that the render environments use for large pass nodes.
#include <cstdint>

#include "graphics/job_env_qsort.h"

constexpr int32_t kKtEnvSortJobCount = 128;

// Starts the next free pooled job (round robin) on the node's list, or returns
// null when there is no pool or every job is busy (the caller sorts inline).
KtJobEnvQsort* KtEnvStartSortJob(KtDrawCommand** output, int32_t sort_mode, const KtDrawCommandList& list);
// Waits (yielding) until a started job has run.
void KtEnvWaitSortJob(KtJobEnvQsort* job);
// Pooled job `index`, or null (for inspection).
KtJobEnvQsort* KtEnvGetSortJob(int32_t index);
