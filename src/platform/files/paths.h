// The game folder and the one way every game path reaches the disk.
//
// The game names its files the way it was first written ("Levels\MIAMI_01.LEV",
// "SCRIPTS\FLYBY\MISSION1.FBD"): backslashes, any letter case. The resolver maps
// backslashes to slashes and finds each component whatever its case, and it
// never lets a name that comes from data leave the folder it is resolved under:
// absolute names, drive letters and ".." components are refused.
#pragma once

#include <cstdio>
#include <string>

// Resolves `name` under `root` ("." is the game folder, the working directory).
// Reading (for_write false): true when the file or folder exists; `out` is its path.
// Writing (for_write true): every folder on the way must exist (found whatever its
// case); the last component takes the name of an existing entry that matches it
// case-insensitively, else the name as given. False when the name is refused or
// a folder on the way is missing.
bool ResolvePathUnder(const std::string& root, const char* name, std::string& out, bool for_write);

// The same under the game folder.
bool ResolveGamePath(const char* name, std::string& out, bool for_write = false);

// fopen through the resolver: modes starting with 'r' resolve for reading,
// others for writing. Null when the name is refused or cannot be opened.
FILE* OpenGameFile(const char* name, const char* mode);

// Removes a file of the game folder; a missing file is no error (returns 1).
// Returns 0 when the name is refused or the file exists and cannot be removed.
int DeleteGameFile(const char* name);
