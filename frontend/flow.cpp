#include "frontend/flow.h"

#include <optional>
#include <string>

#include "frontend/commands.h"
#include "frontend/console_lines.h"
#include "frontend/ending.h"
#include "frontend/paths.h"
#include "frontend/tools.h"

namespace tarvrk {

namespace {

struct FlowState {
    const Platform* platform;
    const ArgumentList* arguments;
    std::string archiverCommand;
    size_t argumentIndex;  // 1 is the first argument after the program name
    std::string archiveBase;
    std::string currentItem;
    int lastStatus;
};

// The list ends at the first missing or empty argument.
std::string argumentAt(const FlowState& flow, size_t index) {
    return index <= flow.arguments->size() ? (*flow.arguments)[index - 1] : std::string();
}

// Moves to the next argument of the wanted kind, passing over the others;
// false at the end of the list.
bool nextArgument(FlowState& flow, bool wantArchive) {
    for (;;) {
        flow.currentItem = argumentAt(flow, ++flow.argumentIndex);
        if (flow.currentItem.empty()) return false;
        if (isArchiveName(flow.currentItem) == wantArchive) return true;
    }
}

int finish(FlowState& flow, const std::string& message, int status) {
    flow.lastStatus = status;
    return finishWithPrompt(*flow.platform, message, status);
}

// Restores and unpacks the current archive; gives an exit status when the run
// has to end here.
std::optional<int> extractArchive(FlowState& flow) {
    const Platform& platform = *flow.platform;
    const std::string tar = tarOfArchive(flow.currentItem);
    // Restoring would overwrite this file and unpacking would then delete it.
    if (fileExists(platform, tar)) {
        return finish(
            flow, "ERROR: \"" + tar + "\" already exists; move it away to extract \"" + flow.currentItem + "\".", 1);
    }
    const int restored = runCommand(platform, restoreCommand(platform.paths, flow.currentItem));
    if (restored != 0) return finish(flow, compressorFailureMessage(restored), restored);

    flow.lastStatus = runCommand(platform, unpackCommand(platform.paths, flow.archiverCommand, flow.currentItem));
    if (!archiverSucceeded(flow.lastStatus)) {
        return finish(flow, archiverFailureMessage(flow.lastStatus), flow.lastStatus);
    }
    platform.removeFile(tar);  // a tar left behind is harmless, so no message
    return std::nullopt;
}

int extractArchives(FlowState& flow) {
    do {
        if (std::optional<int> ending = extractArchive(flow)) return *ending;
    } while (nextArgument(flow, true));
    return 0;
}

int compressItems(FlowState& flow) {
    const Platform& platform = *flow.platform;
    const std::string first = argumentAt(flow, 1);
    flow.archiveBase = argumentAt(flow, 2).empty() ? first : folderOf(platform.paths, first) + "Archive";
    flow.currentItem = first;
    do {
        flow.lastStatus =
            runCommand(platform, addCommand(platform.paths, flow.archiverCommand, flow.archiveBase, flow.currentItem));
        if (!archiverSucceeded(flow.lastStatus)) {
            return finish(flow, archiverFailureMessage(flow.lastStatus), flow.lastStatus);
        }
    } while (nextArgument(flow, false));

    printEmptyLine(platform, ConsoleOut);
    const int compressed = runCommand(platform, compressCommand(platform.paths, flow.archiveBase));
    // The tar is all there is of the items until the archive is whole.
    if (compressed != 0) return finish(flow, compressorFailureMessage(compressed), compressed);
    platform.removeFile(flow.archiveBase + ".tar");
    return 0;
}

}  // namespace

int runTarVrk(const Platform& platform, const ArgumentList& arguments) {
    FlowState flow{&platform, &arguments, std::string(), 1, std::string(), std::string(), 0};
    showTitle(platform);
    flow.currentItem = argumentAt(flow, 1);
    if (flow.currentItem.empty()) {
        return finish(flow, "ERROR: No files or folders to compress.", 1);
    }
    if (!locateArchiver(platform, &flow.archiverCommand)) {
        return finish(flow, archiverNotFoundMessage(platform.paths), 1);
    }
    if (!locateCompressor(platform)) {
        return finish(flow, compressorNotFoundMessage(platform.paths), 1);
    }
    flow.argumentIndex = 1;
    return isArchiveName(flow.currentItem) ? extractArchives(flow) : compressItems(flow);
}

}  // namespace tarvrk
