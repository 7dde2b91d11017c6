#include "compressor/driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vrk::RunMode;

namespace {

struct CommandCase {
    std::vector<const char*> args;  // after the program name
    RunMode mode;
    int level;
};

vrk::CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vrk");
    return vrk::parseCommandLine(int(args.size()), args.data());
}

TEST(CommandLine, CommandsBeforeThePaths) {
    const CommandCase cases[] = {
        {{}, RunMode::Usage, 3},
        {{"in"}, RunMode::Usage, 3},
        {{"in", "out"}, RunMode::Compress, 3},
        {{"7", "in", "out"}, RunMode::Compress, 7},
        {{"5", "3", "in", "out"}, RunMode::Compress, 3},
        {{"d", "in", "out"}, RunMode::Decompress, 3},
        {{"D", "in", "out"}, RunMode::Decompress, 3},
        {{"7", "d", "in", "out"}, RunMode::Decompress, 7},
        {{"d", "7", "in", "out"}, RunMode::Decompress, 7},
        {{"9", "in", "out"}, RunMode::Usage, 3},
        {{"-d", "in", "out"}, RunMode::Usage, 3},
        {{"d", "x", "in", "out"}, RunMode::Usage, 3},
        {{"x", "d", "in", "out"}, RunMode::Decompress, 3},
        {{"x", "4", "in", "out"}, RunMode::Usage, 4},
        {{"", "in", "out"}, RunMode::Usage, 3},
        {{"d", "file"}, RunMode::Compress, 3},
        {{"7zip", "in", "out"}, RunMode::Compress, 7},
        {{"delta", "in", "out"}, RunMode::Decompress, 3},
    };
    for (const CommandCase& c : cases) {
        std::string shown;
        for (const char* a : c.args) shown += std::string("'") + a + "' ";
        vrk::CommandLine line = parse(c.args);
        EXPECT_EQ(int(line.mode), int(c.mode)) << shown;
        EXPECT_EQ(line.modelLevel, c.level) << shown;
    }
}

TEST(CommandLine, LastTwoArgumentsAreThePaths) {
    vrk::CommandLine line = parse({"d", ":x", "out"});
    EXPECT_STREQ(line.inputPath, ":x");
    EXPECT_STREQ(line.outputPath, "out");
    line = parse({"d", "file"});
    EXPECT_STREQ(line.inputPath, "d");
    EXPECT_STREQ(line.outputPath, "file");
}

}  // namespace
