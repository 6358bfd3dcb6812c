/*
 * Checks the descriptor helpers against real kernel objects: pipes, temporary files, a FIFO and
 * devices under /dev. The test that needs closed standard descriptors runs them in a forked child,
 * which answers through its exit status and a pipe. The write tests set write_all against a slow
 * reader thread or a descriptor bound to fail. The last test takes one scratch directory from
 * creation to removal, and its steps build on each other.
 */
#include "platform/fd.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(CharacterDevice, DevNullCountsPipesAndFilesDoNot)
{
    int null = ::open("/dev/null", O_RDWR);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    char name[] = "/tmp/fd_testXXXXXX";
    // Unlinked at once: the open descriptor keeps the file alive until its close, so nothing stays
    // behind in /tmp.
    int file = ::mkstemp(name);
    ::unlink(name);
    EXPECT_TRUE(platform::is_char_device(null));
    EXPECT_FALSE(platform::is_char_device(ends[0]));
    EXPECT_FALSE(platform::is_char_device(file));
    EXPECT_TRUE(platform::is_regular_file(file));
    EXPECT_FALSE(platform::is_char_device(-1));
    for (int fd : {null, ends[0], ends[1], file})
        ::close(fd);
}

TEST(StandardDescriptors, ClosedOnesGetPlaceholdersThatStayClosedToTransfers)
{
    // In a child: its descriptors 0 and 2 are closed, 1 stays a pipe to the test.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], 1);
        ::close(ends[0]);
        ::close(ends[1]);
        ::close(0);
        ::close(2);
        bool held = platform::hold_closed_standard_fds();
        char byte = 0;
        // errno counts only once the call has failed; the && keeps an older value out of the
        // answer.
        bool read_refused = ::read(0, &byte, 1) < 0 && errno == EBADF;
        bool write_refused = ::write(2, "x", 1) < 0 && errno == EBADF;
        // open hands out the lowest free number, so a result above 2 shows that 0, 1 and 2 are all
        // occupied.
        int next = ::open("/dev/null", O_RDONLY);
        // A placeholder is /dev/null, but it answers as the closed descriptor it stands for.
        bool devices = platform::is_char_device(0) || platform::is_char_device(2);
        bool pipe_kept = !platform::is_char_device(1) && ::write(1, "ok", 2) == 2;
        ::_exit(held && read_refused && write_refused && next > 2 && !devices && pipe_kept ? 0 : 1);
    }
    ::close(ends[1]);
    int status = 0;
    // Waiting before reading cannot hang: the two bytes fit in the pipe while the child exits.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    char seen[2] = {};
    EXPECT_EQ(::read(ends[0], seen, 2), 2);
    ::close(ends[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(WriteAll, DeliversEveryByteThroughShortWrites)
{
    // A pipe takes 64 KiB at most per write; the rest must follow.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string sent(300000, 'q');
    // Every seventh byte gets a letter that depends on its position, as 'h' at 7 and 'c' at 28, so
    // the comparison covers order as well as length.
    for (std::size_t i = 0; i < sent.size(); i += 7)
        sent[i] = static_cast<char>('a' + i % 26);
    std::string received;
    std::thread reader([&] {
        char chunk[1000]; // small reads force partial writes on the other side
        for (;;) {
            long got = platform::read_some(ends[0], chunk, sizeof chunk);
            if (got <= 0)
                return;
            received.append(chunk, static_cast<std::size_t>(got));
        }
    });
    EXPECT_EQ(platform::write_all(ends[1], sent.data(), sent.size()), 0);
    ::close(ends[1]);
    // The reader stops at end of file, which comes only once the write end is closed; joining
    // before that close would wait for ever. After the join `received` belongs to this thread
    // alone.
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received, sent);
}

TEST(WriteAll, ReturnsTheErrnoOfARealFailure)
{
    // /dev/full refuses every write with ENOSPC.
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EQ(platform::write_all(full, "x", 1), ENOSPC);
    ::close(full);
    // With its default action SIGPIPE would end the test process before write_all could return
    // EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    EXPECT_EQ(platform::write_all(ends[1], "x", 1), EPIPE);
    ::close(ends[1]);
}

TEST(Files, ExclusiveCreateOpenAndCut)
{
    char dir[] = "/tmp/fd_dirXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    std::string name = std::string(dir) + "/f.txt";
    EXPECT_EQ(platform::kind_of_name(name.c_str()), platform::name_kind::missing);
    int fd = platform::open_file(name.c_str(), platform::open_action::read_write, true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::kind_of_name(name.c_str()), platform::name_kind::other);
    // open_file returns a descriptor or a negated errno, while write_all returns the errno itself.
    EXPECT_EQ(platform::open_file(name.c_str(), platform::open_action::read_write, true), -EEXIST);
    EXPECT_EQ(platform::write_all(fd, "hello", 5), 0);
    EXPECT_EQ(platform::cut_file(fd, 2), 0);
    struct stat info {};
    ::fstat(fd, &info);
    EXPECT_EQ(info.st_size, 2);
    EXPECT_EQ(platform::close_file(fd), 0);
    EXPECT_EQ(platform::open_file((std::string(dir) + "/no/such").c_str(),
                                  platform::open_action::read_only, false),
              -ENOENT);
    int dir_fd = platform::open_file(dir, platform::open_action::read_only, false);
    EXPECT_TRUE(platform::is_directory(dir_fd));
    ::close(dir_fd);
    std::string fifo = std::string(dir) + "/f.fifo";
    // Examined by name only: opening a FIFO that has no partner could block.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(platform::kind_of_name(fifo.c_str()), platform::name_kind::fifo);
    EXPECT_EQ(platform::kind_of_name(dir), platform::name_kind::other);
    ::unlink(fifo.c_str());
    ::unlink(name.c_str());
    ::rmdir(dir);
}

} // namespace
