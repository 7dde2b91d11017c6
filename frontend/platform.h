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
    bool caseBlindNames;                 // "A" and "a" name the same entry
};

enum ConsoleStream { ConsoleOut, ConsoleErr };

// What a path names. Other: anything that is not a regular file, a folder or
// a symbolic link (a pipe, a device, a socket).
enum ItemKind { ItemMissing, ItemFile, ItemFolder, ItemLink, ItemOther };

// A child program and its arguments; the first element is its bare name.
using ArgumentList = std::vector<std::string>;

// What the built-in tar reader and writer report back.
struct TarResult {
    int status;                      // 0 done; otherwise the run's exit status
    std::string failure;             // what went wrong, when status is not 0
    std::vector<std::string> notes;  // entries skipped or changed, said after the run
};

// Making an archive with the built-in tar writer: each item goes in under
// its stored name; the tar is piped into the compressor, which writes
// `packed`. `skipped` are paths never to enter the tar (the private folder,
// the archive itself).
struct PackJob {
    std::vector<std::string> items;
    std::vector<std::string> storedNames;
    std::vector<std::string> skipped;
    ArgumentList compressor;  // reads the tar on its standard input
};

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
    // Removes the entry and, for a folder, everything in it; never follows a
    // link. True when nothing of it is left.
    bool (*removeTree)(const std::string& path);
    // Renames an entry of any kind, only when `to` does not exist yet.
    bool (*moveNew)(const std::string& from, const std::string& to);
    // The names in a folder (not "." or ".."); empty when unreadable.
    std::vector<std::string> (*folderEntries)(const std::string& folder);
    // The path a chain of symbolic links ends at (the path itself when it is
    // no link): an archive is written there, so that the link stays.
    std::string (*linkTarget)(const std::string& path);
    // A yes-or-no question on the console; false unless the answer is yes.
    bool (*askYesNo)(const std::string& question);

    // The built-in tar writer and reader; null where 7-Zip makes and reads
    // the tar instead. Stops requested meanwhile stop the child too.
    TarResult (*packTar)(const PackJob& job);
    // Restores the archive through the compressor command (which writes the
    // tar to its standard output) and unpacks it into `folder`, which is new
    // and empty; refuses any member that would land outside it.
    TarResult (*unpackTar)(const ArgumentList& restore, const std::string& folder);
    // Prints the members of the restored tar: size, time and name.
    TarResult (*listTar)(const ArgumentList& restore);
};

// The record of the system this program was built for.
const Platform& hostPlatform();

}  // namespace tarvrk
