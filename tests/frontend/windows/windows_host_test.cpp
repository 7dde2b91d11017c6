// The Windows layer against the real system (under wine in CI): children
// started without a command interpreter and the arguments they get back, their
// statuses, the PATH lookup, file existence and removal, console output when
// redirected, and the input that is no console.
#include "frontend/platform/windows/windows_host.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "tests/windows/swapped_handle.h"

namespace tarvrk {
namespace {

using namespace windowshost;

// The helper programs, such as record_arguments.exe, are looked for beside the running test
// binary. The module path is cut at its last backslash or slash.
std::wstring folderOfThisProgram() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

// A fresh folder that is the current folder and the only PATH entry for the
// length of a test.
class Sandbox {
  public:
    // The folder is named after the process id, counting up until CreateDirectoryW makes a new
    // one, so a folder left by an earlier run is never reused. PATH and the current folder are
    // saved for the destructor. The RECORD_ variables are cleared so each child exits 0 and
    // ignores its input unless a test sets them.
    Sandbox() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        for (unsigned n = GetCurrentProcessId();; ++n) {
            folder_ = utf8Text(temp) + "tarvrk-host-" + std::to_string(n);
            if (CreateDirectoryW(wideText(folder_).c_str(), nullptr)) break;
        }
        oldPath_ = readEnvironment("PATH");
        wchar_t cwd[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, cwd);
        oldCwd_ = cwd;
        writeEnvironment("PATH", folder_);
        SetEnvironmentVariableW(L"RECORD_EXIT_STATUS", nullptr);
        SetEnvironmentVariableW(L"RECORD_READ_INPUT", nullptr);
        EXPECT_TRUE(SetCurrentDirectoryW(wideText(folder_).c_str()));
    }
    // The current folder is restored before the tree is removed, because Windows cannot remove a
    // folder that a process has as its current directory.
    ~Sandbox() {
        writeEnvironment("PATH", oldPath_);
        SetEnvironmentVariableW(L"RECORD_EXIT_STATUS", nullptr);
        SetEnvironmentVariableW(L"RECORD_READ_INPUT", nullptr);
        SetCurrentDirectoryW(oldCwd_.c_str());
        removeTree(wideText(folder_));
    }
    // path("") gives the sandbox folder with a trailing backslash, which tests use as the prefix
    // of every sandbox path.
    std::string path(const std::string& name) const { return folder_ + "\\" + name; }
    void folder(const std::string& name) const { CreateDirectoryW(wideText(path(name)).c_str(), nullptr); }
    void write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so the file is written and closed by the end of the
        // statement.
        std::ofstream(wideText(path(name)).c_str(), std::ios::binary) << text;
    }
    // The recording child under the name given.
    void child(const std::string& name) const {
        const std::wstring source = folderOfThisProgram() + L"\\record_arguments.exe";
        // FALSE lets the copy overwrite an existing file. The ASSERT returns only from child(),
        // not from the calling test.
        ASSERT_TRUE(CopyFileW(source.c_str(), wideText(path(name)).c_str(), FALSE)) << name;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(wideText(path(name)).c_str(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    // Depth first, and errors are ignored. Attributes are reset to normal first, so hidden, system
    // or read-only entries do not stop DeleteFileW. Each folder is removed after its contents.
    static void removeTree(const std::wstring& folder) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    removeTree(full);
                } else {
                    DeleteFileW(full.c_str());
                }
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::string folder_, oldPath_;
    std::wstring oldCwd_;
};

// Quotes, interpreter characters, backslash runs before quotes and at the end, an empty argument
// and UTF-8 text must all reach the child byte for byte. If any command interpreter parsed the
// line, the "& echo" argument would create pwned.txt.
TEST(WindowsProcess, ArgumentsReachTheChildUntouchedAndNoInterpreterSeesThem) {
    Sandbox box;
    box.child("record.exe");
    const ArgumentList arguments = {"record",
                                    "a\"b",
                                    "%PATH%",
                                    "^x^",
                                    "x;y",
                                    "c&d",
                                    "x & echo pwned> pwned.txt",
                                    "(a) | b",
                                    "with  space",
                                    "",
                                    "*",
                                    "it's",
                                    "tab\there",
                                    "trail\\",
                                    "two\\\\",
                                    "a b\\",
                                    "a b\\\\",
                                    "q\\\"r",
                                    "\\\\server\\share",
                                    "\xce\xb4\xce\xbf\xce\xba\xce\xb9\xce\xbc\xce\xae \xe6\x97\xa5\xe6\x9c\xac"};
    // "record" is found through PATH, which holds only the sandbox. An empty folder argument runs
    // the child in the current folder. The child records from its second argument on, hence the
    // loop from 1.
    ASSERT_EQ(0, startAndWait(arguments, ""));
    std::string expected;
    for (size_t i = 1; i < arguments.size(); ++i) expected += arguments[i] + "|";
    EXPECT_EQ(expected, box.read("args.txt"));
    EXPECT_FALSE(entryExists(box.path("pwned.txt")));
}

// An argument stays bare unless it is empty or holds a blank or a quote. Once quoted, backslashes
// before a quote are doubled and the quote is escaped, so a\"b becomes "a\\\"b". Trailing
// backslashes go after the closing quote, where they need no doubling.
TEST(WindowsProcess, QuotingFollowsTheRuntimeRules) {
    const struct {
        const wchar_t* argument;
        const wchar_t* quoted;
    } cases[] = {
        {L"plain", L"plain"},           {L"", L"\"\""},
        {L"a b", L"\"a b\""},           {L"a\"b", L"\"a\\\"b\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""}, {L"no\\space\\", L"no\\space\\"},  // nothing to group: as it is
        {L"a b\\", L"\"a b\"\\"},                                          // the trailing backslash outside
        {L"a b\\\\", L"\"a b\"\\\\"},   {L"a\\b c", L"\"a\\b c\""},        // inner backslashes plain
        {L"%x%&^;", L"%x%&^;"},                                            // only an interpreter cares
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(c.quoted), quotedArgument(c.argument)) << c.quoted;
}

// 4096 is above a byte, so the status must be returned whole, not cut to eight bits.
TEST(WindowsProcess, ExitStatusesComeBackWhole) {
    Sandbox box;
    box.child("child.exe");
    for (int status : {0, 1, 2, 7, 255, 4096}) {
        // The variable is set in this process's environment, which the child inherits.
        writeEnvironment("RECORD_EXIT_STATUS", std::to_string(status));
        EXPECT_EQ(status, startAndWait({"child"}, "")) << status;
    }
}

// "a\\tool.exe" is a folder and "b\\tool" lacks the suffix, so both are skipped, and so is the
// empty entry. c's program wins over d's. startAndWait uses the same lookup: status 4 can only
// come from a recording child.
TEST(WindowsProcess, LookupTakesTheFirstProgramInNamedFoldersOnly) {
    Sandbox box;
    for (const char* folder : {"a", "b", "c", "d"}) box.folder(folder);
    box.folder("a\\tool.exe");  // a folder is not a program
    box.write("b\\tool", "x");  // nor a name without .exe
    box.child("c\\tool.exe");
    box.child("d\\tool.exe");
    writeEnvironment("PATH", box.path("a") + ";" + box.path("b") + ";;" + box.path("c") + ";" + box.path("d"));
    EXPECT_EQ(box.path("c\\tool.exe"), findProgram("tool"));
    writeEnvironment("RECORD_EXIT_STATUS", "4");
    EXPECT_EQ(4, startAndWait({"tool"}, ""));

    // The current folder is searched only when PATH names it.
    box.child("here.exe");
    // The empty entries around d do not stand for the current folder. A program that is not found,
    // one that is missing, and an empty argument list all return -1.
    writeEnvironment("PATH", ";" + box.path("d") + ";");
    EXPECT_EQ("", findProgram("here"));
    EXPECT_EQ(-1, startAndWait({"here"}, ""));
    EXPECT_EQ(-1, startAndWait({"missing"}, ""));
    EXPECT_EQ(-1, startAndWait({}, ""));
    // A program named by its path is taken as it stands.
    EXPECT_EQ(box.path("here.exe"), findProgram(box.path("here.exe")));
}

TEST(WindowsProcess, StartedByFullPathInTheFolderAskedFor) {
    Sandbox box;
    box.folder("bin");
    box.folder("into");
    box.child("bin\\where.exe");
    writeEnvironment("PATH", box.path("bin"));
    ASSERT_EQ(0, startAndWait({"where"}, box.path("into")));
    // The program gets its own full path, so that it finds the files beside it.
    EXPECT_EQ(box.path("bin\\where.exe") + "|" + box.path("into"), box.read("into\\where.txt"));

    // A relative PATH entry still leads to the program from another folder.
    writeEnvironment("PATH", "bin");
    // The relative PATH entry "bin" is resolved against this process's current folder, the
    // sandbox, not against the child's folder "into".
    ASSERT_EQ(0, startAndWait({"where"}, "into"));
    EXPECT_EQ(box.path("bin\\where.exe") + "|" + box.path("into"), box.read("into\\where.txt"));
    // A working folder that does not exist fails the start with -1; afterwards stopStatus reads 0.
    EXPECT_EQ(-1, startAndWait({"where"}, box.path("nowhere")));
    EXPECT_EQ(0, stopStatus());
}

// Without a console on our input a question must not read our input: the
// child reads an empty one.
TEST(WindowsProcess, NoConsoleGivesTheChildAnEmptyInput) {
    // The pipe holds one byte, and its write end is closed before the child starts. The pipe is
    // this process's standard input only inside the block, and SwappedHandle restores the old
    // handle before readEnd is closed.
    Sandbox box;
    box.child("asker.exe");
    HANDLE readEnd, writeEnd;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    DWORD written;
    ASSERT_TRUE(WriteFile(writeEnd, "y", 1, &written, nullptr));  // an answer that must not be read
    CloseHandle(writeEnd);
    writeEnvironment("RECORD_READ_INPUT", "1");
    int status;
    {
        SwappedHandle in(STD_INPUT_HANDLE, readEnd);
        status = startAndWait({"asker"}, "");
    }
    CloseHandle(readEnd);
    EXPECT_EQ(0, status);
    // The file must exist, so the empty content comes from the child reading, not from read()
    // finding no file.
    EXPECT_TRUE(entryExists(box.path("input.txt")));
    EXPECT_EQ("", box.read("input.txt"));
}

// Hidden and system files and folders all exist. '?' and '*' are not treated as patterns, and an
// empty path does not exist. removeFile succeeds only on a file that is present: it fails on a
// folder, which is kept, and on a second removal.
TEST(WindowsFiles, AnyEntryExistsAndOnlyFilesAreRemoved) {
    Sandbox box;
    box.write("file", "x");
    box.write("hidden system", "x");
    SetFileAttributesW(wideText(box.path("hidden system")).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    box.folder("folder");
    for (const char* name : {"file", "hidden system", "folder"}) EXPECT_TRUE(entryExists(box.path(name))) << name;
    EXPECT_FALSE(entryExists(box.path("nowhere")));
    EXPECT_FALSE(entryExists(box.path("fil?")));  // a pattern is not a name
    EXPECT_FALSE(entryExists(box.path("*")));
    EXPECT_FALSE(entryExists(""));

    EXPECT_TRUE(removeFile(box.path("file")));
    EXPECT_FALSE(entryExists(box.path("file")));
    EXPECT_FALSE(removeFile(box.path("folder")));
    EXPECT_TRUE(entryExists(box.path("folder")));
    EXPECT_FALSE(removeFile(box.path("file")));
}

// The second argument of itemKind says whether to follow a link. Device names such as NUL, NUL
// with a suffix in any folder, and pipe paths are ItemOther, while "null" and "com10" are plain
// missing names. A tree of ordinary entries gives otherEntryWithin an empty result.
TEST(WindowsFiles, ItemKindsAndWhatAFolderHolds) {
    Sandbox box;
    box.write("file", "x");
    box.folder("folder");
    box.folder("folder\\deep");
    box.write("folder\\deep\\plain", "x");
    const struct {
        std::string path;
        ItemKind itself, followed;
    } cases[] = {
        {box.path("file"), ItemFile, ItemFile},
        {box.path("folder"), ItemFolder, ItemFolder},
        {box.path("folder\\"), ItemFolder, ItemFolder},  // a trailing separator has no directory entry
        {box.path("nowhere"), ItemMissing, ItemMissing},
        {box.path("fil?"), ItemMissing, ItemMissing},
        {"\\\\?\\" + box.path("file"), ItemFile, ItemFile},  // the prefix's "?" is no wildcard
        {"NUL", ItemOther, ItemOther},
        {box.path("nul.txt"), ItemOther, ItemOther},  // a device in every folder
        {"\\\\.\\pipe\\anything", ItemOther, ItemOther},
        {box.path("null"), ItemMissing, ItemMissing},
        {box.path("com10"), ItemMissing, ItemMissing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.itself, itemKind(c.path, false)) << c.path;
        EXPECT_EQ(c.followed, itemKind(c.path, true)) << c.path;
    }
    EXPECT_EQ("", otherEntryWithin(box.path("folder")));

    // Symbolic links need a privilege that a plain Windows account lacks, and
    // wine reports success without making one.
    if (CreateSymbolicLinkW(wideText(box.path("tofile")).c_str(), wideText(box.path("file")).c_str(), 0) &&
        GetFileAttributesW(wideText(box.path("tofile")).c_str()) != INVALID_FILE_ATTRIBUTES) {
        EXPECT_EQ(ItemLink, itemKind(box.path("tofile"), false));
        EXPECT_EQ(ItemFile, itemKind(box.path("tofile"), true));
    }
}

// fullPath resolves "." and "..", accepts '/' and returns no trailing separator, hence the added
// backslash when comparing with path(""). A missing folder on the way, or a file rather than a
// folder, gives an empty result.
TEST(WindowsFiles, FullPathsOfDotFolders) {
    Sandbox box;
    box.folder("photos");
    EXPECT_EQ(box.path(""), fullPath(".") + "\\");
    EXPECT_EQ(box.path("photos"), fullPath("photos\\."));
    EXPECT_EQ(box.path("photos"), fullPath("photos/."));
    EXPECT_EQ(box.path(""), fullPath("photos\\..") + "\\");
    EXPECT_EQ("", fullPath("gone\\.\\x"));
    box.write("file", "x");
    EXPECT_EQ("", fullPath("file"));  // not a folder
}

TEST(WindowsFiles, PrivateFoldersAreNewHiddenAndGoOnlyWhenEmpty) {
    Sandbox box;
    // Two calls with the same prefix must give different folders, each the prefix plus six
    // characters.
    const std::string first = makePrivateFolder(box.path(".a.tvrk-"));
    const std::string second = makePrivateFolder(box.path(".a.tvrk-"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(box.path(".a.tvrk-"), first.substr(0, first.size() - 6));
    EXPECT_EQ(ItemFolder, itemKind(first, false));
    EXPECT_TRUE(GetFileAttributesW(wideText(first).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // The folder is not made, and the result is empty, when the parent does not exist.
    EXPECT_EQ("", makePrivateFolder(box.path("gone\\.a.tvrk-")));

    // write() takes a name relative to the sandbox, so the sandbox prefix is cut from the full
    // path. removeFolder fails while the folder holds a file.
    box.write(first.substr(box.path("").size()) + "\\a.tar", "t");
    EXPECT_FALSE(removeFolder(first));
    EXPECT_TRUE(removeFile(first + "\\a.tar"));
    EXPECT_TRUE(removeFolder(first));
    EXPECT_FALSE(entryExists(first));
    EXPECT_TRUE(removeFolder(second));
}

// On success the new file takes the old name and its own name is gone. When the target is a
// folder, the call fails and both entries stay as they were.
TEST(WindowsFiles, ReplacingPutsTheFileInPlaceWholeOrNotAtAll) {
    Sandbox box;
    box.write("name.tvrk", "the old archive");
    box.write("new", "archive");
    EXPECT_TRUE(replaceFile(box.path("new"), box.path("name.tvrk")));
    EXPECT_EQ("archive", box.read("name.tvrk"));
    EXPECT_FALSE(entryExists(box.path("new")));

    box.folder("folder.tvrk");
    box.write("new", "archive");
    EXPECT_FALSE(replaceFile(box.path("new"), box.path("folder.tvrk")));
    EXPECT_EQ(ItemFolder, itemKind(box.path("folder.tvrk"), false));
    EXPECT_EQ("archive", box.read("new"));
}

// The UTF-8 value comes back unchanged through the wide environment, an unset variable reads as
// empty, and a child started afterwards inherits what was written.
TEST(WindowsFiles, EnvironmentReadsBackAndReachesChildren) {
    Sandbox box;
    const std::string value = "C:\\Tools;D:\\\xe6\x97\xa5\xe6\x9c\xac";
    writeEnvironment("TARVRK_TEST_VALUE", value);
    EXPECT_EQ(value, readEnvironment("TARVRK_TEST_VALUE"));
    EXPECT_EQ("", readEnvironment("TARVRK_TEST_UNSET"));
    box.child("child.exe");
    writeEnvironment("RECORD_EXIT_STATUS", "9");
    EXPECT_EQ(9, startAndWait({"child"}, ""));
}

// With output redirected to a file, clearConsole writes nothing. writeConsole passes its bytes as
// given, with no translation of CR or LF and no change to the UTF-8 text.
TEST(WindowsConsole, RedirectedOutputGetsTheBytesAndNoClearing) {
    Sandbox box;
    HANDLE file = CreateFileW(wideText(box.path("out.txt")).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    {
        SwappedHandle out(STD_OUTPUT_HANDLE, file);
        clearConsole();
        writeConsole(ConsoleOut, "\xce\xb4 line\r\n");
        writeConsole(ConsoleOut, "\r\r\n");
    }
    CloseHandle(file);
    EXPECT_EQ("\xce\xb4 line\r\n\r\r\n", box.read("out.txt"));
}

// Standard input is the NUL device, so no console is present.
TEST(WindowsConsole, NoConsoleOnTheInputMeansNoKeyboardAndNoWait) {
    HANDLE none = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, none);
    {
        SwappedHandle in(STD_INPUT_HANDLE, none);
        EXPECT_FALSE(hasKeyboard());
        waitForKey();  // returns at once instead of hanging the test
    }
    CloseHandle(none);
}

// Every spelling Windows takes for a path reaches the flow in one form.
TEST(WindowsArguments, OneSpellingForEveryPath) {
    // Slashes become backslashes and runs of separators collapse, except the leading pair of a UNC
    // path. Trailing separators go, except in a drive root or a lone backslash. The "\\\\?\\"
    // prefix is dropped for drive and UNC paths but kept for volume names, and "\\\\.\\" device
    // paths are kept. Dot folders, switches and empty text pass unchanged.
    const struct {
        const char* given;
        const char* taken;
    } cases[] = {
        {"C:/data/dd/B/sub", "C:\\data\\dd\\B\\sub"},
        {"C:\\data/dd\\\\B//sub", "C:\\data\\dd\\B\\sub"},
        {"C:\\data\\sub\\\\", "C:\\data\\sub"},
        {"sub\\", "sub"},
        {"sub///", "sub"},
        {"\\\\?\\C:\\data\\sub", "C:\\data\\sub"},
        {"\\\\?\\UNC\\host\\share\\x", "\\\\host\\share\\x"},
        {"//host/share/x/", "\\\\host\\share\\x"},
        {"\\\\host\\share\\", "\\\\host\\share"},
        {"C:\\", "C:\\"},
        {"C:/", "C:\\"},
        {"C:", "C:"},
        {"\\", "\\"},
        {".\\", "."},
        {"..", ".."},
        {"a\\.\\b\\..\\c", "a\\.\\b\\..\\c"},  // dot folders are resolved by the flow's full path
        {"\\\\?\\Volume{1234}\\x", "\\\\?\\Volume{1234}\\x"},
        {"\\\\.\\pipe\\p", "\\\\.\\pipe\\p"},
        {"--help", "--help"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.taken, windowsSpelling(c.given)) << c.given;
}

// The command line is split as the C runtime splits it, and tells which
// arguments were quoted: those are never taken as wildcards.
TEST(WindowsArguments, CommandLineSplitAndQuotesKept) {
    // Each argument is quoted by quotedArgument and split back. split[0] is the program path
    // without its quotes, and quoted is true only where quotes were written: "with space" is
    // quoted, "plain" and "*.txt" are not.
    const std::vector<std::wstring> arguments = {L"plain", L"with space", L"a\"b", L"trail\\", L"two\\\\",
                                                 L"a b\\", L"q\\\"r", L"\\\\?\\C:\\x", L"*.txt", L""};
    std::wstring line = L"\"C:\\Program Files\\vrk\\TarVRK.exe\"";
    for (const std::wstring& argument : arguments) line += L" " + quotedArgument(argument);
    const std::vector<CommandArgument> split = splitCommandLine(line);
    ASSERT_EQ(arguments.size() + 1, split.size());
    EXPECT_EQ(L"C:\\Program Files\\vrk\\TarVRK.exe", split[0].text);
    for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(arguments[i], split[i + 1].text) << i;
    EXPECT_FALSE(split[1].quoted);
    EXPECT_TRUE(split[2].quoted);
    EXPECT_FALSE(split[9].quoted);  // *.txt as typed: expanded
    // A quoted "tr?e" is kept from wildcard expansion while the bare one is not. Inside quotes, a
    // doubled quote gives one literal quote, so "say ""hi""" yields say "hi".
    const std::vector<CommandArgument> typed = splitCommandLine(L"TarVRK.exe \"tr?e\" tr?e \"say \"\"hi\"\"\"");
    ASSERT_EQ(4u, typed.size());
    EXPECT_TRUE(typed[1].quoted);
    EXPECT_EQ(L"tr?e", typed[1].text);
    EXPECT_FALSE(typed[2].quoted);
    EXPECT_EQ(L"say \"hi\"", typed[3].text);
}

// Matches come back as full paths in name order, though b.txt was written first. A pattern that
// matches nothing is returned as given. The "?" of the "\\\\?\\" prefix is no wildcard, and a
// wildcard in a folder part is not expanded.
TEST(WindowsArguments, WildcardsMatchInTheLastPartOnly) {
    Sandbox box;
    box.write("b.txt", "x");
    box.write("a.txt", "x");
    box.write("c.dat", "x");
    EXPECT_EQ((std::vector<std::string>{box.path("a.txt"), box.path("b.txt")}), expandWildcard(box.path("*.txt")));
    EXPECT_EQ(std::vector<std::string>{"*.none"}, expandWildcard("*.none"));
    EXPECT_EQ(std::vector<std::string>{"\\\\?\\" + box.path("a.txt")}, expandWildcard("\\\\?\\" + box.path("a.txt")));
    EXPECT_EQ(std::vector<std::string>{"x*\\a.txt"}, expandWildcard("x*\\a.txt"));
}

// PATH entries as cmd reads them: quotes group, never name.
TEST(WindowsArguments, QuotedPathEntries) {
    // Quotes are removed and a ';' inside them does not split; empty entries are dropped.
    // pathWithFolderFirst puts the folder first, keeps quotes only on entries that hold a ';', and
    // returns PATH unchanged for an empty folder.
    EXPECT_EQ((std::vector<std::string>{"C:\\My Tools", "C:\\a;b", "D:\\x"}),
              pathEntries("\"C:\\My Tools\";;\"C:\\a;b\";D:\\x;"));
    EXPECT_EQ("C:\\Own;C:\\My Tools;\"C:\\a;b\";D:\\x", pathWithFolderFirst("\"C:\\My Tools\";\"C:\\a;b\";D:\\x", "C:\\Own"));
    EXPECT_EQ("C:\\Bin", pathWithFolderFirst("C:\\Bin", ""));

    // A program in a quoted folder is found.
    Sandbox box;
    box.folder("My Tools");
    box.child("My Tools\\found.exe");
    writeEnvironment("PATH", "\"" + box.path("nowhere") + "\";\"" + box.path("My Tools") + "\"");
    // The quoted entry is unquoted before the program name is joined to it.
    EXPECT_EQ(box.path("My Tools") + "\\found.exe", findProgram("found"));
}

// Entries Windows opens as devices, and files that cannot be read, are found
// by name at any depth.
TEST(WindowsFiles, DeviceNamesAndUnreadableFilesInAFolder) {
    // A file opened without sharing becomes unreadable and is found two levels down, by its full
    // path. Given that file itself, unreadableWithin reports it alone.
    Sandbox box;
    box.folder("tree");
    box.folder("tree\\deep");
    box.write("tree\\deep\\plain", "x");
    box.write("tree\\deep\\locked", "x");
    EXPECT_EQ("", otherEntryWithin(box.path("tree")));
    EXPECT_EQ(std::vector<std::string>(), unreadableWithin(box.path("tree")));
    HANDLE held = CreateFileW(wideText(box.path("tree\\deep\\locked")).c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(std::vector<std::string>{box.path("tree\\deep\\locked")}, unreadableWithin(box.path("tree")));
    EXPECT_EQ(std::vector<std::string>{box.path("tree\\deep\\locked")},
              unreadableWithin(box.path("tree\\deep\\locked")));
    CloseHandle(held);
}

// The default folder comes from ProgramW6432, with ProgramFiles as the fallback when that is
// empty. The conventions use a backslash as separator and ".exe" as program suffix.
TEST(WindowsConventions, SevenZipIsLookedForInTheProgramFolder) {
    std::string programs = readEnvironment("ProgramW6432");
    if (programs.empty()) programs = readEnvironment("ProgramFiles");
    ASSERT_FALSE(programs.empty());
    EXPECT_EQ(programs + "\\7-Zip", hostConventions().defaultArchiverFolder);
    EXPECT_EQ(programs + "\\7-Zip\\7z.exe", hostConventions().defaultArchiverProgram);
    EXPECT_EQ('\\', hostConventions().separator);
    EXPECT_STREQ(".exe", hostConventions().programSuffix);
}

}  // namespace
}  // namespace tarvrk
