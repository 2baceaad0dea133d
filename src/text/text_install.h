#pragma once
// Connects the text layer to the kernel: its text service (per-thread state
// snapshots for draw jobs, the per-frame counters) and the "Font" module's
// start-up. Call once at start-up, before the engine's threads run.
void KtTextInstall();
