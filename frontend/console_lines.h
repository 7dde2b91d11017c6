// Lines the front end writes between and around its children's output.
#pragma once
#include <string>

#include "frontend/platform.h"

namespace tarvrk {

void printLine(const Platform& platform, ConsoleStream stream, const std::string& text);
void printEmptyLine(const Platform& platform, ConsoleStream stream);

// Clears the console window and prints the title, a notice and an empty line.
void showTitle(const Platform& platform);

}  // namespace tarvrk
