// Sinks and sources: descriptors as the platform gives them, memory as tests use it.
#include "recio/units/sink.hpp"
#include "support/terminal.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Exercises the byte sinks and sources: the memory ones on plain strings, the descriptor ones on a
// temporary file, /dev/full and a pseudo terminal. Reads go through one helper, which turns a
// negative count into "error" and otherwise keeps just the bytes delivered, so an end of input and
// an empty typed piece both show as "". Sink calls are judged by their return, 0 or an errno
// value.
std::string read_some(recio::source& in, std::size_t count)
{
    std::string buffer(count, '\0');
    long got = in.read_some(buffer.data(), count);
    return got < 0 ? "error" : buffer.substr(0, static_cast<std::size_t>(got));
}

TEST(MemorySource, OnePieceActsAsAStreamPiecesAsTypedLines)
{
    recio::memory_source stream(std::string("ab\ncd\n"));
    EXPECT_EQ(read_some(stream, 4), "ab\nc");
    EXPECT_EQ(read_some(stream, 132), "d\n");
    EXPECT_EQ(read_some(stream, 132), "");
    recio::memory_source typed(std::vector<std::string>{"ab\n", "", "long line\n"});
    EXPECT_EQ(read_some(typed, 132), "ab\n");
    EXPECT_EQ(read_some(typed, 132), ""); // a Ctrl-D at the start of a line
    EXPECT_EQ(read_some(typed, 4), "long");
    // "long line\n" has 10 bytes and 4 were read, so 6 remain.
    EXPECT_EQ(typed.unread(), 6u);
    typed.discard_typed();
    EXPECT_EQ(typed.unread(), 0u);
    EXPECT_EQ(read_some(typed, 132), "");
}

TEST(MemorySink, KeepsEverythingAndCutsToALength)
{
    recio::memory_sink out;
    EXPECT_EQ(out.write("hello", 5), 0);
    // The cut keeps "he", and the next write goes on from the new end, which gives "hey".
    EXPECT_EQ(out.cut(2), 0);
    EXPECT_EQ(out.write("y", 1), 0);
    EXPECT_EQ(out.bytes, "hey");
}

TEST(DescriptorSink, WritesCutsAndClosesOnlyWhatItOwns)
{
    char name[] = "/tmp/sink_testXXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    {
        // Without the second argument the sink does not own the descriptor: its close returns 0
        // and leaves fd open for the fstat below.
        recio::descriptor_sink borrowed(fd);
        EXPECT_EQ(borrowed.write("hello", 5), 0);
        EXPECT_EQ(borrowed.cut(2), 0);
        EXPECT_EQ(borrowed.close(), 0);
    }
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0); // still open
    EXPECT_EQ(info.st_size, 2);
    recio::descriptor_sink owned(fd, true);
    EXPECT_EQ(owned.close(), 0);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1); // closed now
    // /dev/full opens normally but refuses each write with ENOSPC.
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    recio::descriptor_sink device(full, true);
    EXPECT_EQ(device.write("x", 1), ENOSPC);
    EXPECT_EQ(device.close(), 0);
}

TEST(DescriptorSource, ReadsALineAtATimeFromATerminalAndDropsWhatIsTypedAhead)
{
    support::pseudo_terminal terminal = support::open_pseudo_terminal();
    ASSERT_GE(terminal.master, 0);
    std::string typed = "first\nsecond\nthird\n";
    ASSERT_EQ(::write(terminal.master, typed.data(), typed.size()),
              static_cast<ssize_t>(typed.size()));
    recio::descriptor_source in(terminal.slave);
    EXPECT_EQ(read_some(in, 132), "first\n");
    in.discard_typed();
    // Starts at -1 so that a failed ioctl cannot pass for an empty input queue.
    int unread = -1;
    ::ioctl(terminal.slave, FIONREAD, &unread);
    EXPECT_EQ(unread, 0);
    ::close(terminal.slave);
    ::close(terminal.master);
}

} // namespace
