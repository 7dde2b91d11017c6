// The Linux services behind the platform record. Declared here so that tests
// can exercise them one by one.
#pragma once
#include <string>

#include "frontend/platform.h"

namespace tarvrk {
namespace linuxhost {

// Console: the terminal, or whatever the standard streams lead to.
void clearConsole();
void writeConsole(ConsoleStream stream, const std::string& text);
bool hasKeyboard();
void waitForKey();

// Processes: the program is looked up in PATH the way the shell does, then
// started directly by its full path with its argument list; no shell ever
// sees the arguments. SIGINT, SIGTERM and SIGHUP while it runs are passed on
// to it; one that has not ended a few seconds later is killed.
std::string findProgram(const std::string& name);
int startAndWait(const ArgumentList& arguments, const std::string& folder);
int stopStatus();
bool stopRequested();
// Stop signals that arrive while no child runs are noted, so that the run
// can end by its own error ending and leave nothing behind.
void catchStopSignals();

// Starts the child with its standard output (childWrites) or input joined
// to a pipe, hands the other end to `work`, closes it when work returns and
// waits for the child. Gives work's result (-1 when the child could not be
// started); the child's status goes to *childStatus.
using PipeWork = int (*)(int fd, void* context);
int runPiped(const ArgumentList& arguments, bool childWrites, PipeWork work, void* context, int* childStatus);

std::string readEnvironment(const char* name);
void writeEnvironment(const char* name, const std::string& value);

// Any entry counts, a dangling symbolic link included: it would still be
// written through.
bool entryExists(const std::string& path);
ItemKind itemKind(const std::string& path, bool followLink);
std::string otherEntryWithin(const std::string& folder);
std::string fullPath(const std::string& path);
std::string makePrivateFolder(const std::string& prefix);
// Removes a file, never a folder.
bool removeFile(const std::string& path);
bool removeFolder(const std::string& path);
bool replaceFile(const std::string& from, const std::string& to);
bool removeTree(const std::string& path);
bool moveNew(const std::string& from, const std::string& to);
std::vector<std::string> folderEntries(const std::string& folder);
std::string linkTarget(const std::string& path);
// The text of a symbolic link; false when it cannot be read.
bool readLink(const std::string& path, std::string* text);
bool askYesNo(const std::string& question);

// The built-in tar writer and reader (libarchive).
TarResult packTar(const PackJob& job);
TarResult unpackTar(const ArgumentList& restore, const std::string& folder);
TarResult listTar(const ArgumentList& restore);

}  // namespace linuxhost
}  // namespace tarvrk
