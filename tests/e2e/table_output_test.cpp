// What solar-table's -o leaves behind, run as scripts run it: names of descriptors
// written in place, nothing left by a kill or any signal, the progress line cleared by
// one, and the messages of a file that cannot be replaced through its directory.
#include "support/process.hpp"
#include "table/scratch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string program = support::built_program("solar-table");
// A small table (25 rows) and one that takes seconds (9,990,999 rows).
const std::string small = "-l 43 -d 172";
const std::vector<std::string> slow = {"-l",     "43",    "-c",      "all",
                                       "--days", "1:333", "--times", "0:24:0.0024"};

// `script` run by sh with the program as $0, in a fresh working directory.
support::run_result shell(const std::string& script, std::vector<support::starting_file> files = {})
{
    support::run_options options;
    options.arguments = {"-c", script, program};
    options.files = std::move(files);
    return support::run("/bin/sh", options);
}

std::string names_of(const support::run_result& r)
{
    std::string names;
    for (const auto& [name, state] : r.entries)
        names += (names.empty() ? "" : " ") + name;
    return names;
}

TEST(TableOutput, NamesOfDescriptorsAreWrittenThroughThemInPlace)
{
    // The same table to a plain file first, then through each name of a descriptor that
    // a shell redirected: appended, not replaced.
    struct named {
        std::string redirection;
        std::string name;
        std::string file;
    };
    const named cases[] = {
        {">>log.txt", "/dev/stdout", "log.txt"},     {">>log.txt", "/dev/fd/1", "log.txt"},
        {">>log.txt", "/proc/self/fd/1", "log.txt"}, {"2>>log.txt", "/dev/stderr", "log.txt"},
        {"3>>log.txt", "/dev/fd/3", "log.txt"},      {"3>>log.txt", "link", "log.txt"},
    };
    for (const named& c : cases) {
        SCOPED_TRACE(c.redirection + " -o " + c.name);
        auto r = shell("\"$0\" " + small +
                           " >plain.txt && ln -s /proc/self/fd/3 link && "
                           "exec \"$0\" " +
                           small + " -o " + c.name + " " + c.redirection,
                       {{"log.txt", "old\n"}});
        ASSERT_EQ(r.exit_status, 0) << support::describe(r) << r.err;
        EXPECT_EQ(r.files["log.txt"], "old\n" + r.files["plain.txt"]);
        EXPECT_EQ(r.files["plain.txt"].size(), 26u * 95u);
        EXPECT_EQ(names_of(r), "link log.txt plain.txt");
    }
    // Through a pipe, and a reader gone ends the run quietly, as with "-o -".
    auto r = shell("\"$0\" " + small +
                   " -o /dev/stdout | cat >piped.txt && "
                   "{ \"$0\" -l 43 --days 1:366 -o /dev/stdout 2>err.txt; echo $? >status.txt; } |"
                   " head -c 10 >head.txt");
    EXPECT_EQ(r.files["piped.txt"].size(), 26u * 95u);
    EXPECT_EQ(r.files["status.txt"], "0\n");
    EXPECT_EQ(r.files["head.txt"].size(), 10u);
    EXPECT_EQ(r.files["err.txt"], "");
}

