#pragma once

#include <cstdint>
#include <string>

#include "objects/FileIDException.h"

// The identity of a file on disk: device and file index. Two paths name the
// same file when the identities are equal; the path is not compared.
class FileID
{
public:
  FileID() = default;
  // Throws FileIDException(path + " could not be found!") when the path does
  // not name an existing regular file.
  explicit FileID(std::string path);

  bool operator==(const FileID& o) const
  {
    return fileIndexLow == o.fileIndexLow && fileIndexHigh == o.fileIndexHigh && volumeSerial == o.volumeSerial;
  }
  bool operator!=(const FileID& o) const { return !(*this == o); }

  uint32_t fileIndexLow = 0;
  uint32_t fileIndexHigh = 0;
  uint32_t volumeSerial = 0;
  std::string path = "UNASSIGNED";
};
