// The output: a file is written into a new file in its directory and takes the name
// only when complete; what a failure or an abandoned run leaves behind; links, long
// names, owners and modes; names of descriptors; where the file system makes no
// unnamed files; memory.
#include "table/output/output.hpp"

#include "table/values/errors.hpp"

#include "scratch.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using table_test::contents;
using table_test::put_file;
using table_test::scratch;

// Uses lstat, so a symbolic link is described as itself and not as the file it leads to; the link
// tests depend on this. A failed call marks the test as failed but goes on, and the caller gets a
// zeroed struct.
struct stat state_of(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The mask 07777 keeps the setuid, setgid and sticky bits beside the nine permission bits, so a
// set-id bit that survives a commit shows up in comparisons.
mode_t mode_of(const std::string& path) { return state_of(path).st_mode & 07777; }

// Makes `path` the working directory while it lives.
class working_directory {
public:
    explicit working_directory(const std::filesystem::path& path)
        : saved_(std::filesystem::current_path())
    {
        // The old directory is already in saved_ by now, because the initializer list runs before
        // the body.
        std::filesystem::current_path(path);
    }
    ~working_directory() { std::filesystem::current_path(saved_); }
    working_directory(const working_directory&) = delete;
    working_directory& operator=(const working_directory&) = delete;

private:
    std::filesystem::path saved_;
};

// Runs the whole life of an output: open, one write, commit, destruction. A table::file_failure
// from any of these steps passes to the caller.
void write_table(const std::string& target, const std::string& bytes)
{
    table::output out(target);
    out.write(bytes);
    out.commit();
}

// The failure an output of `target` throws, or one of errno 0 when there is none.
table::file_failure failure_of(const std::string& target, const std::string& bytes = "x")
{
    // The failure may come from opening, writing or committing, and callers cannot tell which. A
    // device such as /dev/full may report its error late, so all three steps stay inside the try.
    try {
        write_table(target, bytes);
    } catch (const table::file_failure& failure) {
        return failure;
    }
    return {"", 0};
}

TEST(Output, TheFileIsReplacedOnlyAtCommit)
{
    scratch dir;
    std::string target = dir.file("table.txt");
    put_file(target, "old");
    chmod(target.c_str(), 0640);
    // A file rewritten in place keeps its inode number, while a new file renamed over the name
    // brings another one. The check after the commit compares with this value.
    ino_t before = state_of(target).st_ino;
    {
        table::output out(target);
        out.write(std::string(200000, 'x')); // more than one block reaches the disk
        EXPECT_EQ(contents(target), "old");
        // The bytes go to a file without a name: nothing else is in the directory.
        EXPECT_EQ(dir.listing(), "table.txt");
        out.write("end");
        out.commit();
    }
    EXPECT_EQ(dir.listing(), "table.txt");
    // EXPECT_TRUE on a comparison keeps 200003 bytes out of the message when this fails.
    EXPECT_TRUE(contents(target) == std::string(200000, 'x') + "end");
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_NE(state_of(target).st_ino, before) << "the file was written in place";
}

TEST(Output, AnAbandonedTableLeavesTheFileAsItWas)
{
    scratch dir;
    std::string target = dir.file("table.txt");
    put_file(target, "old");
    {
        // The inner braces destroy the output without a commit, so the checks below see what the
        // destructor leaves. The second block does the same for a name that did not exist before.
        table::output out(target);
        out.write(std::string(100000, 'x'));
    }
    EXPECT_EQ(dir.listing(), "table.txt");
    EXPECT_EQ(contents(target), "old");
    {
        table::output out(dir.file("new.txt"));
        out.write("x");
    }
    EXPECT_EQ(dir.listing(), "table.txt");
}

TEST(Output, ANewFileGetsTheUsualMode)
{
    scratch dir;
    // With this mask a file asked for with 0666 becomes 0666 & ~027 = 0640. The mask belongs to
    // the whole process, so the old one is put back before the checks.
    mode_t mask = umask(027);
    write_table(dir.file("new.txt"), "new");
    umask(mask);
    EXPECT_EQ(mode_of(dir.file("new.txt")), 0640u);
    EXPECT_EQ(contents(dir.file("new.txt")), "new");
}

TEST(Output, LinksStayAndTheFileAtTheirEndIsReplacedOrMade)
{
    struct shape {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, its text
        std::string named;                                      // given to the output
        std::string reached;                                    // the file written
        // Says whether the reached file is there before the write, which separates replacing a
        // file from making one at the end of a dangling link.
        bool existed;
        std::string listing; // of the directory, after
    };
    // Link texts are relative to the directory that holds the link. In the chain, a leads to b, b
    // to sub/c, and sub/c to ../real.txt, which counted from sub is the real.txt at the top. The
    // listings show the top directory alone, so sub/new.txt does not appear in them.
    const shape shapes[] = {
        {"a link to a file",
         {{"link.txt", "real.txt"}},
         "link.txt",
         "real.txt",
         true,
         "link.txt real.txt sub"},
        {"a dangling link",
         {{"link.txt", "missing.txt"}},
         "link.txt",
         "missing.txt",
         false,
         "link.txt missing.txt real.txt sub"},
        {"a chain",
         {{"a", "b"}, {"b", "sub/c"}, {"sub/c", "../real.txt"}},
         "a",
         "real.txt",
         true,
         "a b real.txt sub"},
        {"a dangling chain into a directory",
         {{"a", "b"}, {"b", "sub/new.txt"}},
         "a",
         "sub/new.txt",
         false,
         "a b real.txt sub"},
        {"a link in a directory, relative to it",
         {{"sub/link", "../missing.txt"}},
         "sub/link",
         "missing.txt",
         false,
         "missing.txt real.txt sub"},
        {"a linked directory",
         {{"dir", "sub"}},
         "dir/real.txt",
         "sub/real.txt",
         true,
         "dir real.txt sub"},
    };
    for (const shape& s : shapes) {
        // Each shape runs twice, once with a full path and once with a bare relative name, where
        // the output has no directory part to start from.
        for (bool relative : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (relative ? ", named from its directory" : ""));
            scratch dir;
            // sub has to exist before the links, since some of them are made inside it.
            ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
            put_file(dir.file("real.txt"), "old");
            // Two files share the name real.txt. If dir/real.txt were resolved without its linked
            // directory, the top file would change and sub/real.txt would still hold "old", which
            // the contents check catches.
            put_file(dir.file("sub/real.txt"), "old");
            for (const auto& [name, text] : s.links)
                ASSERT_EQ(symlink(text.c_str(), dir.file(name).c_str()), 0) << name;
            std::string reached = dir.file(s.reached);
            EXPECT_EQ(access(reached.c_str(), F_OK) == 0, s.existed);
            if (relative) {
                // Lives for this block alone, so the old working directory is back before the
                // scratch directory goes away at the end of the round.
                working_directory there(dir.path);
                write_table(s.named, "through the links");
            } else {
                write_table(dir.file(s.named), "through the links");
            }
            EXPECT_EQ(contents(reached), "through the links");
            // state_of does not follow links, so this also proves that the reached name is a file
            // itself and not a further link.
            EXPECT_TRUE(S_ISREG(state_of(reached).st_mode));
            for (const auto& [name, text] : s.links) {
                std::string link = dir.file(name);
                ASSERT_TRUE(S_ISLNK(state_of(link).st_mode)) << name << " is no link any more";
                // readlink adds no terminating zero. The zeroed buffer and the size less one
                // guarantee that kept ends in one.
                char kept[256] = {};
                ASSERT_GT(readlink(link.c_str(), kept, sizeof kept - 1), 0);
                EXPECT_EQ(kept, text);
            }
            EXPECT_EQ(dir.listing(), s.listing);
        }
    }
}

