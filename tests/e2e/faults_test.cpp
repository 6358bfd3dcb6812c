// The program driven through faults on purpose: full devices, closed descriptors, a
// file-size limit, a FIFO nobody reads, signals. Every run must end with a numbered
// report (or by its signal), and the results file must hold exactly the header and a
// whole-record prefix of the completed records; only a device that fills up may tear
// the one record at its limit.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mount.h>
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

// `file` is the header and records of the session, cut after a whole record, or
// anywhere with `torn_allowed`; it holds `records` records when that is not negative.
void expect_record_prefix(const std::string& file, int records, bool torn_allowed = false)
{
    std::string stream = header_record;
    while (stream.size() < file.size() + ns_record.size())
        stream += ns_record;
    ASSERT_GE(file.size(), header_record.size()) << support::printable(file);
    EXPECT_EQ(support::printable(file), support::printable(stream.substr(0, file.size())));
    if (!torn_allowed) {
        EXPECT_EQ((file.size() - header_record.size()) % ns_record.size(), 0u)
            << file.size() << " bytes";
    }
    if (records >= 0) {
        EXPECT_EQ(file.size(), header_record.size() + ns_record.size() * records);
    }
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
              support::printable(report("F6422: WRITE(CON)", device_full)));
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
              support::printable(report("F6422: WRITE(CON)", device_full)));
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

TEST(Faults, SignalEndsAWriteToAFifoNobodyReads)
{
    // A thousand records fill the FIFO; the write of the next block waits for ever.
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
        // What the FIFO took: whole blocks, the last record torn at the end of the last.
        std::string held = result.files["r.fifo"];
        EXPECT_EQ(held.size() % 1024, 0u);
        expect_record_prefix(held, -1, true);
    }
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

TEST(Faults, FileSizeLimitIsAReport)
{
    support::run_options options;
    options.input = session("r.txt", 300);
    options.file_size_limit = 20 * 1024;
    auto result = run(options);
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(support::printable(result.err),
              support::printable(report("F6422: WRITE(r.txt)", device_full)));
    // Every byte up to the limit, the record there torn.
    EXPECT_EQ(result.files["r.txt"].size(), 20u * 1024);
    expect_record_prefix(result.files["r.txt"], -1, true);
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
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(support::printable(result.err),
              support::printable(report("F6422: WRITE(" + path + ")", device_full)));
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The device took what it had room for, in whole blocks; the record there is torn.
    EXPECT_EQ(file.size() % 1024, 0u);
    EXPECT_LT(file.size(), header_record.size() + 300 * ns_record.size());
    expect_record_prefix(file, -1, true);
    ::unlink(path.c_str());
}

} // namespace
