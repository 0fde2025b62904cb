#pragma once
// Connects the script layer to the folders below it: a particle emitter on an
// object with a script component queues "OnParticleUpdate" on that
// component's message queue, and a minimised game window broadcasts
// "OnWindowMinimized" to every script. Run once by start-up.
void InstallScriptHooks();
