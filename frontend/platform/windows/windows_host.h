// The Windows services behind the platform record. Declared here so that tests
// can exercise them one by one. Text crosses this layer as UTF-8 and meets the
// system as UTF-16.
#pragma once
#include <string>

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
// (never in the current folder unless PATH lists it) and started directly;
// no command interpreter sees the arguments.
std::string findProgram(const std::string& name);
// One argument as the C runtime's start-up splitting reads it back.
std::wstring quotedArgument(const std::wstring& argument);
int startAndWait(const ArgumentList& arguments);

std::string readEnvironment(const char* name);
void writeEnvironment(const char* name, const std::string& value);

// Any entry counts, file or folder, whatever its attributes.
bool entryExists(const std::string& path);
// Removes a file, never a folder.
bool removeFile(const std::string& path);

}  // namespace windowshost
}  // namespace tarvrk
