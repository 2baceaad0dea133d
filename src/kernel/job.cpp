#include "kernel/job.h"

#include "kernel/job_server.h"

KtJobTicket::KtJobTicket(int32_t kind, int32_t job_class, int32_t group, int32_t slot, uint32_t serial)
    : kind_class(static_cast<uint8_t>((kind & 0xF) | ((job_class & 0xF) << 4))),
      group(static_cast<uint8_t>(group)),
      slot(static_cast<uint16_t>(slot)),
      serial(serial) {}

KtJobTicket::KtJobTicket(uint64_t value)
    : kind_class(static_cast<uint8_t>(value)),
      group(static_cast<uint8_t>(value >> 8)),
      slot(static_cast<uint16_t>(value >> 16)),
      serial(static_cast<uint32_t>(value >> 32)) {}

uint64_t KtJobTicket::Value() const {
  return static_cast<uint64_t>(kind_class) | static_cast<uint64_t>(group) << 8 | static_cast<uint64_t>(slot) << 16 |
         static_cast<uint64_t>(serial) << 32;
}

KtJob::KtJob(const char* name, int32_t kind, int32_t job_class, int32_t group)
    : name_(name), kind_(kind), class_(job_class), group_(static_cast<uint8_t>(group)) {}

KtJob::~KtJob() {
  // A worker may still be running this job: it must have let go of it first.
  Wait(1);
}

int32_t KtJob::IsPending() const { return KtJobIsPending(GetTicket()); }

void KtJob::Wait(int32_t yield) const { KtJobWaitTicket(GetTicket(), yield); }

void KtJob::WaitGroup(int32_t yield) const {
  KtJobServer* server = KtJobServer::GetInstance();
  if (server != nullptr) server->WaitGroup(group_, yield);
}

uint64_t KtJobPush(KtJob* job, int32_t wait, int32_t yield) {
  KtJobServer* server = KtJobServer::GetInstance();
  if (server != nullptr) return server->Push(job, wait, yield);
  // No server (yet): the work is not dropped, it runs here.
  if (job != nullptr) job->Execute();
  return 0;
}

int32_t KtJobIsPending(uint64_t ticket) {
  KtJobServer* server = KtJobServer::GetInstance();
  return server != nullptr ? server->IsPending(ticket) : 0;
}

void KtJobWait(KtJob* job, int32_t yield) {
  if (job != nullptr) job->Wait(yield);
}

void KtJobWaitTicket(uint64_t ticket, int32_t yield) {
  if (ticket == 0) return;
  KtJobServer* server = KtJobServer::GetInstance();
  if (server != nullptr) server->Wait(ticket, yield);
}

void KtJobWaitGroupOfTicket(uint64_t ticket, int32_t yield) {
  KtJobServer* server = KtJobServer::GetInstance();
  if (server != nullptr) server->WaitGroup(KtJobTicket(ticket).GetGroup(), yield);
}
