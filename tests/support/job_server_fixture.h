#pragma once
// The job server is a process-wide singleton: every test of a binary that
// needs jobs shares one, made on first use with two workers per class (the
// suite runs on small machines) and never destroyed.
#include <mutex>

#include "kernel/job.h"
#include "kernel/job_server.h"

inline KtJobServer* EnsureTestJobServer() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (KtJobServer::GetInstance() != nullptr) return;
    KtJobServerParameters parameters;
    parameters.threads_per_class = 2;
    auto* server = new KtJobServer(&parameters);
    if (server != nullptr) server->CreateCpuThreads();
  });
  return KtJobServer::GetInstance();
}
