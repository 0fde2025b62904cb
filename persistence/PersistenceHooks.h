#pragma once
// Connects the persistence layer to the folders below it: settings objects
// are written as settings archives, sprite animations are read from ".anim"
// archives, and the scripts' map commands reach the map loader. Run once by
// start-up, before the script interface is registered.
void InstallPersistenceHooks();
