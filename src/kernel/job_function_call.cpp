#include "kernel/job_function_call.h"

#include "kernel/engine_services.h"
#include "kernel/job_server.h"

KtJobFunctionCall::KtJobFunctionCall() : KtJob("KtJobFunctionCall", kKtJobKindImmediate, kKtJobClassDraw, 0) {}

void KtJobFunctionCall::Execute() {
  if (text_state_ != nullptr) KtGetTextService().ApplyState(text_state_);
  if (function_ == nullptr) return;
  if (render_state_ != nullptr) {
    KtIRenderService& render = KtGetRenderService();
    KtRenderState* previous = render.ExchangeRenderState(render_state_);
    function_(user_data_, render_state_);
    render.ExchangeRenderState(previous);
    return;
  }
  function_(user_data_, render_state_);
}

uint64_t KtJobFunctionCall::Start(KtJobFunctionCall* job, const char* name, int32_t job_class, int32_t group,
                                  KtJobFunction function, void* user_data, int32_t wait) {
  if (job == nullptr) return 0;
  KtRenderState* render_state = nullptr;
  KtTextState* text_state = nullptr;
  if (job_class == kKtJobClassDraw) {
    render_state = KtGetRenderService().SnapshotRenderState();
    text_state = KtGetTextService().SnapshotState();
  }
  job->SetCall(render_state, text_state, function, user_data);
  job->SetName(name);
  job->SetClass(job_class);
  job->SetGroup(group);
  KtJobServer* server = KtJobServer::GetInstance();
  if (server == nullptr) {
    job->Execute();
    return 0;
  }
  uint64_t ticket = server->Push(job, wait, 1);
  if (!wait) server->RegisterFrameTicket(ticket);
  return ticket;
}

void KtJobFunctionCall::SetCall(KtRenderState* render_state, KtTextState* text_state, KtJobFunction function,
                                void* user_data) {
  render_state_ = render_state;
  text_state_ = text_state;
  function_ = function;
  user_data_ = user_data;
}

uint64_t KtCallFunctionJob(const char* name, int32_t job_class, int32_t group, KtJobFunction function,
                           void* user_data) {
  KtJobServer* server = KtJobServer::GetInstance();
  if (server == nullptr) {
    // Before the server exists the call is made here rather than lost.
    KtCallFunctionNow(name, job_class, group, function, user_data);
    return 0;
  }
  return server->CallFunction(name, job_class, group, function, user_data, 0);
}

uint64_t KtCallDrawFunctionJob(const char* name, KtJobFunction function, void* user_data) {
  return KtCallFunctionJob(name, kKtJobClassDraw, 0, function, user_data);
}

uint64_t KtCallFunctionJobInClass(const char* name, int32_t job_class, KtJobFunction function, void* user_data) {
  return KtCallFunctionJob(name, job_class, 0, function, user_data);
}

uint64_t KtCallDrawFunctionJobInGroup(const char* name, int32_t group, KtJobFunction function, void* user_data) {
  return KtCallFunctionJob(name, kKtJobClassDraw, group, function, user_data);
}

void KtCallFunctionNow(const char*, int32_t, int32_t, KtJobFunction function, void* user_data) {
  if (function != nullptr) function(user_data, nullptr);
}
