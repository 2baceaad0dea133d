#pragma once
// Connects the input and sound servers to the kernel: registers the factories
// through which the game server creates them. Call once at start-up.

void KtMediaInstall();
