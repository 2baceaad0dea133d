#pragma once
// How the scene controllers run the prize machine, which loops on the logic
// thread's frames until the player leaves: PrizeMachineGame, unless a test
// installs its own (null: PrizeMachineGame again).
void WrdSetPrizeMachineRunner(void (*run)());
void WrdRunPrizeMachine();
