// A platform record over an in-memory system: a set of existing paths, an
// environment, a console that is captured, and a child runner that records
// each command and answers with a scripted status. Everything the front end
// does lands, in order, in `events`.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontend/platform.h"

namespace tarvrk {

struct FakeSystem {
    // Paths that exist; they are files unless `kinds` says otherwise.
    std::set<std::string> entries;
    std::map<std::string, ItemKind> kinds;           // ItemMissing hides an entry
    std::map<std::string, std::string> otherInside;  // folder -> a pipe inside it
    std::map<std::string, std::string> fullPaths;    // what "." and ".." stand for
    std::map<std::string, std::string> environment;
    // Status of the n-th child started; children past the end answer 0.
    std::vector<int> statuses;
    // A stop request arrives while the n-th child (from 1) runs; 0: never.
    size_t stopDuring = 0;
    bool keyboard = true;
    bool privateFolderFails = false;
    bool replaceFails = false;
    std::string moveFailsTo;  // a move to this path fails
    // Top-level names an unpack command leaves in the folder it runs in.
    std::vector<std::string> unpacked;
    std::map<std::string, std::string> linkTargets;  // archive links and what they lead to
    bool answerYes = false;
    // The built-in tar, when a test turns it on: what it was asked, and what
    // it answers.
    std::vector<PackJob> packJobs;
    std::vector<std::pair<ArgumentList, std::string>> unpackJobs;  // restore command, folder
    TarResult tarAnswer{0, std::string(), {}};

    // "clear", "out:..", "err:..", "run [folder] ..", "mkdir ..", "rename a > b",
    // "remove ..", "rmdir ..", "rmtree ..", "move a > b", "ask ..", "wait"
    std::vector<std::string> events;
    std::vector<std::string> probes;  // every path asked about by entryExists
    std::string out, err;
    size_t started = 0;
    char separator = '\\';
};

extern FakeSystem fake;

// Resets `fake` (unless told not to) and gives a record that works on it
// under the conventions.
Platform fakePlatform(const PathConventions& paths, bool reset = true);

// The same with a built-in tar in place of 7-Zip: a pack makes `packed`, an
// unpack leaves `unpacked` in its folder.
Platform fakePlatformWithTar(const PathConventions& paths);

// A command as it is logged: its arguments joined by '|'.
std::string joined(const ArgumentList& arguments);

// The events that start with the prefix, with the prefix taken off.
std::vector<std::string> eventsOf(const std::string& prefix);

// The events that touch the file system (mkdir, rename, remove, rmdir,
// rmtree, move).
std::vector<std::string> fileEvents();

}  // namespace tarvrk