TEST(TableOutput, NamesOfClosedDescriptorsFailAndNothingTakesTheirPlace)
{
    for (const char* name : {"/dev/stdout", "/proc/self/fd/1", "/dev/fd/7"}) {
        SCOPED_TRACE(name);
        support::run_options options;
        options.arguments = {"-l", "43", "-d", "172", "-o", name};
        options.closed_descriptors = {1};
        auto r = support::run(program, options);
        EXPECT_EQ(r.exit_status, 1) << support::describe(r);
        EXPECT_EQ(r.err, std::string("solar-table: ") + name + ": Bad file descriptor\n");
        EXPECT_TRUE(r.entries.empty()) << names_of(r);
    }
    struct stat link {};
    ASSERT_EQ(lstat("/dev/stdout", &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "/dev/stdout is no link any more";
}

TEST(TableOutput, AKillOrAnySignalLeavesNoFileBehind)
{
    // The new contents have no name until they are complete: whatever ends the run, the
    // directory holds what it held.
    for (int signal : {SIGKILL, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                       SIGVTALRM, SIGPROF, SIGXCPU, SIGTRAP}) {
        for (const char* target : {"keep.txt", "new.txt"}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", " + target);
            support::run_options options;
            options.arguments = slow;
            options.arguments.insert(options.arguments.end(), {"-f", "csv", "-o", target});
            options.files = {{"keep.txt", "kept\n"}};
            options.signal = signal;
            options.signal_delay = std::chrono::milliseconds(300);
            auto r = support::run(program, options);
            EXPECT_FALSE(r.exited) << support::describe(r);
            EXPECT_EQ(r.term_signal, signal);
            EXPECT_EQ(names_of(r), "keep.txt");
            EXPECT_EQ(r.files["keep.txt"], "kept\n");
        }
    }
    // A CPU time limit: SIGXCPU from the kernel at a soft limit, SIGKILL at a hard one.
    std::string table = "\"$0\"";
    for (const std::string& argument : slow)
        table += " " + argument;
    for (auto [limit, signal] : {std::pair{"-S -t 1", SIGXCPU}, std::pair{"-t 1", SIGKILL}}) {
        SCOPED_TRACE(limit);
        auto r = shell("(ulimit " + std::string(limit) + "; exec " + table +
                           " -o keep.txt); echo $? >status.txt",
                       {{"keep.txt", "kept\n"}});
        EXPECT_EQ(r.files["status.txt"], std::to_string(128 + signal) + "\n");
        EXPECT_EQ(names_of(r), "keep.txt status.txt");
        EXPECT_EQ(r.files["keep.txt"], "kept\n");
    }
}

TEST(TableOutput, TheProgressLineIsClearedWhenASignalEndsTheRun)
{
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        support::run_options options;
        options.arguments = slow;
        options.arguments.insert(options.arguments.end(), {"-o", "table.txt"});
        options.error_terminal = true;
        options.signal = signal;
        options.signal_delay = std::chrono::milliseconds(1600);
        auto r = support::run(program, options);
        EXPECT_EQ(r.term_signal, signal) << support::describe(r);
        // "\rsolar-table: 12288 of 9990999 rows", each over the last, then a blank line
        // two columns wider (over the "^C" a terminal echoes) and the cursor at its start.
        std::size_t last = r.err.rfind("\rsolar-table: ");
        ASSERT_NE(last, std::string::npos) << support::printable(r.err);
        std::size_t end = r.err.find('\r', last + 1);
        ASSERT_NE(end, std::string::npos) << support::printable(r.err);
        std::size_t width = end - last - 1;
        EXPECT_NE(r.err.find(" of 9990999 rows"), std::string::npos);
        EXPECT_EQ(r.err.substr(end), "\r" + std::string(width + 2, ' ') + "\r")
            << support::printable(r.err);
        EXPECT_TRUE(r.entries.empty()) << names_of(r);
    }
}