TEST(Output, NamesUpToTheLongestADirectoryTakes)
{
    // 255 bytes is the longest name. A hidden temporary name, ".NAME.XXXXXX", is 8 bytes longer
    // than its target: 247 + 8 = 255 still fits, 248 + 8 = 256 does not. The lengths sit on both
    // sides of that edge and of the limit itself.
    for (std::size_t length : {1u, 200u, 247u, 248u, 254u, 255u}) {
        SCOPED_TRACE(length);
        scratch dir;
        std::string name(length, 'n');
        write_table(dir.file(name), "new");
        EXPECT_EQ(contents(dir.file(name)), "new");
        // The first write made the file; this one goes over an existing file of the same length of
        // name.
        write_table(dir.file(name), "replaced");
        EXPECT_EQ(contents(dir.file(name)), "replaced");
        EXPECT_EQ(dir.listing(), name);
    }
    scratch dir;
    table::file_failure failure = failure_of(dir.file(std::string(256, 'n')));
    EXPECT_EQ(failure.error, ENAMETOOLONG);
}

TEST(Output, TheModeIsKeptButNeverSetuidOrSetgid)
{
    // Pairs of the mode before and the mode expected after. 04755 loses setuid and becomes 0755,
    // 06711 loses both set-id bits and becomes 0711, but the sticky bit of 01644 stays.
    const std::pair<mode_t, mode_t> modes[] = {{0600, 0600},  {0444 | 0200, 0644}, {04755, 0755},
                                               {02750, 0750}, {06711, 0711},       {01644, 01644}};
    for (auto [before, after] : modes) {
        SCOPED_TRACE(before);
        scratch dir;
        std::string target = dir.file("table.txt");
        put_file(target, "old");
        ASSERT_EQ(chmod(target.c_str(), before), 0);
        write_table(target, "new");
        EXPECT_EQ(mode_of(target), after);
    }
}

