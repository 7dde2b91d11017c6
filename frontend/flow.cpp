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

const char defaultLevel = '3';

struct FlowState {
    const Platform* platform;
    std::string archiverCommand;  // empty when the built-in tar serves
    char level;
    // Folders this run made; they and all they hold go on every ending.
    std::vector<std::string> privateFolders;
    std::vector<std::string> notes;  // said once the run is over
    bool warned;                     // 7-Zip reported warnings on some step
    int replaceAnswer;               // -1 not asked yet, else the answer
};

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

bool builtInTar(const FlowState& flow) { return flow.platform->packTar != nullptr; }

void dropPrivateFolders(FlowState& flow) {
    const Platform& platform = *flow.platform;
    for (auto folder = flow.privateFolders.rbegin(); folder != flow.privateFolders.rend(); ++folder) {
        if (!platform.removeTree(*folder)) {
            printLine(platform, ConsoleErr, "Note: could not remove " + quoted(*folder) + ".");
        }
    }
    flow.privateFolders.clear();
}

void sayNotes(FlowState& flow) {
    for (const std::string& note : flow.notes) printLine(*flow.platform, ConsoleErr, note);
    flow.notes.clear();
}

// The error ending: nothing the run made stays. After a request to stop
// nobody is asked for a key.
int failRun(FlowState& flow, const std::vector<std::string>& lines, int status) {
    const Platform& platform = *flow.platform;
    dropPrivateFolders(flow);
    sayNotes(flow);
    if (const int stopStatus = platform.stopStatus()) {
        printEmptyLine(platform, ConsoleErr);
        printLine(platform, ConsoleErr, stoppedMessage);
        return stopStatus;
    }
    return finishWithPrompt(platform, lines, status);
}

int failRun(FlowState& flow, const std::string& message, int status) {
    return failRun(flow, std::vector<std::string>{message}, status);
}

// A private folder beside `place`, on its file system; empty on failure.
std::string newPrivateFolder(FlowState& flow, const std::string& place) {
    const std::string folder = flow.platform->makePrivateFolder(privateFolderPrefix(flow.platform->paths, place));
    if (!folder.empty()) flow.privateFolders.push_back(folder);
    return folder;
}

std::string privateFolderFailure(const std::string& place) {
    return "ERROR: Could not make a private folder beside " + quoted(place) + ".";
}

std::string inFolder(const PathConventions& paths, const std::string& folder, const std::string& name) {
    return folder + paths.separator + name;
}

