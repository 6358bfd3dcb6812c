// The program driven through faults on purpose: full devices, closed descriptors, a
// file-size limit, FIFOs, signals. Every run must end with a numbered report (or by its
// signal), and the results file must hold exactly the header and a whole-record prefix
// of the completed records: every result the console showed, and never a torn record.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string header_record = " Tracking latitude day no.  hour  slope  Azimuth  Theta  day "
                                  "length(hours) Zenith angle   Rb \r\n";
const std::string ns_record = "  ns       40.00    172.     9.0     .0      .0     6.4      14    "
                              "           41.2       1.32\r\n";

// The file name, then `count` calculations ("ns", 40, 172, 9), the last answered "n".
std::vector<std::string> session(const std::string& name, int count)
{
    std::vector<std::string> lines = {name + "\n"};
    for (int i = 0; i < count; ++i) {
        for (const char* line : {"ns\n", "40\n", "172\n", "9\n"})
            lines.emplace_back(line);
        lines.emplace_back(i + 1 < count ? "y\n" : "n\n");
    }
    return lines;
}

support::run_result run(support::run_options options)
{
    return support::run(support::built_program("solar-angles"), options);
}

std::string report(const std::string& first_line, const char* message)
{
    return "\r\nrun-time error " + first_line + "\r\n- " + message + "\r\n";
}

const char* const device_full = "write failed: device full";
// A file-size limit is no full device: the number is the same, the words say which.
const char* const file_too_large = "write failed: File too large";

// `file` is the header and records of the session, cut after a whole record; it holds
// `records` records when that is not negative.
void expect_record_prefix(const std::string& file, int records)
{
    std::string stream = header_record;
    while (stream.size() < file.size() + ns_record.size())
        stream += ns_record;
    ASSERT_GE(file.size(), header_record.size()) << support::printable(file);
    EXPECT_EQ(support::printable(file), support::printable(stream.substr(0, file.size())));
    EXPECT_EQ((file.size() - header_record.size()) % ns_record.size(), 0u)
        << file.size() << " bytes";
    if (records >= 0) {
        EXPECT_EQ(file.size(), header_record.size() + ns_record.size() * records);
    }
}

// The data records of a file that expect_record_prefix accepts.
int data_records(const std::string& file)
{
    return static_cast<int>((file.size() - header_record.size()) / ns_record.size());
}

// How many calculations the console showed the results of (their heading).
int results_shown(const std::string& out)
{
    int count = 0;
    for (std::size_t at = out.find("day hours"); at != std::string::npos;
         at = out.find("day hours", at + 1))
        ++count;
    return count;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Faults, ConsoleOnAFullDevice)
{
    // The banner is the first write and fails: one report, and nothing has named a file.
    for (const std::string name : {"r.txt", "CON"}) {
        support::run_options options;
        options.input = session(name, 1);
        options.stdout_file = "/dev/full";
        auto result = run(options);
        EXPECT_EQ(result.exit_status, 1) << name << ": " << support::describe(result);
        EXPECT_EQ(support::printable(result.err),
                  support::printable(report("F6422: WRITE(CON)", device_full)))
            << name;
        EXPECT_TRUE(result.entries.empty()) << name;
    }
}

TEST(Faults, ConsoleThatFillsUpAtItsFileSizeLimit)
{
    // Standard output is a file that reaches the limit after a few calculations, long
    // before the results file would.
    support::run_options options;
    options.input = session("r.txt", 20);
    options.stdout_file = "out.txt";
    options.file_size_limit = 4096;
    auto result = run(options);
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(support::printable(result.err),
              support::printable(report("F6422: WRITE(CON)", file_too_large)));
    EXPECT_EQ(result.files["out.txt"].size(), 4096u);
    std::string file = result.files["r.txt"];
    expect_record_prefix(file, -1);
    EXPECT_GT(file.size(), header_record.size());
    EXPECT_LT(file.size(), header_record.size() + 20 * ns_record.size());

    // With the name CON the records go to standard output too; still one report.
    options.input = session("CON", 20);
    auto con = run(options);
    EXPECT_EQ(con.exit_status, 1) << support::describe(con);
    EXPECT_EQ(support::printable(con.err),
              support::printable(report("F6422: WRITE(CON)", file_too_large)));
}

TEST(Faults, ClosedStandardOutput)
{
    // Without a placeholder on descriptor 1 the results file would become standard
    // output and receive the whole dialogue.
    support::run_options options;
    options.input = session("r.txt", 1);
    options.closed_descriptors = {1};
    auto result = run(options);
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(support::printable(result.err),
              support::printable(
                  report("F6421: WRITE(CON)", "write refused: access denied or file locked")));
    EXPECT_TRUE(result.entries.empty());
}

