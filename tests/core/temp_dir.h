// A scratch folder per test, removed afterwards.
//
// Where a death test cannot fork (Windows), its child is a fresh process that
// runs the test again up to the death statement. Folder names therefore come
// from the test's name under one root per test run, which the first process
// hands down to its children in the environment.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace temp_dir_detail {

struct Root {
    std::filesystem::path path;
    Root() {
        namespace fs = std::filesystem;
        if (const char* inherited = std::getenv("VRK_TEST_ROOT")) {
            path = fs::u8path(inherited);
            return;
        }
        std::random_device seed;
        do path = fs::temp_directory_path() / ("vrk-test-" + std::to_string(seed()));
        while (!fs::create_directory(path));
        static std::string variable;
        variable = "VRK_TEST_ROOT=" + path.u8string();
        putenv(&variable[0]);
        // Removed when the whole run ends, never by a forked death-test child
        // leaving through exit().
        ::testing::AddGlobalTestEnvironment(new Cleanup(path));
    }
    struct Cleanup : ::testing::Environment {
        std::filesystem::path path;
        explicit Cleanup(std::filesystem::path folder) : path(std::move(folder)) {}
        void TearDown() override {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
};

inline const std::filesystem::path& root() {
    static Root made;
    return made.path;
}

// The next folder name for the running test: the same sequence in every
// process that runs it.
inline std::string nextName() {
    static std::map<std::string, int> counts;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside";
    return name + "." + std::to_string(counts[name]++);
}

}  // namespace temp_dir_detail

struct TempDir {
    std::string path;
    TempDir() {
        const std::filesystem::path folder = temp_dir_detail::root() / temp_dir_detail::nextName();
        std::filesystem::create_directories(folder);
        path = folder.generic_u8string();
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::u8path(path), ignored);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
