#pragma once
// Connects the collision library to the kernel: the "Collision" module's
// hooks (the library keeps no state, so they do nothing). Call once at
// start-up, before the modules start; a second call changes nothing.
void KtCollisionInstall();
