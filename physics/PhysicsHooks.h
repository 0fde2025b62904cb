#pragma once
// Connects the physics engine to the renderer below it: a camera's mouse pick
// asks the physics engine for the object under the cursor. Run once by start-up.
void InstallPhysicsHooks();
