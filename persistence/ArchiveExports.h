#pragma once
// Every export key of the archived engine classes lives in ArchiveExports.cpp.
// A static library drops an object file that nothing references, and with it
// the registrations made by its static initialisers; whoever opens an archive
// calls this first, which keeps that file (and so every key) in the program.
// Calling it again does nothing.

void RegisterArchiveExports();
