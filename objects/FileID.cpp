#include "objects/FileID.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The device number stands for the volume serial and the inode for the file
// index, which together identify a file however its path is spelled.
FileID::FileID(std::string path_) : path(std::move(path_)) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileIDException(path + " could not be found!");
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!ok) throw FileIDException(path + " could not be found!");
  uint64_t ino = static_cast<uint64_t>(st.st_ino);
  uint64_t dev = static_cast<uint64_t>(st.st_dev);
  fileIndexLow = static_cast<uint32_t>(ino & 0xFFFFFFFFu);
  fileIndexHigh = static_cast<uint32_t>(ino >> 32);
  volumeSerial = static_cast<uint32_t>(dev ^ (dev >> 32));
}
