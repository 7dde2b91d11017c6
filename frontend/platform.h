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

// A child program and its arguments; the first element is its bare name.
using ArgumentList = std::vector<std::string>;

struct Platform {
    PathConventions paths;
    void (*clearConsole)();
    void (*writeConsole)(ConsoleStream stream, const std::string& text);
    // False when nobody can answer a key prompt (no terminal on the input).
    bool (*hasKeyboard)();
    void (*waitForKey)();
    // Starts the program found under the bare name, passes each argument
    // through untouched and waits; -1 when it could not be started.
    int (*startAndWait)(const ArgumentList& arguments);
    std::string (*readEnvironment)(const char* name);  // unset reads as empty
    void (*writeEnvironment)(const char* name, const std::string& value);
    bool (*entryExists)(const std::string& path);
    bool (*removeFile)(const std::string& path);
};

// The record of the system this program was built for.
const Platform& hostPlatform();

}  // namespace tarvrk
