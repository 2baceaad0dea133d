#include "trial/trial_runner_set.h"

void TrialRunnerSet::Start(int32_t runner, int32_t mode) {
  started_ = runner == kRebuttal || runner == kScrum ? runner : kNonstop;
  _Of(runner).Start(runner, mode);
}