TEST(Output, AnOwnerAndGroupAreKeptByRoot)
{
    // An unprivileged process cannot give a file away, so without root the chown below would fail
    // for a reason that has nothing to do with the output.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to uid 65534 needs root";
    scratch dir;
    std::string target = dir.file("table.txt");
    put_file(target, "old");
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    // The mode is set after the owner because a chown may itself clear set-id bits.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    write_table(target, "new");
    struct stat info = state_of(target);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(contents(target), "new");
    // A setuid program of another user does not become a setuid program of root's.
    ASSERT_EQ(chmod(target.c_str(), 04755), 0);
    // The file still belongs to uid 65534 after the first write, so this one starts from a foreign
    // setuid file: the owner has to be carried over and the setuid bit dropped.
    write_table(target, "newer");
    info = state_of(target);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST(Output, ANameOfAnOpenDescriptorIsWrittenThroughItInPlace)
{
    scratch dir;
    std::string log = dir.file("log.txt");
    put_file(log, "old\n");
    // O_APPEND puts each write at the end of the log, so the rounds below add their lines to one
    // another.
    int fd = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), dir.file("link").c_str()),
              0);
    ino_t inode = state_of(log).st_ino;
    std::string expected = "old\n";
    // Four spellings of one descriptor: three direct names, and a symbolic link that leads to one
    // of them.
    for (std::string name :
         {"/dev/fd/" + std::to_string(fd), "/proc/self/fd/" + std::to_string(fd),
          "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd), dir.file("link")}) {
        SCOPED_TRACE(name);
        table::output out(name);
        // The same number, not a duplicate: the output works on the caller's descriptor itself.
        EXPECT_EQ(out.descriptor(), fd);
        out.write(name + "\n");
        out.commit();
        expected += name + "\n";
        EXPECT_EQ(contents(log), expected);
        EXPECT_EQ(state_of(log).st_ino, inode);
        // At this point the output is committed but not yet destroyed. A descriptor closed by the
        // destructor would show in the next round, whose output needs it open.
        EXPECT_GE(fcntl(fd, F_GETFD), 0) << "the descriptor was closed";
    }
    EXPECT_EQ(dir.listing(), "link log.txt");
    close(fd);
    // Closed now: nothing is made in its place.
    for (std::string name : {"/dev/fd/" + std::to_string(fd), dir.file("link")}) {
        table::file_failure failure = failure_of(name);
        // The failure carries the name as it was given, so for the link it is the link's own path
        // and not the /proc name behind it.
        EXPECT_EQ(failure.name, name);
        EXPECT_EQ(failure.error, EBADF);
    }
    EXPECT_EQ(dir.listing(), "link log.txt");
}