int succeeded(FlowState& flow) {
    sayNotes(flow);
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

// Takes what the built-in tar said; false when the run has to end.
bool tarStep(FlowState& flow, const TarResult& result) {
    flow.notes.insert(flow.notes.end(), result.notes.begin(), result.notes.end());
    return result.status == 0 && flow.platform->stopStatus() == 0;
}

int tarFailure(FlowState& flow, const TarResult& result) {
    return failRun(flow, result.failure.empty() ? std::string("ERROR: Stopped.") : result.failure,
                   result.status ? result.status : 1);
}

// Restores the archive's tar into a private folder of its own; gives the
// tar's path, empty after a failure (then *ending holds the exit status).
std::string restoredTar(FlowState& flow, const std::string& archive, int* ending) {
    const PathConventions& paths = flow.platform->paths;
    const std::string holder = newPrivateFolder(flow, archive);
    if (holder.empty()) {
        *ending = failRun(flow, privateFolderFailure(archive), 1);
        return std::string();
    }
    const std::string tar = inFolder(paths, holder, tarOfArchive(nameOf(paths, archive)));
    int status;
    if (!compressorStep(flow, restoreCommand(paths, archive, tar), &status)) {
        *ending = failRun(flow, compressorFailureMessage(status), status);
        return std::string();
    }
    return tar;
}

// Moves everything unpacked into `unpacked` to `destination`, whole or not at
// all: an entry that is there already stops it before anything moves, unless
// the user, asked once, lets the archive replace such entries.
int moveIntoPlace(FlowState& flow, const std::string& archive, const std::string& unpacked,
                  const std::string& destination) {
    const Platform& platform = *flow.platform;
    const PathConventions& paths = platform.paths;
    const std::vector<std::string> names = platform.folderEntries(unpacked);
    std::vector<std::string> existing;
    for (const std::string& name : names) {
        if (platform.entryExists(destination + name)) existing.push_back(name);
    }
    std::vector<std::pair<std::string, std::string>> moved;  // from, to
    auto undo = [&] {
        for (auto move = moved.rbegin(); move != moved.rend(); ++move) platform.moveNew(move->second, move->first);
    };
    if (!existing.empty()) {
        const std::string first = quoted(destination + existing[0]);
        if (flow.replaceAnswer < 0 && platform.hasKeyboard()) {
            std::string question = first + " already exists";
            if (existing.size() > 1) question += ", and " + std::to_string(existing.size() - 1) + " more";
            flow.replaceAnswer = platform.askYesNo(question + ". Replace what the archives hold? [y/N] ") ? 1 : 0;
        }
        if (flow.replaceAnswer != 1) {
            return failRun(flow, "ERROR: " + first + " already exists; nothing was unpacked.", 1);
        }
        // The old entries wait in a private folder until the new are in place.
        const std::string old = newPrivateFolder(flow, archive);
        if (old.empty()) return failRun(flow, privateFolderFailure(destination), 1);
        for (const std::string& name : existing) {
            if (!platform.moveNew(destination + name, inFolder(paths, old, name))) {
                undo();
                return failRun(flow, "ERROR: Could not move " + quoted(destination + name) + " aside.", 1);
            }
            moved.emplace_back(destination + name, inFolder(paths, old, name));
        }
    }
    for (const std::string& name : names) {
        if (platform.stopStatus() || !platform.moveNew(inFolder(paths, unpacked, name), destination + name)) {
            undo();
            return failRun(flow, "ERROR: Could not move " + quoted(destination + name) + " into place.", 1);
        }
        moved.emplace_back(inFolder(paths, unpacked, name), destination + name);
    }
    return 0;
}

// Unpacks the archive into a private folder beside it, then moves what it
// held into the archive's folder.
int extractArchive(FlowState& flow, const std::string& archive) {
    const Platform& platform = *flow.platform;
    const PathConventions& paths = platform.paths;
    const std::string unpacked = newPrivateFolder(flow, archive);
    if (unpacked.empty()) return failRun(flow, privateFolderFailure(archive), 1);
    if (builtInTar(flow)) {
        const TarResult result = platform.unpackTar(restoreCommand(paths, archive, standardStream), unpacked);
        if (!tarStep(flow, result)) return tarFailure(flow, result);
    } else {
        int ending = 0;
        const std::string tar = restoredTar(flow, archive, &ending);
        if (tar.empty()) return ending;
        // The child runs in the unpacking folder, a sibling of the tar's.
        const std::string holder = tar.substr(0, lastSeparator(paths, tar) - 1);
        const std::string tarFromThere =
            std::string("..") + paths.separator + nameOf(paths, holder) + paths.separator + nameOf(paths, tar);
        int status;
        if (!archiverStep(flow, unpackCommand(paths, flow.archiverCommand, tarFromThere), unpacked, &status)) {
            return failRun(flow, archiverFailureMessage(status), status);
        }
    }
    if (const int ending = moveIntoPlace(flow, archive, unpacked, folderOf(paths, archive))) return ending;
    dropPrivateFolders(flow);
    return 0;
}

int listArchive(FlowState& flow, const std::string& archive) {
    const Platform& platform = *flow.platform;
    const PathConventions& paths = platform.paths;
    if (builtInTar(flow)) {
        const TarResult result = platform.listTar(restoreCommand(paths, archive, standardStream));
        if (!tarStep(flow, result)) return tarFailure(flow, result);
        return 0;
    }
    int ending = 0;
    const std::string tar = restoredTar(flow, archive, &ending);
    if (tar.empty()) return ending;
    int status;
    if (!archiverStep(flow, listCommand(paths, flow.archiverCommand, tar), std::string(), &status)) {
        return failRun(flow, archiverFailureMessage(status), status);
    }
    dropPrivateFolders(flow);
    return 0;
}

int eachArchive(FlowState& flow, const std::vector<std::string>& archives, bool list) {
    for (const std::string& archive : archives) {
        if (const int ending = list ? listArchive(flow, archive) : extractArchive(flow, archive)) return ending;
    }
    return succeeded(flow);
}

// Gathers the items into a tar, compresses it in a private folder beside the
// archive, and only then puts the archive in place.
int compressItems(FlowState& flow, const std::vector<std::string>& items, bool several) {
    const Platform& platform = *flow.platform;
    const PathConventions& paths = platform.paths;
    std::vector<std::string> named, stored;
    for (const std::string& item : items) {
        named.push_back(namedItem(platform, item));
        if (named.back().empty()) {
            return failRun(flow, "ERROR: Could not find the folder that " + quoted(item) + " stands for.", 1);
        }
        stored.push_back(nameOf(paths, withoutTrailingSeparators(paths, named.back())));
        if (stored.back().empty() || stored.back() == std::string(1, paths.separator)) {
            return failRun(flow, "ERROR: " + quoted(item) + " has no name to call the archive by.", 1);
        }
    }
    // Each item is stored under its last path part: two alike would make one.
    for (size_t i = 0; i < stored.size(); ++i) {
        for (size_t j = i + 1; j < stored.size(); ++j) {
            if (sameStoredName(paths, stored[i], stored[j])) {
                return failRun(flow,
                               "ERROR: " + quoted(items[i]) + " and " + quoted(items[j]) + " would both be stored as " +
                                   quoted(stored[j]) + "; archive them apart.",
                               1);
            }
        }
    }
    const std::string first = withoutTrailingSeparators(paths, named[0]);
    const std::string archiveBase = several ? folderOf(paths, first) + "Archive" : first;
    const std::string archive = archiveBase + ".tvrk";
    // A link named like the archive stays; what it leads to is replaced.
    const std::string target = platform.linkTarget(archive);
    const ItemKind inTheWay = platform.itemKind(target, false);
    if (inTheWay == ItemFolder || inTheWay == ItemOther) {
        return failRun(flow, "ERROR: " + quoted(target) + " is in the way: it is not a file.", 1);
    }

    const std::string folder = newPrivateFolder(flow, target);
    if (folder.empty()) return failRun(flow, privateFolderFailure(target), 1);
    std::string packed;
    if (builtInTar(flow)) {
        packed = inFolder(paths, folder, "archive.tvrk");
        printEmptyLine(platform, ConsoleOut);
        // A folder named by "." or ".." is the folder, even when its path
        // reaches it through a link: a trailing separator says so.
        std::vector<std::string> followed = named;
        for (size_t i = 0; i < items.size(); ++i) {
            if (namesDotFolder(paths, items[i])) followed[i] += paths.separator;
        }
        const PackJob job{
            followed, stored, {folder, target}, compressCommand(paths, flow.level, standardStream, packed)};
        const TarResult result = platform.packTar(job);
        if (!tarStep(flow, result)) return tarFailure(flow, result);
    } else {
        const std::string tar = inFolder(paths, folder, nameOf(paths, archiveBase) + ".tar");
        packed = inFolder(paths, folder, nameOf(paths, archive));
        int status;
        for (const std::string& item : named) {
            if (!archiverStep(flow, addCommand(paths, flow.archiverCommand, tar, item), std::string(), &status)) {
                return failRun(flow, archiverFailureMessage(status), status);
            }
        }
        printEmptyLine(platform, ConsoleOut);
        if (!compressorStep(flow, compressCommand(paths, flow.level, tar, packed), &status)) {
            return failRun(flow, compressorFailureMessage(status), status);
        }
    }
    if (platform.stopStatus()) return failRun(flow, stoppedMessage, 1);
    if (!platform.replaceFile(packed, target)) {
        return failRun(flow, "ERROR: Could not put the archive in place as " + quoted(target) + ".", 1);
    }
    dropPrivateFolders(flow);
    return succeeded(flow);
}

bool isOnly(const ArgumentList& arguments, const char* shortName, const char* longName) {
    return arguments.size() == 1 && (arguments[0] == shortName || arguments[0] == longName);
}

bool isLevel(const std::string& argument) {
    return argument.size() == 2 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '7';
}

}  // namespace

