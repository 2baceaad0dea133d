#pragma once
// Connects the input and sound servers to the kernel: registers the factories
// through which the game server creates them. Call once at start-up.

void KtMediaInstall();

namespace platform {
class InputDevice;
}

// The device the pad server (logic thread) and the keyboard server (window
// thread) poll; null: none, every button and key up. Set it before the
// threads run (the program's input option); the caller keeps it alive.
void KtMediaSetInputDevice(platform::InputDevice* device);
platform::InputDevice* KtMediaGetInputDevice();
// A step of the game the log shows at info level and hands to the input
// device, so scripted input can wait on it (the "after" lines of an input
// script).
void KtMediaReport(const char* event);