TEST(TableOutput, AFileThatCannotBeReplacedThroughItsDirectorySaysWhy)
{
    if (const char* why = support::unprivileged_unavailable())
        GTEST_SKIP() << why;
    // A file the user may write, in a directory the user may not.
    support::run_options locked;
    locked.unprivileged = true;
    locked.arguments = {"-l", "43", "-d", "1", "-o", "locked/table.txt"};
    locked.files = {{"locked", "", 0555, true}, {"locked/table.txt", "kept\n", 0666}};
    auto r = support::run(program, locked);
    EXPECT_EQ(r.exit_status, 1) << support::describe(r);
    EXPECT_EQ(r.err, "solar-table: locked/table.txt: no new file can be made in 'locked' to "
                     "replace it: Permission denied\n");

    // Another user's writable file in a sticky directory (as /tmp is).
    table_test::scratch dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("shared").c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
    std::string theirs = dir.file("shared/theirs.txt");
    std::string own = dir.file("shared/own.txt");
    table_test::put_file(theirs, "kept\n");
    table_test::put_file(own, "own\n");
    ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    support::run_options sticky;
    sticky.unprivileged = true;
    sticky.arguments = {"-l", "43", "-d", "1", "-o", theirs};
    r = support::run(program, sticky);
    EXPECT_EQ(r.exit_status, 1) << support::describe(r);
    EXPECT_EQ(r.err, "solar-table: " + theirs + ": '" + dir.file("shared") +
                         "' is a sticky directory, where only the file's owner can replace it: "
                         "Operation not permitted\n");
    EXPECT_EQ(table_test::contents(theirs), "kept\n");
    // The user's own file there is replaced.
    sticky.arguments.back() = own;
    r = support::run(program, sticky);
    EXPECT_EQ(r.exit_status, 0) << support::describe(r) << r.err;
    EXPECT_EQ(table_test::contents(own).size(), 26u * 95u);
    EXPECT_EQ(dir.listing(), "shared");
    struct stat info {};
    ASSERT_EQ(stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(table_test::listing_of(dir.file("shared")), "own.txt theirs.txt");
}

// Sets or clears the append-only attribute of a directory; false where it cannot be
// set (not root, or a file system without it).
bool make_append_only(const std::string& directory, bool on)
{
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

TEST(TableOutput, AnAppendOnlyDirectoryTakesNewFilesButReplacesNone)
{
    table_test::scratch dir;
    std::string log = dir.file("log");
    ASSERT_EQ(mkdir(log.c_str(), 0755), 0);
    table_test::put_file(log + "/table.txt", "kept\n");
    if (!make_append_only(log, true))
        GTEST_SKIP() << "the append-only attribute (chattr +a) cannot be set on " << log
                     << ": it needs root and ext4, xfs or btrfs";
    support::run_options options;
    options.arguments = {"-l", "43", "-d", "1", "-o", log + "/table.txt"};
    auto refused = support::run(program, options);
    options.arguments.back() = log + "/new.txt";
    auto made = support::run(program, options);
    std::string listing = table_test::listing_of(log);
    std::string kept = table_test::contents(log + "/table.txt");
    std::size_t made_size = table_test::contents(log + "/new.txt").size();
    make_append_only(log, false);

    EXPECT_EQ(refused.exit_status, 1) << support::describe(refused);
    EXPECT_EQ(refused.err, "solar-table: " + log + "/table.txt: '" + log +
                               "' is an append-only directory, where no file can be replaced: "
                               "Operation not permitted\n");
    EXPECT_EQ(kept, "kept\n");
    EXPECT_EQ(made.exit_status, 0) << support::describe(made) << made.err;
    EXPECT_EQ(made_size, 26u * 95u);
    EXPECT_EQ(listing, "new.txt table.txt");
}

// The system calls of `command` that name or flush files, as strace shows them, one a
// line, after `setup` ran untraced; the reason in `why` when strace cannot run here.
std::string traced(const std::string& setup, const std::string& command, std::string& why)
{
    auto r =
        shell(setup +
              "\ncommand -v strace >/dev/null || { echo 'strace is not installed'; exit 77; }\n"
              // A sanitized build's leak check cannot run under ptrace.
              "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
              "strace -f -qq -o trace -e trace=fsync,fdatasync,rename,renameat,renameat2,"
              "linkat " +
              command + " || { echo 'strace cannot trace here'; exit 77; }\ncat trace");
    if (r.exit_status == 77)
        why = r.out;
    return r.out;
}

TEST(TableOutput, ANewFileReachesTheDiskBeforeItsNameAndItsDirectoryAfter)
{
    // A file made and a file replaced: the contents' fsync comes before the call that
    // gives the file its name, and the directory's fsync after it.
    for (const std::string& setup : {std::string(":"), std::string("echo old >table.txt")}) {
        SCOPED_TRACE(setup);
        std::string why;
        std::string trace = traced(setup, "\"$0\" " + small + " -o table.txt", why);
        if (!why.empty())
            GTEST_SKIP() << why;
        std::size_t named = trace.rfind("\"table.txt\"");
        ASSERT_NE(named, std::string::npos) << trace;
        std::size_t before = trace.rfind("fsync(", named);
        std::size_t after = trace.find("fsync(", named);
        ASSERT_NE(before, std::string::npos) << trace;
        ASSERT_NE(after, std::string::npos) << trace;
        EXPECT_EQ(trace.find("fdatasync"), std::string::npos) << trace;
        // Nothing but the naming lies between the two flushes.
        std::string between = trace.substr(before, after - before);
        EXPECT_EQ(std::count(between.begin(), between.end(), '\n'), setup == ":" ? 2 : 3) << trace;
    }
}

TEST(TableOutput, TheProgressLineFitsANarrowTerminal)
{
    // At 20 columns "solar-table: 12288 of 9990999 rows" loses what does not fit in 19;
    // at 1 column nothing fits and nothing is shown.
    for (unsigned short columns : {1, 20}) {
        SCOPED_TRACE(columns);
        support::run_options options;
        options.arguments = slow;
        options.arguments.insert(options.arguments.end(), {"-o", "table.txt"});
        options.error_terminal = true;
        options.error_terminal_columns = columns;
        options.signal = SIGINT;
        options.signal_delay = std::chrono::milliseconds(1600);
        auto r = support::run(program, options);
        EXPECT_EQ(r.term_signal, SIGINT) << support::describe(r);
        if (columns == 1) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find("rows"), std::string::npos) << support::printable(r.err);
        EXPECT_NE(r.err.find(" of 9990999"), std::string::npos) << support::printable(r.err);
        // Every piece between carriage returns fits, and the last one is blank.
        std::size_t start = 0;
        std::string last;
        for (std::size_t end = r.err.find('\r', 1); end != std::string::npos;
             start = end, end = r.err.find('\r', end + 1)) {
            last = r.err.substr(start + 1, end - start - 1);
            EXPECT_LT(last.size(), columns) << support::printable(r.err);
        }
        EXPECT_FALSE(last.empty());
        EXPECT_EQ(last.find_first_not_of(' '), std::string::npos) << support::printable(r.err);
        EXPECT_EQ(r.err.back(), '\r');
    }
}

} // namespace