TEST(Output, AnotherProcesssRegularFileIsNotWrittenThroughItsDescriptor)
{
    scratch dir;
    put_file(dir.file("theirs.txt"), "theirs\n");
    // Carries the child's descriptor number, and also makes the parent wait: its read returns
    // after the child has opened the file.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        int fd = open(dir.file("theirs.txt").c_str(), O_WRONLY | O_APPEND);
        (void)!write(ready[1], &fd, sizeof fd);
        // Keeps the child, and with it the entry under /proc, alive until the parent kills it.
        pause();
        // _exit skips the destructors and test teardown inherited from the parent; otherwise the
        // child could remove the scratch directory they share.
        _exit(0);
    }
    int fd = -1;
    ASSERT_EQ(read(ready[0], &fd, sizeof fd), static_cast<ssize_t>(sizeof fd));
    std::string name = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
    // Has to come before the kill, because /proc/PID/fd goes away with the process.
    table::file_failure failure = failure_of(name);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(failure.error, EBADF) << name;
    EXPECT_EQ(failure.context, "a descriptor of another process");
    EXPECT_EQ(contents(dir.file("theirs.txt")), "theirs\n");
    EXPECT_EQ(dir.listing(), "theirs.txt");
}

TEST(Output, DevicesAreWrittenDirectlyAndFailuresNameTheFile)
{
    write_table("/dev/null", "gone");
    // Every write to /dev/full fails with ENOSPC, which gives a full disk without filling one.
    table::file_failure full = failure_of("/dev/full", "no room");
    EXPECT_EQ(full.name, "/dev/full");
    EXPECT_EQ(full.error, ENOSPC);
    scratch dir;
    struct refused {
        std::string name;
        int error;
    };
    const refused cases[] = {
        {dir.file("missing/table.txt"), ENOENT},
        {dir.path.string(), EISDIR},
        {dir.file("loop"), ELOOP},
    };
    // The link's text is its own name, so following it never ends. The table above holds just
    // names, so making the link after it is early enough.
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    for (const refused& c : cases) {
        table::file_failure failure = failure_of(c.name);
        EXPECT_EQ(failure.name, c.name);
        EXPECT_EQ(failure.error, c.error) << c.name;
    }
    EXPECT_EQ(dir.listing(), "loop");
}

TEST(Output, MemoryGathersEveryByte)
{
    std::string bytes;
    // bytes is declared before the output and so outlives it.
    table::output out(table::memory_output{bytes});
    EXPECT_EQ(out.descriptor(), -1);
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        // Every seventh piece is over 70000 bytes and the others are a few, so small and large
        // writes alternate: round 0 adds "0", 70000 w's and "ab", round 1 adds "1,ab".
        std::string piece = std::to_string(i) + (i % 7 == 0 ? std::string(70000, 'w') : ",");
        out.write(piece);
        expected += piece;
        // Asks for three bytes but reports two through wrote, so the unused third must not turn up
        // in the result.
        char* room = out.room(3);
        room[0] = 'a';
        room[1] = 'b';
        out.wrote(2);
        expected += "ab";
    }
    out.commit();
    EXPECT_EQ(bytes, expected);
}

