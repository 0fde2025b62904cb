#include "objects/FileID.h"

#include <sys/stat.h>

// The device number stands for the volume serial and the inode for the file
// index, which together identify a file however its path is spelled. The file
// is not opened: no read access is needed, and a pipe cannot block the caller.
FileID::FileID(std::string path_) : path(std::move(path_))
{
  struct stat st
  {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw FileIDException(path + " could not be found!");
  uint64_t ino = static_cast<uint64_t>(st.st_ino);
  uint64_t dev = static_cast<uint64_t>(st.st_dev);
  fileIndexLow = static_cast<uint32_t>(ino & 0xFFFFFFFFu);
  fileIndexHigh = static_cast<uint32_t>(ino >> 32);
  volumeSerial = static_cast<uint32_t>(dev ^ (dev >> 32));
}
