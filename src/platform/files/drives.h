// The CD-ROM drives: the mounted optical file systems, found in the system's
// mount table.
#pragma once

#include <string>
#include <vector>

// The system's table of mounted file systems.
const char* DefaultMountTablePath();

// The mount folders of every optical file system (iso9660, udf) listed in the
// mount table `table_path`, in table order; empty when the table cannot be read.
std::vector<std::string> ListOpticalDriveRoots(const char* table_path);
