#include "compressor/base/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every entry under a folder: a link by its text, a file by its bytes.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            const auto bytes = readFile(entry.path().string());
            entries[name] = std::string(bytes.begin(), bytes.end());
        } else {
            entries[name] = "(folder)";
        }
    }
    return entries;
}

struct Case {
    const char* what;
    const char* output;    // the name given to the run
    const char* receiver;  // the file that ends up holding the stream
};

class OutputFileTest : public ::testing::TestWithParam<Case> {
  protected:
    TempDir dir;
    void SetUp() override {
        fs::create_directory(dir.file("sub"));
        writeFile(dir.file("old"), {'o', 'l', 'd'});
        writeFile(dir.file("sub/t"), {'t'});
        fs::create_symlink("old", dir.file("link"));
        fs::create_symlink("sub/t", dir.file("l1"));
        fs::create_symlink("l1", dir.file("l2"));
        fs::create_symlink(dir.file("sub/absent"), dir.file("dangling"));
    }
    void TearDown() override { vrk::discardOutput(); }
    FILE* startWriting() {
        FILE* handle = vrk::openOutput(dir.file(GetParam().output).c_str());
        fputs("stream", handle);
        fflush(handle);
        return handle;
    }
};

TEST_P(OutputFileTest, UnfinishedOutputLeavesEverythingAsItWas) {
    const auto before = snapshot(dir.path);
    startWriting();
    // The stream is on its way in a file of its own; its receiver is as it was.
    auto during = snapshot(dir.path);
    const std::string receiver = GetParam().receiver;
    EXPECT_EQ(during.size(), before.size() + 1);
    EXPECT_EQ(during.count(receiver), before.count(receiver));
    if (before.count(receiver)) {
        EXPECT_EQ(during[receiver], before.at(receiver));
    }
    vrk::discardOutput();
    EXPECT_EQ(snapshot(dir.path), before);
}

TEST_P(OutputFileTest, FinishedOutputReplacesOnlyItsReceiver) {
    auto expected = snapshot(dir.path);
    expected[GetParam().receiver] = "stream";
    vrk::closeOutput(startWriting(), GetParam().output);
    EXPECT_EQ(snapshot(dir.path), expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, OutputFileTest,
                         ::testing::Values(Case{"NewName", "new", "new"}, Case{"ExistingFile", "old", "old"},
                                           Case{"Link", "link", "old"}, Case{"LinkChainIntoFolder", "l2", "sub/t"},
                                           Case{"DanglingLink", "dangling", "sub/absent"},
                                           Case{"InFolder", "sub/new", "sub/new"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(OutputFilePermissions, NewFromUmaskExistingKeepTheirs) {
    TempDir dir;
    writeFile(dir.file("private"), {'x'});
    chmod(dir.file("private").c_str(), 0600);
    const mode_t before = umask(027);
    vrk::closeOutput(vrk::openOutput(dir.file("new").c_str()), "new");
    vrk::closeOutput(vrk::openOutput(dir.file("private").c_str()), "private");
    umask(before);
    struct stat info;
    ASSERT_EQ(stat(dir.file("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    ASSERT_EQ(stat(dir.file("private").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(OutputFileFailures, NamePathAndReason) {
    TempDir dir;
    fs::create_directory(dir.file("folder"));
    fs::create_symlink("loop", dir.file("loop"));
    struct Failure {
        std::string output;
        const char* reason;
    };
    const Failure failures[] = {
        {dir.file("none/out"), "No such file or directory"},
        {dir.file("folder"), "Is a directory"},
        {dir.file("loop"), "Too many levels of symbolic links"},
        {"", "No such file or directory"},
    };
    for (const Failure& f : failures) {
        EXPECT_EXIT(vrk::openOutput(f.output.c_str()), ::testing::ExitedWithCode(1),
                    "vrk: " + f.output + ": " + f.reason + "\nError: Cannot read/write file!")
            << f.output;
    }
    EXPECT_EQ(snapshot(dir.path).size(), 2u);
}

// Should the run be killed outright, what it leaves says what it is.
TEST(OutputFileTemporary, NamedForWhatItIs) {
    TempDir dir;
    FILE* handle = vrk::openOutput(dir.file("photos.tar.vrk").c_str());
    ASSERT_NE(handle, nullptr);
    const auto entries = snapshot(dir.path);
    vrk::discardOutput();
    fclose(handle);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(std::regex_match(entries.begin()->first, std::regex(R"(\.photos\.tar\.vrk\.vrk-partial-[A-Za-z0-9]{6})")))
        << entries.begin()->first;
}

// The output's folder is opened once: a link on the way that is swapped
// meanwhile, to a folder holding a file of the temporary's name, changes
// neither where the result lands nor that file.
TEST(OutputFileFolder, TheResultLandsInTheFolderOpened) {
    TempDir dir;
    fs::create_directory(dir.file("a"));
    fs::create_directory(dir.file("b"));
    fs::create_directory_symlink("a", dir.file("p"));
    FILE* handle = vrk::openOutput(dir.file("p/out").c_str());
    fputs("stream", handle);
    const std::string temporary = fs::directory_iterator(dir.file("a"))->path().filename().string();
    writeFile(dir.file("b/" + temporary), {'p'});
    fs::remove(dir.file("p"));
    fs::create_directory_symlink("b", dir.file("p"));
    vrk::closeOutput(handle, "p/out");
    const std::map<std::string, std::string> expected = {
        {"a", "(folder)"}, {"a/out", "stream"}, {"b", "(folder)"}, {"b/" + temporary, "p"}, {"p", "-> b"}};
    EXPECT_EQ(snapshot(dir.path), expected);
}

// In a sticky folder that anyone may write, a link planted by another user
// leads nowhere, as the system's own rule has it; the caller's link and the
// folder owner's are followed. Needs root, to give a link away.
TEST(OutputFileLinks, FollowedInAStickyFolderOnlyWhenTrusted) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    TempDir dir;
    fs::create_directory(dir.file("shared"));
    chmod(dir.file("shared").c_str(), 01777);
    writeFile(dir.file("victim"), {'v'});
    fs::create_symlink("../victim", dir.file("shared/planted"));
    ASSERT_EQ(lchown(dir.file("shared/planted").c_str(), 4242, 4242), 0);
    EXPECT_EXIT(vrk::openOutput(dir.file("shared/planted").c_str()), ::testing::ExitedWithCode(1),
                "vrk: " + dir.file("shared/planted") + ": Permission denied\nError: Cannot read/write file!");
    fs::create_symlink("../victim", dir.file("shared/own"));
    vrk::closeOutput(vrk::openOutput(dir.file("shared/own").c_str()), "own");
    EXPECT_EQ(readFile(dir.file("victim")).size(), 0u) << "the caller's own link is followed";
}

}  // namespace
