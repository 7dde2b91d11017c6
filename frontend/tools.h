// Finding the two child programs before anything runs, and running them.
#pragma once
#include <string>

#include "frontend/platform.h"

namespace tarvrk {

// Gives the archiver command ("7z" or "7za") through *command, or false when
// 7-Zip is nowhere to be found. Finding it in its install folder adds that
// folder to PATH.
bool locateArchiver(const Platform& platform, std::string* command);

// Whether the compressor lies in a PATH folder.
bool locateCompressor(const Platform& platform);

// Whether a folder listed in PATH holds an entry for the bare name.
bool findInPath(const Platform& platform, const std::string& name);

bool fileExists(const Platform& platform, const std::string& path);

// Appends 7-Zip's install folder to PATH; children started later inherit it.
void addDefaultArchiverFolder(const Platform& platform);

// Runs one child program to its end in the folder (the current one when
// empty) and gives its exit status (-1 when it could not be started).
int runCommand(const Platform& platform, const ArgumentList& arguments, const std::string& folder = std::string());

std::string archiverNotFoundMessage(const PathConventions& paths);
std::string compressorNotFoundMessage(const PathConventions& paths);

}  // namespace tarvrk
