#pragma once
// Registers every engine component class, in the fixed order of
// objects/EngineComponents.h. Run once by engine start-up, before any
// component is created by name; a second run registers nothing again.
void RegisterEngineComponents();