// ---- where the file system makes no unnamed files ----

// From now on, in this process and its children, an open with O_TMPFILE fails with
// EOPNOTSUPP, as on a file system that makes no unnamed files. False where that
// cannot be arranged.
bool refuse_unnamed_files()
{
#if defined(__x86_64__)
    constexpr unsigned architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned architecture = AUDIT_ARCH_AARCH64;
#else
    // On other machines the callers skip their tests, by way of exit status 77.
    return false;
#endif
    // The flags are the third argument of openat, after the directory and the path, and each
    // argument takes 8 bytes, hence two of them past the start of args.
    constexpr unsigned flags_arg = offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t);
    // O_DIRECTORY is left out because an ordinary open of a directory sets it too, and such opens
    // must still work.
    constexpr unsigned unnamed_bit = 020000000; // O_TMPFILE without O_DIRECTORY
    // Jumps count from the next instruction. The architecture comes first, since call numbers
    // differ between machines; a mismatch skips 4 to ALLOW. Another call than openat skips 2 to
    // ALLOW. With the bit set, JSET skips 1, over ALLOW, to the error; without it, it falls into
    // ALLOW. Adding an instruction means recounting these.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flags_arg), // the low half, on these machines
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamed_bit, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // The order matters: without privileges the kernel accepts a filter only after no_new_privs is
    // set. Neither step can be undone, which is why callers do this in a child.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs `work` in a child that makes no unnamed files; what it reports (a line per
// observation) comes back, and how the child ended.
struct child_report {
    std::string lines;
    int signal = 0; // that ended it, or 0
};

child_report without_unnamed_files(const std::function<void(int report)>& work)
{
    int report[2];
    if (pipe(report) != 0)
        return {"pipe failed", 0};
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        // Status 77 means that the filter could not be installed, and the tests turn it into a
        // skip. Status 78 below means that it has no effect, and that fails them.
        if (!refuse_unnamed_files())
            _exit(77);
        // A trial open proves that the filter works before any result counts on it; without this,
        // the tests could pass on the unnamed-file path.
        if (open(".", O_TMPFILE | O_WRONLY, 0600) >= 0 || errno != EOPNOTSUPP)
            _exit(78);
        try {
            work(report[1]);
        } catch (const table::file_failure& failure) {
            std::string text = "failure: " + failure.name + ": " + failure.context + ": " +
                               std::strerror(failure.error) + "\n";
            (void)!write(report[1], text.data(), text.size());
        }
        // Objects made inside work are gone by now. _exit leaves the parent's own, such as its
        // scratch directories, untouched.
        _exit(0);
    }
    // Without this close the parent would hold a write end itself, and the read loop would never
    // see the end of the pipe.
    close(report[1]);
    child_report result;
    char chunk[512];
    // The pipe is drained before waitpid, so a child with more to say than the pipe holds cannot
    // block while the parent waits for it.
    for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;)
        result.lines.append(chunk, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A nonzero exit status is added to the lines, so a child that quit before reporting gives
    // exactly "exit status 77", the text the tests compare with.
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    else if (WEXITSTATUS(status) != 0)
        result.lines += "exit status " + std::to_string(WEXITSTATUS(status));
    return result;
}

void say(int report, const std::string& line)
{
    // Goes straight to the pipe with write, with no buffer in between, so a line is kept even if a
    // signal ends the child right after.
    std::string text = line + "\n";
    (void)!write(report, text.data(), text.size());
}

