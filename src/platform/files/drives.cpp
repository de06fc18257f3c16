/*
 * Walks a mount table entry by entry and copies out the folder of each optical file system at
 * once, because getmntent may reuse its buffer on the next call.
 */
#include "platform/files/drives.h"

#include <mntent.h>

#include <cstring>

const char* DefaultMountTablePath() { return MOUNTED; }

std::vector<std::string> ListOpticalDriveRoots(const char* table_path) {
  std::vector<std::string> roots;
  if (table_path == nullptr) return roots;
  if (FILE* table = setmntent(table_path, "r")) {
    while (mntent* entry = getmntent(table)) {
      if (std::strcmp(entry->mnt_type, "iso9660") == 0 || std::strcmp(entry->mnt_type, "udf") == 0)
        roots.emplace_back(entry->mnt_dir);
    }
    endmntent(table);
  }
  return roots;
}