int runTarVrk(const Platform& platform, const ArgumentList& given) {
    if (given.empty()) {
        printUsage(platform, ConsoleErr);
        return 2;
    }
    if (isOnly(given, "-h", "--help")) {
        printUsage(platform, ConsoleOut);
        return 0;
    }
    if (isOnly(given, "-V", "--version")) {
        printVersion(platform);
        return 0;
    }

    // Options come first; everything after them is a name.
    FlowState flow{&platform, std::string(), defaultLevel, {}, {}, false, -1};
    bool list = false;
    size_t optionCount = 0;
    for (; optionCount < given.size(); ++optionCount) {
        const std::string& option = given[optionCount];
        if (isLevel(option)) {
            flow.level = option[1];
        } else if (option == "--list" || option == "-l") {
            list = true;
        } else {
            break;
        }
    }
    const ArgumentList arguments(given.begin() + optionCount, given.end());
    if (arguments.empty()) {
        printUsage(platform, ConsoleErr);
        return 2;
    }

    if (!list) showTitle(platform);
    if (arguments[0].empty()) return failRun(flow, "ERROR: No files or folders to compress.", 1);
    // An empty name would once have ended the list and dropped every name
    // after it without a word.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].empty()) {
            return failRun(flow, "ERROR: Argument " + std::to_string(i + 1) + " is empty; it names nothing.", 1);
        }
    }
    if (!builtInTar(flow) && !locateArchiver(platform, &flow.archiverCommand)) {
        return failRun(flow, archiverNotFoundMessage(platform.paths), 1);
    }
    if (!locateCompressor(platform)) return failRun(flow, compressorNotFoundMessage(platform.paths), 1);

    // The first argument decides the direction; the other kind is passed over.
    const bool extract = list || isArchiveName(arguments[0]);
    std::vector<std::string> chosen;
    for (const std::string& argument : arguments) {
        if (isArchiveName(argument) == extract) chosen.push_back(argument);
    }
    if (chosen.empty()) return failRun(flow, "ERROR: No archive to list.", 1);
    // Everything is checked before anything is created.
    for (const std::string& path : chosen) {
        const std::string problem =
            extract ? checkArchive(platform, path) : checkItem(platform, path, builtInTar(flow));
        if (!problem.empty()) return failRun(flow, problem, 1);
    }
    return extract ? eachArchive(flow, chosen, list) : compressItems(flow, chosen, arguments.size() > 1);
}

}  // namespace tarvrk
