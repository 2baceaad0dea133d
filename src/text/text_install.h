#pragma once
// Connects the text layer to the kernel: the engine bridge's text entries and
// the "Font" module's start-up. Call once at start-up, before the engine's
// threads run.
void KtTextInstall();
