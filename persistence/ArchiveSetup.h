#pragma once
// Called wherever the engine opens an archive: makes sure the export keys of
// every archived class are registered first.

void PrepareArchives();
