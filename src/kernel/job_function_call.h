#pragma once
// Function calls run as jobs. The job server keeps a pool of these; a draw-class
// call carries copies of the caller's render state and text-drawing state, so
// the function draws on the worker's own environment as the caller would have.
#include <cstdint>

#include "kernel/job.h"

struct KtRenderState;
struct KtTextState;  // the text layer's per-thread state (a snapshot of it)

using KtJobFunction = void (*)(void* user_data, KtRenderState* render_state);

class KtJobFunctionCall : public KtJob {
 public:
  KtJobFunctionCall();
  ~KtJobFunctionCall() override { Wait(1); }

  void Execute() override;

  // Class 3 takes the two snapshots on the calling thread (null for other
  // classes), then pushes the job; a job that is not waited for here joins the
  // frame-sync list, so the end of frame waits for it. Returns the ticket.
  static uint64_t Start(KtJobFunctionCall* job, const char* name, int32_t job_class, int32_t group,
                        KtJobFunction function, void* user_data, int32_t wait);
  void SetCall(KtRenderState* render_state, KtTextState* text_state, KtJobFunction function, void* user_data);

  KtRenderState* render_state() const { return render_state_; }
  KtTextState* text_state() const { return text_state_; }
  KtJobFunction function() const { return function_; }
  void* user_data() const { return user_data_; }

 private:
  KtRenderState* render_state_ = nullptr;
  KtTextState* text_state_ = nullptr;
  KtJobFunction function_ = nullptr;
  void* user_data_ = nullptr;
};

// A pooled function-call job, started without waiting; returns its ticket.
uint64_t KtCallFunctionJob(const char* name, int32_t job_class, int32_t group, KtJobFunction function, void* user_data);
uint64_t KtCallDrawFunctionJob(const char* name, KtJobFunction function, void* user_data);
uint64_t KtCallFunctionJobInClass(const char* name, int32_t job_class, KtJobFunction function, void* user_data);
uint64_t KtCallDrawFunctionJobInGroup(const char* name, int32_t group, KtJobFunction function, void* user_data);
// No job: function (user data, null) at once on the calling thread.
void KtCallFunctionNow(const char* name, int32_t job_class, int32_t group, KtJobFunction function, void* user_data);
