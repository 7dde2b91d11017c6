/*
 * Ends failing runs and words the failures of the two child programs. finishWithPrompt writes its
 * lines to the error stream, waits for a key only when the platform reports a keyboard, and turns
 * the run's status into an exit status. The status helpers sort 7-Zip's codes into success,
 * warning and failure, and the message builders add a meaning for the codes they know.
 */
#include "frontend/ending.h"

#include "frontend/console_lines.h"

namespace tarvrk {

namespace {

const char* archiverStatusMeaning(int status) {
    switch (status) {
        case -1:
            return "Could not be started";
        case 2:
            return "Fatal error";
        case 7:
            return "Command line error";
        case 8:
            return "Not enough memory";
        case 255:
            return "Stopped by the user";
        default:
            return nullptr;
    }
}

std::string failureMessage(const char* program, int status, const char* meaning) {
    std::string message = std::string("ERROR: ") + program + " returned error code " + std::to_string(status);
    // With "7-Zip" and 2 this gives "ERROR: 7-Zip returned error code 2 (Fatal error)."; an
    // unknown code such as 3 gets no parenthesis.
    if (meaning) message += std::string(" (") + meaning + ")";
    return message + ".";
}

}  // namespace

const char* const archiverWarningsMessage = "ERROR: 7-Zip reported warnings; see its messages above.";
const char* const stoppedMessage = "ERROR: Stopped on request.";

int finishWithPrompt(const Platform& platform, const std::vector<std::string>& lines, int status) {
    printEmptyLine(platform, ConsoleErr);
    for (const std::string& line : lines) printLine(platform, ConsoleErr, line);
    // With no terminal on the input a prompt would wait for ever.
    if (platform.hasKeyboard()) {
        for (int i = 0; i < 4; ++i) printEmptyLine(platform, ConsoleErr);
        printLine(platform, ConsoleErr, "Press any key to exit...");
        platform.waitForKey();
    }
    // Status 7 stays 7, while 0, -1 and 256 all give 1.
    return status >= 1 && status <= 255 ? status : 1;
}

int finishWithPrompt(const Platform& platform, const std::string& message, int status) {
    return finishWithPrompt(platform, std::vector<std::string>{message}, status);
}

bool archiverSucceeded(int status) { return status == 0 || status == 1; }

bool archiverWarned(int status) { return status == 1; }

std::string archiverFailureMessage(int status) {
    return failureMessage("7-Zip", status, archiverStatusMeaning(status));
}

std::string compressorFailureMessage(int status) {
    return failureMessage("vrk", status, status == -1 ? "Could not be started" : nullptr);
}

}  // namespace tarvrk
