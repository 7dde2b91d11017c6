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
    std::set<std::string> entries;
    std::map<std::string, std::string> environment;
    // Status of the n-th child started; children past the end answer 0.
    std::vector<int> statuses;
    bool keyboard = true;

    std::vector<std::string> events;  // "clear", "out:..", "err:..", "run ..", "remove ..", "wait"
    std::vector<std::string> probes;  // every path asked about, in order
    std::string out, err;
    size_t started = 0;
};

extern FakeSystem fake;

// Resets `fake` and gives a record that works on it under the conventions.
Platform fakePlatform(const PathConventions& paths);

// A command as it is logged: its arguments joined by '|'.
std::string joined(const ArgumentList& arguments);

// The events that start with the prefix, with the prefix taken off.
std::vector<std::string> eventsOf(const std::string& prefix);

}  // namespace tarvrk