// The names in the directory, with a temporary one's shape: ".NAME.XXXXXX" as
// ".NAME.??????".
std::string shapes_of(const scratch& dir)
{
    std::string listing = dir.listing();
    std::string shown;
    for (std::size_t at = 0; at <= listing.size();) {
        // find gives npos for the last name, and min turns that into the end of the listing.
        std::size_t end = std::min(listing.find(' ', at), listing.size());
        std::string name = listing.substr(at, end - at);
        // In ".table.txt.Ab12Cd", 17 bytes long, the byte at 17 - 7 = 10 is the dot before the six
        // random characters. Those vary from run to run, so they are masked to let the tests
        // compare whole listings.
        if (name.size() > 7 && name.front() == '.' && name[name.size() - 7] == '.')
            name.replace(name.size() - 6, 6, "??????");
        shown += (shown.empty() ? "" : " ") + name;
        at = end + 1;
    }
    return shown;
}

TEST(Output, WhereNoUnnamedFileCanBeMadeAHiddenOneBesideItIsRenamed)
{
    scratch dir;
    std::string target = dir.file("table.txt");
    put_file(target, "old");
    chmod(target.c_str(), 0640);
    scratch long_dir;
    // At 255 bytes the name leaves no room for the 8 that a temporary name adds, so its temporary
    // has to be shortened.
    std::string long_name = long_dir.file(std::string(255, 'n'));
    put_file(long_name, "old");
    // The lambda runs in the forked child. Changes to captured variables would stay there; what
    // reaches the parent is the reported lines and the files on disk.
    child_report r = without_unnamed_files([&](int report) {
        {
            table::output out(target);
            out.write(std::string(200000, 'x'));
            say(report, "writing: " + shapes_of(dir) + ", " + contents(target));
            out.commit();
        }
        say(report, "committed: " + shapes_of(dir));
        {
            table::output out(dir.file("new.txt"));
            out.write("abandoned");
            say(report, "new: " + shapes_of(dir));
        }
        say(report, "abandoned: " + shapes_of(dir));
        {
            table::output out(long_name);
            out.write("long");
            std::string listing = long_dir.listing();
            // The hidden name is listed first, so the position of the first space is its length.
            // It comes to 255, the limit, and the leading dot shows that it is the temporary and
            // not the target.
            say(report, "long temporary: " + std::to_string(listing.find(' ')) + " bytes, " +
                            listing.substr(0, 1));
            out.commit();
        }
    });
    if (r.lines == "exit status 77")
        GTEST_SKIP() << "no seccomp filter can be installed here";
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.lines, "writing: .table.txt.?????? table.txt, old\n"
                       "committed: table.txt\n"
                       "new: .new.txt.?????? table.txt\n"
                       "abandoned: table.txt\n"
                       "long temporary: 255 bytes, .\n");
    EXPECT_TRUE(contents(target) == std::string(200000, 'x'));
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(contents(long_name), "long");
    EXPECT_EQ(dir.listing(), "table.txt");
    EXPECT_EQ(long_dir.listing(), std::string(255, 'n'));
}

TEST(Output, WhereNoUnnamedFileCanBeMadeASignalRemovesTheHiddenOne)
{
    // The default action of each of these signals ends the process.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXCPU}) {
        SCOPED_TRACE(strsignal(signal));
        scratch dir;
        std::string target = dir.file("table.txt");
        put_file(target, "old");
        child_report r = without_unnamed_files([&](int report) {
            table::output out(target);
            out.write(std::string(100000, 'x'));
            say(report, shapes_of(dir));
            // raise returns after the signal has been handled, so the line below is reported only
            // if the process survived it.
            raise(signal);
            say(report, "the signal did not end the run");
        });
        if (r.lines == "exit status 77")
            GTEST_SKIP() << "no seccomp filter can be installed here";
        // The run has to end by the very signal it was sent, not by an ordinary exit, so that
        // whoever started it sees the true cause.
        EXPECT_EQ(r.signal, signal);
        EXPECT_EQ(r.lines, ".table.txt.?????? table.txt\n");
        // A process ended by a signal runs no destructors, so the hidden file was removed while
        // the signal was being handled.
        EXPECT_EQ(dir.listing(), "table.txt");
        EXPECT_EQ(contents(target), "old");
    }
}

} // namespace
