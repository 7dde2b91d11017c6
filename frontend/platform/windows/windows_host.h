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
// The full path as the system takes it apart: "." and ".." go by the text.
std::wstring fullSystemPath(const std::string& path);
// The path for a wide system call: one past the folder limit (248) takes the
// \\?\ form of its full path, which no length limit applies to.
std::wstring systemPath(const std::string& path);

// An argument in the one spelling the rest of the program expects: "/" read
// as "\", runs of separators as one (a leading pair, a share, stays),
// trailing separators dropped (a root keeps its own), and the \\?\ prefix
// of a drive or share path dropped ("?" is no wildcard there).
std::string windowsSpelling(const std::string& argument);
// The command line split as the C runtime splits it; `quoted` tells whether
// an argument had quotes of its own (a quoted wildcard is a name).
struct CommandArgument {
    std::wstring text;
    bool quoted;
};
std::vector<CommandArgument> splitCommandLine(const std::wstring& line);
// An unquoted argument with "*" or "?" in its last part: the names it
// matches, sorted; itself when it matches nothing.
std::vector<std::string> expandWildcard(const std::string& argument);
// The path with each 8.3 name (PROGRA~1) in its long form, so that the
// archive is named as the item is; unchanged when it names nothing.
std::string longSpelling(const std::string& path);
// PATH as the front end searches it: entries in double quotes (which may
// hold ";") unquoted, as the system's own search reads them.
std::vector<std::string> pathEntries(const std::string& list);
// PATH with `folder` first and every entry that needs no quotes unquoted.
std::string pathWithFolderFirst(const std::string& list, const std::string& folder);

// Where 7-Zip installs itself: %ProgramW6432% (the 64-bit program folder,
// also seen by a 32-bit build), else %ProgramFiles%, else C:\Program Files.
const PathConventions& hostConventions();

// Whether the console window was made for this program (a double-click or
// a drop on its icon): nothing is redirected and no other program shares it.
bool ownsConsole();
// Console: the window through the wide console calls, or plain bytes when
// the stream is redirected.
void clearConsole();
void writeConsole(ConsoleStream stream, const std::string& text);
bool hasKeyboard();
void waitForKey();

// Processes: the program is looked up in the PATH folders with ".exe" added
// (never in the current folder unless PATH lists it; quoted entries read as
// the system reads them) and started directly by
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
std::vector<std::string> unreadableWithin(const std::string& item);

}  // namespace windowshost
}  // namespace tarvrk
