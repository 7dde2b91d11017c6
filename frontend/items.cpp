/*
 * Turns what platform.itemKind reports into the message that ends a run, or empty when the
 * argument may go ahead; each check gives at most one message, the first problem it meets.
 * namedItem swaps a path ending in a dot for the folder's full path.
 */
#include "frontend/items.h"

#include "frontend/paths.h"

namespace tarvrk {

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string notThere(const std::string& path) { return "ERROR: " + quoted(path) + " does not exist."; }

std::string notAnItem(const std::string& path) {
    return "ERROR: " + quoted(path) + " is not a regular file, folder or symbolic link.";
}

}  // namespace

std::string checkItem(const Platform& platform, const std::string& item, bool storesOthers) {
    // Looked at without following links, so a link falls to the default case and is accepted as a
    // link, wherever it leads.
    switch (platform.itemKind(item, false)) {
        case ItemMissing:
            return notThere(item);
        case ItemOther:
            return notAnItem(item);
        case ItemFolder: {
            if (storesOthers) return std::string();
            // Walks the whole folder; the message names the one pipe, device or socket the walk
            // reports.
            const std::string inside = platform.otherEntryWithin(item);
            return inside.empty() ? std::string() : notAnItem(inside);
        }
        default:
            return std::string();
    }
}

std::string checkArchive(const Platform& platform, const std::string& archive) {
    switch (platform.itemKind(archive, true)) {
        case ItemFile:
            return std::string();
        case ItemMissing:
            // Following the link found nothing, so the entry itself is looked at to tell a
            // dangling link from a path with nothing at all.
            return platform.itemKind(archive, false) == ItemLink
                       ? "ERROR: " + quoted(archive) + " is a symbolic link that leads nowhere."
                       : notThere(archive);
        default:
            return "ERROR: " + quoted(archive) + " is not a file.";
    }
}

std::string namedItem(const Platform& platform, const std::string& item) {
    if (!namesDotFolder(platform.paths, item)) return item;
    return platform.fullPath(item);
}

}  // namespace tarvrk
