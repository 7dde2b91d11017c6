/*
 * Tests the command-line parser by handing it argument lists behind a program name and checking
 * the run mode, model level, input and output paths and filter flag it returns. The `parse` helper
 * is the one way in, and the tests differ only in their case tables. The tables fix outcomes
 * rather than explain them: the level is checked even when the mode falls back to Usage, as in the
 * `"x", "4"` case, which keeps level 4.
 */
#include "compressor/driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vrk::RunMode;

namespace {

// One expected outcome: the arguments, the mode they give and the model level they leave.
struct CommandCase {
    std::vector<const char*> args;  // after the program name
    RunMode mode;
    int level;
};

// `args` is taken by value, so putting the program name in front never touches the caller's table.
// Input defaults to a terminal, which keeps the filter forms from applying unless a case asks for
// them.
vrk::CommandLine parse(std::vector<const char*> args, bool inputIsTerminal = true) {
    args.insert(args.begin(), "vrk");
    // The pointers are string literals, so they outlive the call.
    return vrk::parseCommandLine(int(args.size()), args.data(), inputIsTerminal);
}

TEST(CommandLine, CommandsBeforeThePaths) {
    // Later commands win over earlier ones: `"5", "3"` gives level 3. With only two arguments,
    // `"d", "file"` are both paths and the mode stays Compress. `"7zip"` and `"delta"` act like
    // `"7"` and `"d"`.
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
        // Each argument is quoted, so an empty one shows as '' in a failure message.
        for (const char* a : c.args) shown += std::string("'") + a + "' ";
        vrk::CommandLine line = parse(c.args);
        // The mode is cast to int so that gtest can print it on a mismatch.
        EXPECT_EQ(int(line.mode), int(c.mode)) << shown;
        EXPECT_EQ(line.modelLevel, c.level) << shown;
    }
}

TEST(CommandLine, LastTwoArgumentsAreThePaths) {
    // A leading colon does not stop `":x"` from being taken as the input path.
    vrk::CommandLine line = parse({"d", ":x", "out"});
    EXPECT_STREQ(line.inputPath, ":x");
    EXPECT_STREQ(line.outputPath, "out");
    line = parse({"d", "file"});
    EXPECT_STREQ(line.inputPath, "d");
    EXPECT_STREQ(line.outputPath, "file");
}

// The forms tar and other callers use: standard input to standard output,
// quietly. Only command lines that are of no use otherwise take them.
TEST(CommandLine, FilterForms) {
    // The same empty command line compresses from a pipe but gives Usage on a terminal. `"-0"`
    // filters even on a terminal. Order matters: `"-5", "-d"` is a filter, but `"-d", "-5"` is
    // not.
    const struct {
        std::vector<const char*> args;
        bool inputIsTerminal;
        bool filter;
        RunMode mode;
        int level;
    } cases[] = {
        {{}, false, true, RunMode::Compress, 3},
        {{}, true, false, RunMode::Usage, 3},
        {{"-0"}, true, true, RunMode::Compress, 0},
        {{"-5"}, false, true, RunMode::Compress, 5},
        {{"-7"}, false, true, RunMode::Compress, 7},
        {{"-d"}, false, true, RunMode::Decompress, 3},
        {{"-5", "-d"}, false, true, RunMode::Decompress, 5},
        {{"-8"}, false, false, RunMode::Usage, 3},
        {{"-55"}, false, false, RunMode::Usage, 3},
        {{"-D"}, false, false, RunMode::Usage, 3},
        {{"-dd"}, false, false, RunMode::Usage, 3},
        {{"5"}, false, false, RunMode::Usage, 3},
        {{"-d", "-5"}, false, false, RunMode::Compress, 3},
        {{"-5", "-5"}, false, false, RunMode::Compress, 3},
        {{"-5", "-d", "-d"}, false, false, RunMode::Usage, 3},
        {{"5", ":", ":", "-d"}, false, false, RunMode::Usage, 5},
        {{"-h"}, false, false, RunMode::Usage, 3},
    };
    for (const auto& c : cases) {
        std::string shown = c.inputIsTerminal ? "(terminal) " : "";
        for (const char* a : c.args) shown += std::string("'") + a + "' ";
        const vrk::CommandLine line = parse(c.args, c.inputIsTerminal);
        EXPECT_EQ(line.filter, c.filter) << shown;
        EXPECT_EQ(int(line.mode), int(c.mode)) << shown;
        EXPECT_EQ(line.modelLevel, c.level) << shown;
        // Filter runs name standard input and output as ":" for both paths.
        if (c.filter) {
            EXPECT_STREQ(line.inputPath, ":") << shown;
            EXPECT_STREQ(line.outputPath, ":") << shown;
        }
    }
}

}  // namespace
