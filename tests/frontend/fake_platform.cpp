#include "tests/frontend/fake_platform.h"

namespace tarvrk {

// Shared by every callback and every test in the process; only fakePlatform's reset clears it.
FakeSystem fake;

namespace {

void clearConsole() { fake.events.push_back("clear"); }

// Text goes both to the captured stream and to the event log, so tests can check content and order
// separately.
void writeConsole(ConsoleStream stream, const std::string& text) {
    (stream == ConsoleOut ? fake.out : fake.err) += text;
    fake.events.push_back((stream == ConsoleOut ? "out:" : "err:") + text);
}

bool hasKeyboard() { return fake.keyboard; }

void waitForKey() { fake.events.push_back("wait"); }

// Children leave what real ones would: the archiver's add command makes the
// tar unless it could not start, a successful compressor run makes its
// output.
int startAndWait(const ArgumentList& arguments, const std::string& folder) {
    // Logged as "run [folder] a|b|c", or "run a|b|c" when the child runs in the current folder.
    fake.events.push_back("run " + (folder.empty() ? std::string() : "[" + folder + "] ") + joined(arguments));
    // The n-th child started gets statuses[n]; once the list runs out, each further child answers
    // 0.
    const int status = fake.started < fake.statuses.size() ? fake.statuses[fake.started] : 0;
    ++fake.started;
    // A six-argument "u" command leaves its fourth argument, the tar, unless it returns -1 for
    // could not start; an add that reports failure still leaves the tar.
    if (arguments.size() == 6 && arguments[1] == "u" && status != -1) fake.entries.insert(arguments[4]);
    // vrk makes its last argument only when it returns 0.
    if (arguments[0] == "vrk" && status == 0) fake.entries.insert(arguments.back());
    // An unpack leaves the archive's top-level entries in its folder.
    if (arguments.size() > 1 && arguments[1] == "x" && status != -1) {
        for (const std::string& name : fake.unpacked) fake.entries.insert(folder + fake.separator + name);
    }
    return status;
}

// Returns 143 once `started` reaches stopDuring. With stopDuring 2, a query after the first child
// gives 0 and one after the second gives 143.
int stopStatus() { return fake.stopDuring != 0 && fake.started >= fake.stopDuring ? 143 : 0; }

std::string readEnvironment(const char* name) {
    auto found = fake.environment.find(name);
    return found == fake.environment.end() ? std::string() : found->second;
}

void writeEnvironment(const char* name, const std::string& value) { fake.environment[name] = value; }

// A `kinds` entry wins, so a path can be a folder, link or pipe, or be hidden as ItemMissing;
// otherwise any member of `entries` is a plain file.
ItemKind kindOf(const std::string& path) {
    auto found = fake.kinds.find(path);
    if (found != fake.kinds.end()) return found->second;
    return fake.entries.count(path) ? ItemFile : ItemMissing;
}

bool entryExists(const std::string& path) {
    fake.probes.push_back(path);
    return kindOf(path) != ItemMissing;
}

// Links lead to files.
ItemKind itemKind(const std::string& path, bool followLink) {
    // Without followLink, a link is reported as ItemLink.
    const ItemKind kind = kindOf(path);
    return followLink && kind == ItemLink ? ItemFile : kind;
}

std::string otherEntryWithin(const std::string& folder) {
    auto found = fake.otherInside.find(folder);
    return found == fake.otherInside.end() ? std::string() : found->second;
}

std::string fullPath(const std::string& path) {
    auto found = fake.fullPaths.find(path);
    return found == fake.fullPaths.end() ? std::string() : found->second;
}

std::string makePrivateFolder(const std::string& prefix) {
    if (fake.privateFolderFails) return std::string();
    // Unique names that tests can still spell: XXXXXX, then XXXXX2, ...
    std::string folder = prefix + "XXXXXX";
    // Only `kinds` is consulted, so a second folder made while the first still exists gets XXXXX2
    // and a third gets XXXXX3; removeTree drops the name from `kinds`, so it can be reused.
    for (char n = '2'; fake.kinds.count(folder); ++n) folder = prefix + "XXXXX" + n;
    fake.events.push_back("mkdir " + folder);
    fake.kinds[folder] = ItemFolder;
    return folder;
}

bool removeFile(const std::string& path) {
    fake.events.push_back("remove " + path);
    return fake.entries.erase(path) != 0;
}

bool removeFolder(const std::string& path) {
    const std::string inside = path + fake.separator;
    // A folder with any entry under it is refused with no event logged.
    for (const std::string& entry : fake.entries) {
        if (entry.compare(0, inside.size(), inside) == 0) return false;
    }
    fake.events.push_back("rmdir " + path);
    return fake.kinds.erase(path) != 0;
}

bool replaceFile(const std::string& from, const std::string& to) {
    // A refused replace logs nothing. A successful one overwrites `to` if it was already present,
    // and `kinds` is left alone.
    if (fake.replaceFails || !fake.entries.count(from)) return false;
    fake.events.push_back("rename " + from + " > " + to);
    fake.entries.erase(from);
    fake.entries.insert(to);
    return true;
}

bool underOrAt(const std::string& entry, const std::string& path) {
    // For example, "D:\a" matches "D:\a" and "D:\a\x" but not "D:\ab".
    return entry == path || entry.compare(0, path.size() + 1, path + fake.separator) == 0;
}

bool removeTree(const std::string& path) {
    // Always logged and always reported as done; only the top path's own `kinds` entry is dropped.
    fake.events.push_back("rmtree " + path);
    for (auto entry = fake.entries.begin(); entry != fake.entries.end();) {
        entry = underOrAt(*entry, path) ? fake.entries.erase(entry) : std::next(entry);
    }
    fake.kinds.erase(path);
    return true;
}

bool moveNew(const std::string& from, const std::string& to) {
    // A move onto anything that exists, or onto moveFailsTo, fails with no event logged.
    if (kindOf(to) != ItemMissing || to == fake.moveFailsTo) return false;
    fake.events.push_back("move " + from + " > " + to);
    // New names are collected first and added after the loop, so the walk over `entries` never
    // meets a name it has just made.
    std::set<std::string> moved;
    for (auto entry = fake.entries.begin(); entry != fake.entries.end();) {
        if (underOrAt(*entry, from)) {
            // The `from` prefix is swapped for `to`; for example, "F\p\a.txt" moved from "F\p" to
            // "D:\w\p" becomes "D:\w\p\a.txt".
            moved.insert(to + entry->substr(from.size()));
            entry = fake.entries.erase(entry);
        } else {
            ++entry;
        }
    }
    fake.entries.insert(moved.begin(), moved.end());
    return true;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    const std::string inside = folder + fake.separator;
    for (const std::string& entry : fake.entries) {
        // Only direct children qualify, meaning no separator after the prefix. They come out in
        // the set's sorted order.
        if (entry.compare(0, inside.size(), inside) == 0 &&
            entry.find(fake.separator, inside.size()) == std::string::npos) {
            names.push_back(entry.substr(inside.size()));
        }
    }
    return names;
}

std::string linkTarget(const std::string& path) {
    auto found = fake.linkTargets.find(path);
    // A path with no scripted target leads to itself.
    return found == fake.linkTargets.end() ? path : found->second;
}

bool askYesNo(const std::string& question) {
    fake.events.push_back("ask " + question);
    return fake.answerYes;
}

TarResult packTar(const PackJob& job) {
    fake.packJobs.push_back(job);
    // A successful pack leaves the compressor command's last argument, its output file.
    if (fake.tarAnswer.status == 0) fake.entries.insert(job.compressor.back());
    return fake.tarAnswer;
}

TarResult unpackTar(const ArgumentList& restore, const std::string& folder) {
    fake.unpackJobs.emplace_back(restore, folder);
    if (fake.tarAnswer.status == 0) {
        for (const std::string& name : fake.unpacked) fake.entries.insert(folder + fake.separator + name);
    }
    return fake.tarAnswer;
}

TarResult listTar(const ArgumentList&) { return fake.tarAnswer; }

}  // namespace

Platform fakePlatformWithTar(const PathConventions& paths) {
    // This resets `fake` first, then adds the three tar callbacks that fakePlatform leaves null.
    Platform platform = fakePlatform(paths);
    platform.packTar = packTar;
    platform.unpackTar = unpackTar;
    platform.listTar = listTar;
    return platform;
}

Platform fakePlatform(const PathConventions& paths, bool reset) {
    if (reset) fake = FakeSystem();
    fake.separator = paths.separator;
    // Aggregate order must follow the field order of Platform. The last three slots stay null
    // unless fakePlatformWithTar sets packTar, unpackTar and listTar afterwards.
    return Platform{paths,        clearConsole,     writeConsole,    hasKeyboard,       waitForKey,
                    startAndWait, stopStatus,       readEnvironment, writeEnvironment,  entryExists,
                    itemKind,     otherEntryWithin, fullPath,        makePrivateFolder, removeFile,
                    removeFolder, replaceFile,      removeTree,      moveNew,           folderEntries,
                    linkTarget,   askYesNo,         nullptr,         nullptr,           nullptr};
}

std::string joined(const ArgumentList& arguments) {
    std::string text;
    // For example, {"vrk", "3", "a.tar"} becomes "vrk|3|a.tar".
    for (size_t i = 0; i < arguments.size(); ++i) text += (i ? "|" : "") + arguments[i];
    return text;
}

std::vector<std::string> eventsOf(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& event : fake.events) {
        if (event.compare(0, prefix.size(), prefix) == 0) found.push_back(event.substr(prefix.size()));
    }
    return found;
}

std::vector<std::string> fileEvents() {
    std::vector<std::string> found;
    for (const std::string& event : fake.events) {
        // Every prefix ends in a space and none begins another, so each event is collected at most
        // once.
        for (const char* prefix : {"mkdir ", "rename ", "remove ", "rmdir ", "rmtree ", "move "}) {
            if (event.compare(0, std::string(prefix).size(), prefix) == 0) found.push_back(event);
        }
    }
    return found;
}

}  // namespace tarvrk
