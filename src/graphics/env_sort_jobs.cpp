#include "graphics/env_sort_jobs.h"

#include <new>

#include "graphics/env.h"

namespace {

KtJobEnvQsort* g_jobs[kKtEnvSortJobCount] = {};
int32_t g_job_count = 0;
int32_t g_next_job = 0;  // round-robin start; gathering runs on one thread at a time

}  // namespace

void KtEnvCreateSortJobs() {
  if (g_job_count > 0) return;
  for (int32_t i = 0; i < kKtEnvSortJobCount; ++i) {
    g_jobs[i] = new (std::nothrow) KtJobEnvQsort();
    if (g_jobs[i] == nullptr) break;
    ++g_job_count;
  }
  g_next_job = 0;
}

void KtEnvDeleteSortJobs() {
  for (int32_t i = 0; i < g_job_count; ++i) {
    delete g_jobs[i];  // waits for a job still running
    g_jobs[i] = nullptr;
  }
  g_job_count = 0;
  g_next_job = 0;
}

int32_t KtEnvSortJobCount() { return g_job_count; }

KtJobEnvQsort* KtEnvGetSortJob(int32_t index) { return index >= 0 && index < g_job_count ? g_jobs[index] : nullptr; }

KtJobEnvQsort* KtEnvStartSortJob(KtDrawCommand** output, int32_t sort_mode, const KtDrawCommandList& list) {
  for (int32_t n = 0; n < g_job_count; ++n) {
    const int32_t index = (g_next_job + n) % g_job_count;
    KtJobEnvQsort* job = g_jobs[index];
    if (job->GetState() != 0 || job->IsPending()) continue;
    g_next_job = (index + 1) % g_job_count;
    KtJobEnvQsort::Start(job, output, sort_mode, list, 0);
    return job;
  }
  return nullptr;
}

void KtEnvWaitSortJob(KtJobEnvQsort* job) {
  if (job != nullptr) job->Wait(1);
}
