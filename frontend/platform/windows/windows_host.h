// The Windows services behind the platform record. Declared here so that tests
// can exercise them one by one. Text crosses this layer as UTF-8 and meets the
// system as UTF-16.
#pragma once
#include <string>
#include <vector>

#include "frontend/platform.h"

namespace tarvrk {
namespace windowshost {

std::wstring wideText(const std::string& utf8);
std::string utf8Text(const wchar_t* wide);

// Where 7-Zip installs itself: %ProgramW6432% (the 64-bit program folder,
// also seen by a 32-bit build), else %ProgramFiles%, else C:\Program Files.
const PathConventions& hostConventions();

// Console: the window through the wide console calls, or plain bytes when
// the stream is redirected.
void clearConsole();
void writeConsole(ConsoleStream stream, const std::string& text);
bool hasKeyboard();
void waitForKey();

// Processes: the program is looked up in the PATH folders with ".exe" added
// (never in the current folder unless PATH lists it) and started directly by
// its full path; no command interpreter sees the arguments. Ctrl-C or
// Ctrl-Break while it runs reach it too; one that has not ended five seconds
// later is ended. Closing the console ends it at once. Children run in a job
// that ends with the front end.
std::string findProgram(const std::string& name);
// One argument as the C runtime's start-up splitting reads it back.
std::wstring quotedArgument(const std::wstring& argument);
int startAndWait(const ArgumentList& arguments, const std::string& folder);
int stopStatus();

std::string readEnvironment(const char* name);
void writeEnvironment(const char* name, const std::string& value);

// Any entry counts, file, folder or link, whatever its attributes.
bool entryExists(const std::string& path);
ItemKind itemKind(const std::string& path, bool followLink);
std::string otherEntryWithin(const std::string& folder);
std::string fullPath(const std::string& path);
// Hidden, and made only under a name nobody holds yet.
std::string makePrivateFolder(const std::string& prefix);
// Removes a file, never a folder.
bool removeFile(const std::string& path);
bool removeFolder(const std::string& path);
bool replaceFile(const std::string& from, const std::string& to);
// Links and junctions are removed as entries, never followed.
bool removeTree(const std::string& path);
bool moveNew(const std::string& from, const std::string& to);
std::vector<std::string> folderEntries(const std::string& folder);
// The path itself: an archive named by a link replaces the link.
std::string linkTarget(const std::string& path);
// No question is asked yet: the answer is no.
bool askYesNo(const std::string& question);

}  // namespace windowshost
}  // namespace tarvrk
