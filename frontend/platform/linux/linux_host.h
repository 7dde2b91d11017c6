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
// started directly with its argument list; no shell ever sees the arguments.
std::string findProgram(const std::string& name);
int startAndWait(const ArgumentList& arguments);

std::string readEnvironment(const char* name);
void writeEnvironment(const char* name, const std::string& value);

// Any entry counts, a dangling symbolic link included: it would still be
// written through.
bool entryExists(const std::string& path);
// Removes a file, never a folder.
bool removeFile(const std::string& path);

}  // namespace linuxhost
}  // namespace tarvrk
