#include "persistence/ArchiveSetup.h"

#if __has_include("persistence/ArchiveExports.h")
#include "persistence/ArchiveExports.h"
#define BRIVEL_HAVE_ARCHIVE_EXPORTS 1
#endif

void PrepareArchives()
{
#ifdef BRIVEL_HAVE_ARCHIVE_EXPORTS
  RegisterArchiveExports();
#endif
}