TEST(Faults, ClosedStandardErrorWithABadAnswer)
{
    // The report is lost, but not into the results file, and the status says it all.
    support::run_options options;
    options.input = session("r.txt", 2);
    options.input.back() = "y\n";
    options.input.insert(options.input.end(), {"ns\n", "abc\n"});
    options.closed_descriptors = {2};
    auto result = run(options);
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(result.err, "");
    expect_record_prefix(result.files["r.txt"], 2);
}

TEST(Faults, ClosedStandardInput)
{
    support::run_options options;
    options.closed_descriptors = {0};
    auto result = run(options);
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(support::printable(result.err),
              support::printable(report("F6500: READ(CON)", "read failed on standard input")));
    EXPECT_TRUE(result.entries.empty());
}

TEST(Faults, SignalEndsAWriteToAFifoWhoseReaderStopped)
{
    // The reader holds the FIFO open but reads nothing: some 680 records fill it, and
    // the write of the next waits for ever.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        support::run_options options;
        options.input = session("r.fifo", 1000);
        options.all_input_at_once = true;
        options.end_input = true;
        options.files = {{"r.fifo", "", 0600, false, true}};
        options.signal = sig;
        options.signal_when_write_blocks = true;
        options.timeout = std::chrono::seconds(10);
        auto result = run(options);
        EXPECT_EQ(result.term_signal, sig) << support::describe(result);
        EXPECT_GE(result.signal_to_end.count(), 0) << "no signal sent";
        EXPECT_LT(result.signal_to_end.count(), 1000) << "signal " << sig;
        EXPECT_EQ(result.err, "");
        // A FIFO takes each record whole or not at all.
        std::string held = result.files["r.fifo"];
        expect_record_prefix(held, -1);
        EXPECT_GT(data_records(held), 500);
    }
}

