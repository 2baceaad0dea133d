#pragma once
// The trial controller's cut-ins as the debates drive them: the five start
// cut-ins (nonstop, panic, rebuttal, kokovekto, time-up) and the refutation
// cut-in played when a statement is shot. TrialController implements it; the
// base shows nothing and reports every step ready and done, so a debate run
// without a controller goes on.
#include <cstdint>

class TrialCutinLink {
 public:
  virtual ~TrialCutinLink() = default;
  // type = cut-in x 3 + action (0 load, 1 play, 2 release), 0-14; the
  // time-up is 12, 13, 14.
  virtual void StartCutinCommand(int32_t /*type*/) {}
  // Query 0: the current start cut-in is loaded; 1: its animation has ended.
  virtual int32_t IsStartCutinState(int32_t /*query*/) { return 1; }
  // The refutation cut-in's variant (0 plain, 1 perfect, 2 agree, 3 agree
  // perfect, 4 lie, 5 lie perfect) and its next step (0 load, 1-6 play
  // stages, 7 release).
  virtual void SetCutinCommand(int32_t /*variant*/, int32_t /*command*/) {}
  // 1 when the prepared refutation cut-in may start.
  virtual int32_t IsCutinReady() { return 1; }
  // 1 when the step played last has finished.
  virtual int32_t IsCutinDone() { return 1; }

  // 1 when the cut-in waited on (a start cut-in or the refutation cut-in) can
  // never load, so the debate stops waiting.
  virtual int32_t IsCutinFailed() { return 0; }
};
