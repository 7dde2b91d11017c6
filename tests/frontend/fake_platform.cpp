#include "tests/frontend/fake_platform.h"

namespace tarvrk {

FakeSystem fake;

namespace {

void clearConsole() { fake.events.push_back("clear"); }

void writeConsole(ConsoleStream stream, const std::string& text) {
    (stream == ConsoleOut ? fake.out : fake.err) += text;
    fake.events.push_back((stream == ConsoleOut ? "out:" : "err:") + text);
}

bool hasKeyboard() { return fake.keyboard; }

void waitForKey() { fake.events.push_back("wait"); }

// Children leave what real ones would: the archiver's add command makes the
// tar, a successful compressor run makes its output.
int startAndWait(const ArgumentList& arguments) {
    fake.events.push_back("run " + joined(arguments));
    const int status = fake.started < fake.statuses.size() ? fake.statuses[fake.started] : 0;
    ++fake.started;
    if (arguments.size() == 5 && arguments[1] == "u") fake.entries.insert(arguments[3]);
    if (arguments[0] == "vrk" && status == 0) fake.entries.insert(arguments.back());
    return status;
}

std::string readEnvironment(const char* name) {
    auto found = fake.environment.find(name);
    return found == fake.environment.end() ? std::string() : found->second;
}

void writeEnvironment(const char* name, const std::string& value) { fake.environment[name] = value; }

bool entryExists(const std::string& path) {
    fake.probes.push_back(path);
    return fake.entries.count(path) != 0;
}

bool removeFile(const std::string& path) {
    fake.events.push_back("remove " + path);
    return fake.entries.erase(path) != 0;
}

}  // namespace

Platform fakePlatform(const PathConventions& paths) {
    fake = FakeSystem();
    return Platform{paths,        clearConsole,    writeConsole,     hasKeyboard, waitForKey,
                    startAndWait, readEnvironment, writeEnvironment, entryExists, removeFile};
}

std::string joined(const ArgumentList& arguments) {
    std::string text;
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

}  // namespace tarvrk
