#include "frontend/flow.h"

#include <string>
#include <vector>

#include "frontend/commands.h"
#include "frontend/console_lines.h"
#include "frontend/ending.h"
#include "frontend/items.h"
#include "frontend/paths.h"
#include "frontend/tools.h"
#include "frontend/usage.h"

namespace tarvrk {

namespace {

struct FlowState {
    const Platform* platform;
    const ArgumentList* arguments;
    std::string archiverCommand;
    // The private folder of the archive being made or extracted, and the tar
    // in it; empty between archives.
    std::string privateFolder;
    std::string tar;
    bool warned;  // 7-Zip reported warnings on some step
};

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The error ending. What the private folder holds stays for inspection and
// is named; an empty one goes. After a request to stop nobody is asked for a
// key.
int failRun(FlowState& flow, std::vector<std::string> lines, int status) {
    const Platform& platform = *flow.platform;
    if (!flow.privateFolder.empty() && !platform.removeFolder(flow.privateFolder)) {
        std::string kept = "The intermediate folder " + quoted(flow.privateFolder) + " is kept";
        if (platform.entryExists(flow.tar)) kept += ", with " + quoted(flow.tar) + " in it";
        lines.push_back(kept + ".");
    }
    if (const int stopStatus = platform.stopStatus()) {
        lines[0] = stoppedMessage;
        printEmptyLine(platform, ConsoleErr);
        for (const std::string& line : lines) printLine(platform, ConsoleErr, line);
        return stopStatus;
    }
    return finishWithPrompt(platform, lines, status);
}

int failRun(FlowState& flow, const std::string& message, int status) {
    return failRun(flow, std::vector<std::string>{message}, status);
}

bool startPrivateFolder(FlowState& flow, const std::string& archive, const std::string& tarName) {
    const Platform& platform = *flow.platform;
    flow.privateFolder = platform.makePrivateFolder(privateFolderPrefix(platform.paths, archive));
    if (flow.privateFolder.empty()) return false;
    flow.tar = flow.privateFolder + platform.paths.separator + tarName;
    return true;
}

// The archive is done: its tar and private folder go.
void endPrivateFolder(FlowState& flow) {
    const Platform& platform = *flow.platform;
    platform.removeFile(flow.tar);
    if (!platform.removeFolder(flow.privateFolder)) {
        printLine(platform, ConsoleErr, "Note: could not remove " + quoted(flow.privateFolder) + ".");
    }
    flow.privateFolder.clear();
    flow.tar.clear();
}

int succeeded(FlowState& flow) {
    return flow.warned ? finishWithPrompt(*flow.platform, archiverWarningsMessage, 1) : 0;
}

// Runs an archiver step; false when the run has to end.
bool archiverStep(FlowState& flow, const ArgumentList& command, const std::string& folder, int* status) {
    *status = runCommand(*flow.platform, command, folder);
    flow.warned |= archiverWarned(*status);
    return archiverSucceeded(*status) && flow.platform->stopStatus() == 0;
}

bool compressorStep(FlowState& flow, const ArgumentList& command, int* status) {
    *status = runCommand(*flow.platform, command);
    return *status == 0 && flow.platform->stopStatus() == 0;
}

std::string privateFolderFailure(const std::string& archive) {
    return "ERROR: Could not make a private folder beside " + quoted(archive) + ".";
}

// Restores the archive's tar in a private folder beside it and unpacks it
// into the archive's folder.
int extractArchive(FlowState& flow, const std::string& archive) {
    const Platform& platform = *flow.platform;
    const PathConventions& paths = platform.paths;
    const std::string tarName = tarOfArchive(nameOf(paths, archive));
    if (!startPrivateFolder(flow, archive, tarName)) return failRun(flow, privateFolderFailure(archive), 1);
    int status;
    if (!compressorStep(flow, restoreCommand(paths, archive, flow.tar), &status)) {
        return failRun(flow, compressorFailureMessage(status), status);
    }
    const std::string tarFromFolder = nameOf(paths, flow.privateFolder) + paths.separator + tarName;
    if (!archiverStep(flow, unpackCommand(paths, flow.archiverCommand, tarFromFolder), folderOf(paths, archive),
                      &status)) {
        return failRun(flow, archiverFailureMessage(status), status);
    }
    endPrivateFolder(flow);
    return 0;
}

int extractArchives(FlowState& flow, const std::vector<std::string>& archives) {
    for (const std::string& archive : archives) {
        if (const int ending = extractArchive(flow, archive)) return ending;
    }
    return succeeded(flow);
}

// Gathers the items into a tar in a private folder beside the archive,
// compresses it there, and only then puts the archive in place.
int compressItems(FlowState& flow, const std::vector<std::string>& items) {
    const Platform& platform = *flow.platform;
    const PathConventions& paths = platform.paths;
    std::vector<std::string> named;
    for (const std::string& item : items) {
        named.push_back(namedItem(platform, item));
        if (named.back().empty()) {
            return failRun(flow, "ERROR: Could not find the folder that " + quoted(item) + " stands for.", 1);
        }
    }
    const std::string first = withoutTrailingSeparators(paths, named[0]);
    if (nameOf(paths, first).empty()) {
        return failRun(flow, "ERROR: " + quoted(items[0]) + " has no name to call the archive by.", 1);
    }
    const std::string archiveBase = flow.arguments->size() > 1 ? folderOf(paths, first) + "Archive" : first;
    const std::string archive = archiveBase + ".tvrk";
    const ItemKind inTheWay = platform.itemKind(archive, false);
    if (inTheWay == ItemFolder || inTheWay == ItemOther) {
        return failRun(flow, "ERROR: " + quoted(archive) + " is in the way: it is not a file.", 1);
    }

    if (!startPrivateFolder(flow, archive, nameOf(paths, archiveBase) + ".tar")) {
        return failRun(flow, privateFolderFailure(archive), 1);
    }
    int status;
    for (const std::string& item : named) {
        if (!archiverStep(flow, addCommand(paths, flow.archiverCommand, flow.tar, item), std::string(), &status)) {
            return failRun(flow, archiverFailureMessage(status), status);
        }
    }
    // A file left out is no archive of what was asked for: the run stops
    // before anything replaces an archive already there.
    if (flow.warned) {
        std::vector<std::string> lines{"ERROR: 7-Zip could not read everything; no archive was written."};
        for (const std::string& item : named) {
            for (const std::string& file : platform.unreadableWithin(item)) {
                lines.push_back("Could not read " + quoted(file) + ".");
            }
        }
        return failRun(flow, lines, 1);
    }
    printEmptyLine(platform, ConsoleOut);
    const std::string packed = flow.privateFolder + paths.separator + nameOf(paths, archive);
    if (!compressorStep(flow, compressCommand(paths, flow.tar, packed), &status)) {
        return failRun(flow, compressorFailureMessage(status), status);
    }
    const bool replacing = platform.entryExists(archive);
    if (!platform.replaceFile(packed, archive)) {
        return failRun(flow, "ERROR: Could not put the archive in place as " + quoted(archive) + ".", 1);
    }
    if (replacing) printLine(platform, ConsoleErr, "Replaced the archive " + quoted(archive) + " that was there.");
    endPrivateFolder(flow);
    return succeeded(flow);
}

bool isOnly(const ArgumentList& arguments, const char* shortName, const char* longName) {
    return arguments.size() == 1 && (arguments[0] == shortName || arguments[0] == longName);
}

}  // namespace

int runTarVrk(const Platform& platform, const ArgumentList& arguments) {
    if (arguments.empty()) {
        printUsage(platform, ConsoleErr);
        return 2;
    }
    if (isOnly(arguments, "-h", "--help")) {
        printUsage(platform, ConsoleOut);
        return 0;
    }
    if (isOnly(arguments, "-V", "--version")) {
        printVersion(platform);
        return 0;
    }

    FlowState flow{&platform, &arguments, std::string(), std::string(), std::string(), false};
    showTitle(platform);
    if (arguments[0].empty()) return failRun(flow, "ERROR: No files or folders to compress.", 1);
    // An empty name would once have ended the list and dropped every name
    // after it without a word.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].empty()) {
            return failRun(flow, "ERROR: Argument " + std::to_string(i + 1) + " is empty; it names nothing.", 1);
        }
    }
    if (!locateArchiver(platform, &flow.archiverCommand)) {
        return failRun(flow, archiverNotFoundMessage(platform.paths), 1);
    }
    if (!locateCompressor(platform)) return failRun(flow, compressorNotFoundMessage(platform.paths), 1);

    // The first argument decides the direction; the other kind is passed over.
    const bool extract = isArchiveName(arguments[0]);
    std::vector<std::string> chosen, skipped;
    for (const std::string& argument : arguments) {
        (isArchiveName(argument) == extract ? chosen : skipped).push_back(argument);
    }
    // Everything is checked before anything is created.
    for (const std::string& path : chosen) {
        const std::string problem = extract ? checkArchive(platform, path) : checkItem(platform, path);
        if (!problem.empty()) return failRun(flow, problem, 1);
    }
    for (const std::string& argument : skipped) {
        printLine(platform, ConsoleErr,
                  "Skipping " + quoted(argument) +
                      (extract ? ": it is no .tvrk archive, and this run extracts."
                               : ": it is a .tvrk archive, and this run archives."));
    }
    return extract ? extractArchives(flow, chosen) : compressItems(flow, chosen);
}

}  // namespace tarvrk
