#pragma once
// Connects the engine services to the core below them: the game window's
// focus and minimise messages pause and resume every sound, its activation and
// mouse messages reach the input manager, and the Ctrl+Alt+Del rule reads
// player 0's inputs. Run once by start-up.
void InstallServicesHooks();
