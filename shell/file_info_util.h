// Whole-file saves, reads and appends, and recursive deletes.
#pragma once

#include <string>

// Replaces the file at `path` with `content`, every byte of it. The new
// content is written to a temporary file beside it and renamed into place,
// so a failed save leaves the previous file whole. False when any step fails
// (also when the folder does not exist; no folder is created).
bool SaveFileInfo(std::string content, std::string path);

// Replaces `out` with the whole file; false (and `out` untouched) when it
// cannot be opened.
bool ReadFileInfo(std::string& out, std::string path);

// Appends `length` bytes to the file, creating it when missing; false when it
// cannot be opened or written.
bool AddFileInfo(const char* data, std::string path, int length);

// Removes the file or the whole folder tree at `path` (links are removed, not
// followed). False when nothing was there or something could not be removed.
bool DeleteDirectory(std::string path);