// A FIFO of its own in a folder of its own, removed with the object.
class scratch_fifo {
public:
    scratch_fifo()
    {
        char pattern[] = "/tmp/solar-fifo-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        folder_ = pattern;
        path_ = folder_ + "/r.fifo";
        if (::mkfifo(path_.c_str(), 0600) != 0)
            path_.clear();
    }
    ~scratch_fifo()
    {
        ::unlink((folder_ + "/r.fifo").c_str());
        ::rmdir(folder_.c_str());
    }
    scratch_fifo(const scratch_fifo&) = delete;
    scratch_fifo& operator=(const scratch_fifo&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

TEST(Faults, AFifoGetsEveryRecordFromTheReaderItWaitsFor)
{
    // The reader comes a while after the program has named the FIFO, and reads until
    // the program closes it. The FIFO's path, longer than a typed name, is the argument
    // a blank name takes.
    scratch_fifo fifo;
    ASSERT_FALSE(fifo.path().empty()) << std::strerror(errno);
    std::string received;
    std::atomic<bool> read_to_end = false;
    std::thread reader([&fifo, &received, &read_to_end] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int fd = ::open(fifo.path().c_str(), O_RDONLY);
        char chunk[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0;)
            received.append(chunk, static_cast<std::size_t>(n));
        if (fd >= 0)
            ::close(fd);
        read_to_end = true;
    });
    support::run_options options;
    options.input = session(" ", 50);
    options.arguments = {fifo.path()};
    auto result = run(options);
    // A program that did not wait for the reader leaves it waiting in its open: a
    // writer of ours, which writes nothing, lets it go.
    while (!read_to_end) {
        int unblock = ::open(fifo.path().c_str(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0)
            ::close(unblock);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_EQ(result.exit_status, 0) << support::describe(result) << result.err;
    EXPECT_EQ(result.err, "");
    expect_record_prefix(received, 50);
}

TEST(Faults, AFifoNobodyOpensKeepsTheProgramWaitingUntilASignal)
{
    for (int sig : {SIGINT, SIGTERM}) {
        scratch_fifo fifo;
        ASSERT_FALSE(fifo.path().empty()) << std::strerror(errno);
        support::run_options options;
        options.input = session(" ", 1);
        options.arguments = {fifo.path()};
        options.signal = sig;
        options.signal_delay = std::chrono::milliseconds(300);
        options.timeout = std::chrono::seconds(10);
        auto result = run(options);
        EXPECT_EQ(result.term_signal, sig) << support::describe(result);
        EXPECT_EQ(result.err, "");
        // Waiting in the open, before the first prompt of a calculation.
        EXPECT_NE(result.out.find("Enter results file name"), std::string::npos);
        EXPECT_EQ(result.out.find("tracking axis"), std::string::npos)
            << support::printable(result.out);
    }
}

TEST(Faults, SignalsWithoutAHandlerAfterKResultsLeaveExactlyKRecords)
{
    // Killed where the program waits for the repeat answer of calculation k: the k
    // results shown are in the file, whole, and nothing else. SIGTERM, whose handler
    // ends the run the same way, alongside.
    for (int sig : {SIGKILL, SIGUSR1, SIGALRM, SIGTERM}) {
        for (int k : {1, 4, 25}) {
            SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(k));
            support::run_options options;
            options.input = session("k.txt", k + 1);
            options.signal = sig;
            options.signal_after = 5 * static_cast<std::size_t>(k);
            auto result = run(options);
            EXPECT_EQ(result.term_signal, sig) << support::describe(result);
            EXPECT_EQ(results_shown(result.out), k);
            expect_record_prefix(result.files["k.txt"], k);
        }
    }
}

TEST(Faults, EmptyReadOnlyResultsFileIsRefusedAtTheHeader)
{
    if (const char* why = support::unprivileged_unavailable())
        GTEST_SKIP() << why;
    support::run_options options;
    options.input = session("r.txt", 2);
    options.files = {{"r.txt", "", 0444, false}};
    options.unprivileged = true;
    auto result = run(options);
    ASSERT_TRUE(result.ran_unprivileged);
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(support::printable(result.err),
              support::printable(
                  report("F6421: WRITE(r.txt)", "write refused: access denied or file locked")));
    EXPECT_EQ(result.out.find("tracking axis"), std::string::npos)
        << support::printable(result.out);
    EXPECT_EQ(result.files["r.txt"], "");
}

TEST(Faults, QuitKeepsTheCompletedRecords)
{
    support::run_options options;
    options.input = session("q.txt", 3);
    options.signal = SIGQUIT;
    options.signal_after = 11; // at the third code prompt
    auto result = run(options);
    // A shell shows 131 for this end.
    EXPECT_EQ(result.term_signal, SIGQUIT) << support::describe(result);
    EXPECT_EQ(result.err, "");
    expect_record_prefix(result.files["q.txt"], 2);
}

TEST(Faults, SignalsIgnoredAtStartStayIgnored)
{
    // As under nohup, or for a background job of a shell: the run goes on to its end.
    for (int signal : {SIGHUP, SIGINT, SIGQUIT}) {
        support::run_options options;
        options.arguments = {"-c", "trap '' HUP INT QUIT; exec \"$0\"",
                             support::built_program("solar-angles")};
        options.input = session("n.txt", 2);
        options.signal = signal;
        options.signal_after = 6; // at the second code prompt
        auto result = support::run("/bin/sh", options);
        EXPECT_TRUE(result.exited && result.exit_status == 0)
            << signal << ": " << support::describe(result);
        expect_record_prefix(result.files["n.txt"], 2);
    }
}

// A results file that runs out of room: F6422 at the record that does not fit, before
// its results are shown; the file holds the records before it, whole, and the console
// showed the results of exactly those.
void expect_stopped_at_the_first_record_that_did_not_fit(const support::run_result& result,
                                                         const std::string& file,
                                                         const std::string& name, std::size_t room,
                                                         const char* message)
{
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(support::printable(result.err),
              support::printable(report("F6422: WRITE(" + name + ")", message)));
    expect_record_prefix(file, -1);
    EXPECT_LE(file.size(), room);
    EXPECT_GT(file.size() + ns_record.size(), room) << "a record that fitted is missing";
    EXPECT_EQ(results_shown(result.out), data_records(file));
}

TEST(Faults, FileSizeLimitIsAReport)
{
    support::run_options options;
    options.input = session("r.txt", 300);
    options.file_size_limit = 20 * 1024;
    auto result = run(options);
    expect_stopped_at_the_first_record_that_did_not_fit(result, result.files["r.txt"], "r.txt",
                                                        20 * 1024, file_too_large);
}

// A small tmpfs of its own, mounted while the object lives.
class small_tmpfs {
public:
    small_tmpfs()
    {
        char pattern[] = "/tmp/solar-tmpfs-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            why_not_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        if (::mount("tmpfs", pattern, "tmpfs", 0, "size=16k,mode=0755") != 0)
            why_not_ = std::string("mount of a tmpfs: ") + std::strerror(errno);
        else
            mounted_ = true;
    }
    ~small_tmpfs()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty())
            ::rmdir(path_.c_str());
    }
    small_tmpfs(const small_tmpfs&) = delete;
    small_tmpfs& operator=(const small_tmpfs&) = delete;

    const std::string& why_not() const { return why_not_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string why_not_;
    bool mounted_ = false;
};

TEST(Faults, ResultsFileOnAFullDevice)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    small_tmpfs device;
    if (!device.why_not().empty())
        GTEST_SKIP() << device.why_not();
    // A path longer than the 15 characters of the typed name: a blank name takes the
    // command-line argument.
    const std::string path = device.path() + "/r.txt";
    support::run_options options;
    options.input = session(" ", 300);
    options.arguments = {path};
    auto result = run(options);
    // tmpfs counts only the pages of file data: the file may have all 16 KiB.
    expect_stopped_at_the_first_record_that_did_not_fit(result, read_file(path), path, 16 * 1024,
                                                        device_full);
    ::unlink(path.c_str());
}

} // namespace
