// The few services of the operating system that the front end uses. The flow
// and the tool search reach the system only through one of these records, so
// that they are written once for every system; each system's layer provides
// hostPlatform(), and tests hand in a record of their own.
#pragma once
#include <string>
#include <vector>

namespace tarvrk {

// How one system writes paths, its PATH variable and console lines.
struct PathConventions {
    char separator;                      // splits a path into folder and name
    char pathListSeparator;              // between PATH entries
    const char* programSuffix;           // added to a bare name probed in PATH
    const char* defaultArchiverProgram;  // where 7-Zip is installed by default
    const char* defaultArchiverFolder;   // the folder of that program
    const char* newline;                 // ends every console line
    const char* emptyLineText;           // what an "empty" line holds
};

enum ConsoleStream { ConsoleOut, ConsoleErr };

// What a path names. Other: anything that is not a regular file, a folder or
// a symbolic link (a pipe, a device, a socket).
enum ItemKind { ItemMissing, ItemFile, ItemFolder, ItemLink, ItemOther };

// A child program and its arguments; the first element is its bare name.
using ArgumentList = std::vector<std::string>;

struct Platform {
    PathConventions paths;
    void (*clearConsole)();
    void (*writeConsole)(ConsoleStream stream, const std::string& text);
    // False when nobody can answer a key prompt (no terminal on the input).
    bool (*hasKeyboard)();
    void (*waitForKey)();
    // Looks the bare name up in PATH and starts the program found by its full
    // path, which is also the name it gets for itself, so that it finds the
    // files beside it. Each argument is passed through untouched; the child
    // runs in `folder` (the current one when empty). Without a terminal on
    // the input the child's input is empty, so that a question ends it
    // instead of waiting. Waits for it; -1 when it could not be started. When
    // the front end is asked to stop meanwhile, the child is stopped too and
    // waited for.
    int (*startAndWait)(const ArgumentList& arguments, const std::string& folder);
    // 0 until the front end has been asked to stop while a child ran; then
    // the exit status to end with.
    int (*stopStatus)();
    std::string (*readEnvironment)(const char* name);  // unset reads as empty
    void (*writeEnvironment)(const char* name, const std::string& value);
    bool (*entryExists)(const std::string& path);
    // The entry itself, or with followLink what a symbolic link leads to.
    ItemKind (*itemKind)(const std::string& path, bool followLink);
    // The first entry at any depth inside the folder that is of ItemOther;
    // empty when there is none. Symbolic links are not followed.
    std::string (*otherEntryWithin)(const std::string& folder);
    // The absolute path of the folder that the path names; empty on failure.
    std::string (*fullPath)(const std::string& path);
    // Makes a new folder that only this run uses, named by the prefix and a
    // unique ending; gives its path, empty when it could not be made.
    std::string (*makePrivateFolder)(const std::string& prefix);
    // Removes a file, never a folder.
    bool (*removeFile)(const std::string& path);
    // Removes a folder only when it is empty.
    bool (*removeFolder)(const std::string& path);
    // Puts the file in place of `to` in one step: `to` is replaced whole, or
    // nothing changes.
    bool (*replaceFile)(const std::string& from, const std::string& to);
    // The files in the item (itself, or at any depth in a folder) that
    // cannot be opened for reading: locked by another program, or not
    // readable by this user. Links are not followed.
    std::vector<std::string> (*unreadableWithin)(const std::string& item);
};

// The record of the system this program was built for.
const Platform& hostPlatform();

}  // namespace tarvrk
