// How a run ends when something went wrong, and what it says then.
#pragma once
#include <string>
#include <vector>

#include "frontend/platform.h"

namespace tarvrk {

// The error ending: prints the lines, then, when someone is at the keyboard,
// the prompt, and waits for a key. Gives the process's exit status for the
// status the run ends on: that status when it fits in 1..255, else 1, so that
// an error never ends with 0.
int finishWithPrompt(const Platform& platform, const std::vector<std::string>& lines, int status);
int finishWithPrompt(const Platform& platform, const std::string& message, int status);

// 0 is success and 1 a warning (a file that could not be read, say): the run
// goes on, and ends with the warnings message.
bool archiverSucceeded(int status);
bool archiverWarned(int status);

std::string archiverFailureMessage(int status);
std::string compressorFailureMessage(int status);
extern const char* const archiverWarningsMessage;
extern const char* const stoppedMessage;

}  // namespace tarvrk
