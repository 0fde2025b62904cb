/*
 * Forwards to RegisterArchiveExports, so every archive opener keeps all export keys linked in.
 */
#include "persistence/ArchiveSetup.h"

#include "persistence/ArchiveExports.h"

// The call itself runs nothing, so repeated calls cost nothing.
void PrepareArchives() { RegisterArchiveExports(); }
