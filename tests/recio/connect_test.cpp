// Connecting unit 4: the name rules, devices, files, and the errors of the connection.
#include "recio/statement.hpp"
#include "recio/units/connect.hpp"
#include "runtime/errors.hpp"
#include "solar/results_layout.hpp"
#include "support/memory_console.hpp"
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using recio::device_kind;

// Builds the report expected for a number and a statement, as "run-time error F6416: OPEN(aux)"
// between line ends, then "- " and the message. The message comes from runtime::message_text, so
// the tests pin number, statement and layout but not the wording.
std::string report_of(int number, std::string_view statement)
{
    return "\r\nrun-time error F" + std::to_string(number) + ": " + std::string(statement) +
           "\r\n- " + std::string(runtime::message_text(number)) + "\r\n";
}

// ---- the name rules ----

TEST(TakeName, CopiesAtMost259CharactersThenTrimsSpacesOnly)
{
    // `length` is given apart from the text because it may be shorter than the text, zero or
    // negative; the last two must give an empty name.
    struct name_case {
        std::string text;
        int length;
        std::string name;
    };
    const std::string long_text = " " + std::string(300, 'b');
    // The text with a NUL inside is built with an explicit length of 7, or the constructor would
    // stop at the NUL. The name then ends there, since the buffer is read as a C string.
    const name_case cases[] = {
        {"  data.txt     ", 15, "data.txt"},
        {"my results     ", 15, "my results"},
        {"\tout.txt       ", 15, "\tout.txt"},
        {"out.txt\t ", 9, "out.txt\t"},
        {"Data.TXT", 8, "Data.TXT"},
        {std::string("abc\0def", 7), 7, "abc"},
        {"abcdef", 3, "abc"},
        {"               ", 15, ""},
        {"abc", 0, ""},
        {"abc", -1, ""},
        // The copy is cut before the trim: one blank and 258 letters remain of 301.
        {long_text, 301, std::string(258, 'b')},
        {std::string(300, 'a'), 300, std::string(259, 'a')},
    };
    // One buffer serves all the cases, so each call has to terminate its name: "abc" follows the
    // longer "Data.TXT" and must show none of it.
    char name_buffer[recio::name_buffer_size];
    for (const name_case& c : cases) {
        recio::take_name(name_buffer, c.text.data(), c.length);
        EXPECT_EQ(std::string(name_buffer), c.name) << '"' << c.text << "\" " << c.length;
    }
}

TEST(DeviceNames, AreRecognisedByTheNameBeforeTheLastFullStop)
{
    // resolve_device_name answers by its result and by editing the buffer in place. A device loses
    // its full stop and extension, as "com4.log" becomes "com4"; a bare "user" becomes "CON",
    // while "USER." keeps "USER". A name that is no device stays as it was.
    struct device_case {
        const char* name;
        device_kind kind;
        const char* name_after; // name_buffer afterwards
    };
    const device_case cases[] = {
        {"CON", device_kind::standard_output, "CON"},
        {"con.txt", device_kind::standard_output, "con"},
        {"CON.txt", device_kind::standard_output, "CON"},
        {"user", device_kind::standard_output, "CON"},
        {"USER", device_kind::standard_output, "CON"},
        {"USER.", device_kind::standard_output, "USER"},
        {"Err", device_kind::standard_error, "Err"},
        {"err.", device_kind::standard_error, "err"},
        {"NUL", device_kind::null_device, "NUL"},
        {"nul.dat", device_kind::null_device, "nul"},
        {"aux.x", device_kind::port, "aux"},
        {"PRN", device_kind::port, "PRN"},
        {"com4.log", device_kind::port, "com4"},
        {"LPT3.", device_kind::port, "LPT3"},
        {"LINE", device_kind::port, "LINE"},
        // With an extension a name starting with E, L or U is never a device.
        {"ERR.txt", device_kind::none, "ERR.txt"},
        {"LPT1.txt", device_kind::none, "LPT1.txt"},
        {"line.x", device_kind::none, "line.x"},
        {"user.dat", device_kind::none, "user.dat"},
        // Only the part before the last full stop counts, and only as a whole.
        {"CON.tar.gz", device_kind::none, "CON.tar.gz"},
        {"a.CON", device_kind::none, "a.CON"},
        {"dir/CON", device_kind::none, "dir/CON"},
        {"COM5", device_kind::none, "COM5"},
        {"CONS", device_kind::none, "CONS"},
        {"CO", device_kind::none, "CO"},
        {"users", device_kind::none, "users"},
        {"results.txt", device_kind::none, "results.txt"},
    };
    char name_buffer[recio::name_buffer_size];
    for (const device_case& c : cases) {
        // Names go through take_name first, so that resolve_device_name gets a buffer of the full
        // size, which it may rewrite.
        recio::take_name(name_buffer, c.name,
                         static_cast<int>(std::char_traits<char>::length(c.name)));
        EXPECT_EQ(recio::resolve_device_name(name_buffer), c.kind) << c.name;
        EXPECT_EQ(std::string(name_buffer), c.name_after) << c.name;
    }
}

// ---- connections in a scratch directory ----

std::string contents(const std::string& name)
{
    // A file that cannot be opened reads as an empty string, just like an empty file; where the
    // difference matters, check that it exists too.
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes can be read as soon as this returns.
void put_file(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// A status of -1 means there was no normal exit: no pipes, no child, or a child ended by a signal.
struct child_result {
    std::string out;
    std::string err;
    int status = -1;
};

// Returns once every write end of the pipe is closed, or at a read error.
std::string read_to_end(int fd)
{
    std::string bytes;
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
}

// Runs `body` in a child on a console whose input holds `input`, its output and errors
// on pipes. A run-time error is reported and gives status 1, as at the top of the
// program. For what changes a whole process: its limits, its user.
child_result run_in_child(const std::string& input,
                          const std::function<void(recio::io_state&)>& body)
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // Descriptors 1 and 2 now refer to the pipes, so the four original numbers can go.
        for (int fd : {out[0], out[1], err[0], err[1]})
            ::close(fd);
        recio::memory_source in(input);
        recio::descriptor_sink to_out(1);
        recio::descriptor_sink to_err(2);
        recio::io_state io({&in, &to_out, &to_err, false, false});
        // The child leaves by _exit, which runs no destructors and none of the test framework's
        // own ending; the units are therefore closed explicitly.
        try {
            body(io);
            recio::close_all_units(io.units);
        } catch (const runtime::run_time_error& error) {
            // An error can strike in the middle of a READ, WRITE or OPEN; the statement is given
            // up before the report goes out.
            recio::abandon_statements(io);
            runtime::report_error(error);
            ::_exit(1);
        }
        ::_exit(0);
    }
    // While the parent held a write end itself, read_to_end would never see the end of the file.
    for (int fd : {out[1], err[1]})
        ::close(fd);
    child_result result;
    // The output is drained to its end before the errors are read, so a body must keep its error
    // output within what a pipe can hold.
    result.out = read_to_end(out[0]);
    result.err = read_to_end(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    // Comes after the reading: a child stuck on a full pipe could not exit, and waiting for it
    // first would hang both.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// Gives up root for good, so it belongs in a child only. The user id goes last, because without
// root the process may no longer change its groups. Status 99 keeps a failure here apart from the
// 1 of a run-time error.
void become_nobody()
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(99);
}

// Connections in a scratch directory of their own, on a console in memory.
class Connect : public ::testing::Test {
protected:
    // The working directory belongs to the whole process; changing it lets the tests use short
    // relative names, which also appear in the expected reports.
    void SetUp() override
    {
        char pattern[] = "/tmp/connect_testXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(directory_);
    }
    void TearDown() override
    {
        // Statements are given up before the units they may use are closed, and the process leaves
        // the directory before it is removed.
        recio::abandon_statements(io());
        recio::close_all_units(io().units);
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }
    recio::io_state& io() { return console_.io; }
    recio::unit_record* unit4() { return recio::find_unit(io().units, 4); }
    // Connects unit 4 and turns a thrown run-time error into a value, so an empty result means
    // success. After an error the statement is abandoned, which leaves the console ready for the
    // next case of a table.
    std::optional<runtime::run_time_error> open_named(std::string_view name)
    {
        try {
            recio::open_unit(io(), 4, name.data(), static_cast<int>(name.size()));
        } catch (const runtime::run_time_error& error) {
            recio::abandon_statements(io());
            return error;
        }
        return std::nullopt;
    }
    // Writes one record to unit 4; the file receives the text followed by CR LF.
    void write_line(std::string_view text)
    {
        recio::begin_write(io(), 4, "(A)");
        recio::write_text_item(io(), text.data(), static_cast<int>(text.size()));
        recio::end_write(io());
    }
    std::string directory_;
    fs::path previous_;
    support::memory_console console_{""};
};

TEST_F(Connect, UnitRecordFollowsWhatTheNameDenotes)
{
    put_file("old.dat", "old");
    // A FIFO with a reader: one without would keep the OPEN waiting.
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // With `own` the record holds its sink in owned_output and output points to it. The other two
    // borrow a sink of the console, and owned_output stays null.
    enum class handle_is { own, standard_output, standard_error };
    struct unit_case {
        const char* text;
        const char* unit_name;
        recio::unit_kind kind;
        handle_is handle;
        bool writing_at_end;
        bool cut_on_first_write;
        platform::open_action action = platform::open_action::read_write;
    };
    using recio::unit_kind;
    // A file just created starts at its end, while old.dat has contents and does not; both are due
    // for a cut at the first write. A FIFO and /dev/null have nothing to cut. For the console rows
    // the cut and action columns are not compared. "nul.dat" is of console kind and yet has a sink
    // of its own.
    const unit_case cases[] = {
        {"  new.dat  ", "new.dat", unit_kind::file, handle_is::own, true, true},
        {"old.dat", "old.dat", unit_kind::file, handle_is::own, false, true},
        {"ERR.txt", "ERR.txt", unit_kind::file, handle_is::own, true, true},
        {"LPT1.txt", "LPT1.txt", unit_kind::file, handle_is::own, true, true},
        {"user.dat", "user.dat", unit_kind::file, handle_is::own, true, true},
        {"fifo", "fifo", unit_kind::file, handle_is::own, false, false,
         platform::open_action::write_only},
        {"/dev/null", "/dev/null", unit_kind::file, handle_is::own, false, false},
        {"CON.txt", "CON", unit_kind::console, handle_is::standard_output, false, true},
        {"user", "CON", unit_kind::console, handle_is::standard_output, false, true},
        {"USER.", "USER", unit_kind::console, handle_is::standard_output, false, true},
        {"err", "err", unit_kind::console, handle_is::standard_error, false, true},
        {"nul.dat", "nul", unit_kind::console, handle_is::own, false, true},
    };
    // Each round closes unit 4 again, so every case starts from a free unit.
    for (const unit_case& c : cases) {
        SCOPED_TRACE(c.text);
        auto error = open_named(c.text);
        ASSERT_FALSE(error) << runtime::report_text(*error);
        recio::unit_record* unit = unit4();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->name, c.unit_name);
        EXPECT_EQ(unit->kind, c.kind);
        EXPECT_EQ(unit->state.writing_at_end, c.writing_at_end);
        if (c.kind == unit_kind::file) {
            EXPECT_EQ(unit->buffer_size, 1024);
            EXPECT_EQ(unit->carriage_control, recio::carriage_mode::as_is);
            EXPECT_EQ(unit->cut_on_first_write, c.cut_on_first_write);
            EXPECT_EQ(unit->action, c.action);
        } else {
            EXPECT_EQ(unit->buffer_size, 132);
            EXPECT_EQ(unit->carriage_control, recio::carriage_mode::interpreted);
        }
        switch (c.handle) {
        case handle_is::own:
            EXPECT_NE(unit->owned_output, nullptr);
            EXPECT_EQ(unit->output, unit->owned_output.get());
            break;
        case handle_is::standard_output:
            EXPECT_EQ(unit->output, &console_.output);
            EXPECT_EQ(unit->owned_output, nullptr);
            break;
        case handle_is::standard_error:
            EXPECT_EQ(unit->output, &console_.errors);
            EXPECT_EQ(unit->owned_output, nullptr);
            break;
        }
        recio::close_unit(io(), 4);
    }
    // Files were created for the ordinary names only, and empty; old.dat is untouched.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order. In the sorted list capitals come before small
    // letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ERR.txt", "LPT1.txt", "fifo", "new.dat", "old.dat",
                                               "user.dat"}));
    EXPECT_EQ(contents("old.dat"), "old");
    // Closing a unit that was never written to must not cut or extend its file.
    EXPECT_EQ(fs::file_size("new.dat"), 0u);
    ::close(reader);
}

TEST_F(Connect, CreatedFileExistsEmptyAtOnce)
{
    ASSERT_FALSE(open_named("fresh.txt"));
    // Checked while the unit is still connected: the OPEN itself creates the file, not the first
    // write or the close.
    ASSERT_TRUE(fs::exists("fresh.txt"));
    EXPECT_EQ(fs::file_size("fresh.txt"), 0u);
    // Only the owner's bits are checked, as the others depend on the umask of whoever runs the
    // test.
    auto permissions = fs::status("fresh.txt").permissions();
    EXPECT_NE(permissions & fs::perms::owner_read, fs::perms::none);
    EXPECT_NE(permissions & fs::perms::owner_write, fs::perms::none);
}

TEST_F(Connect, ExistingFileKeepsItsContentsUntilTheFirstWrite)
{
    const std::string header = " Tracking latitude day no.  hour  slope  Azimuth  Theta  "
                               "day length(hours) Zenith angle   Rb ";
    // Guards the literal above, whose runs of blanks are easily damaged by an edit.
    ASSERT_EQ(header.size(), 93u);
    put_file("results.txt", std::string(5000, 'o'));
    ASSERT_FALSE(open_named("results.txt"));
    EXPECT_EQ(fs::file_size("results.txt"), 5000u);
    recio::begin_write(io(), 4, solar::header_format);
    recio::end_write(io());
    // The file goes from 5000 bytes to 93 + 2 = 95. The size is taken with the unit still open, so
    // the record has to reach the file by the end of its WRITE.
    EXPECT_EQ(fs::file_size("results.txt"), header.size() + 2); // cut, then the header
    // Only the first write cuts; these two must follow the header, not replace it.
    write_line(" one");
    write_line(" two");
    recio::close_unit(io(), 4);
    EXPECT_EQ(contents("results.txt"), header + "\r\n one\r\n two\r\n");
}

TEST_F(Connect, ConnectingAConnectedUnitClosesTheOldConnection)
{
    ASSERT_FALSE(open_named("first.txt"));
    write_line("kept");
    ASSERT_FALSE(open_named("second.txt"));
    // Read while unit 4 is connected to second.txt, so the line can only be there if the second
    // OPEN completed the first file.
    EXPECT_EQ(contents("first.txt"), "kept\r\n");
    // disconnect_unit takes the record out of the table and hands it over; closing its output is
    // then up to the test, which can check the result.
    auto unit = recio::disconnect_unit(io().units, 4);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->name, "second.txt");
    EXPECT_EQ(unit->owned_output->close(), 0);
    EXPECT_EQ(unit4(), nullptr);
}

TEST_F(Connect, FailuresAreReportedWithTheNameAndLeaveNoUnitOrFile)
{
    fs::create_directory("adir");
    put_file("plain", "x");
    // A link to itself makes any path through it fail with ELOOP, for root as well.
    ASSERT_EQ(::symlink("loop", "loop"), 0);
    // One more than the 255 bytes Linux allows in a file name, but within the 259 characters
    // take_name keeps, so the name reaches the system whole and is refused there.
    const std::string long_name(256, 'n');
    struct failure_case {
        std::string text;
        int number;
        std::string statement;
    };
    // The statement shows the name after trimming and device rules: " adir " is reported as "adir"
    // and "aux.x" as "aux", while "lpt2" keeps its small letters. Ports share 6416 with paths
    // whose directory is missing or is a plain file.
    const failure_case cases[] = {
        {"nodir/x.txt", 6416, "OPEN(nodir/x.txt)"},
        {"plain/x.txt", 6416, "OPEN(plain/x.txt)"},
        {" adir ", 6414, "OPEN(adir)"},
        {"aux.x", 6416, "OPEN(aux)"},
        {"COM1", 6416, "OPEN(COM1)"},
        {"lpt2", 6416, "OPEN(lpt2)"},
        {long_name, 6412, "OPEN(" + long_name + ")"},
    };
    for (const failure_case& c : cases) {
        auto error = open_named(c.text);
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(runtime::report_text(*error), report_of(c.number, c.statement));
        EXPECT_EQ(unit4(), nullptr) << c.text;
    }
    // A cause with no number of its own says what the system said.
    auto error = open_named("loop/x.txt");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6412);
    EXPECT_EQ(error->unit_name, "loop/x.txt");
    // The number is that of the overlong name above, so the system's text is what tells the two
    // causes apart.
    EXPECT_NE(error->message.find(std::strerror(ELOOP)), std::string::npos) << error->message;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"adir", "loop", "plain"}));
}

TEST_F(Connect, FullUnitTableIsF6418AndCreatesNoFile)
{
    recio::memory_sink slot;
    // Takes every place in the table. The numbers start at 100, so unit 4 is not among them and
    // its OPEN needs a place of its own.
    for (int number = 100; number < 100 + recio::unit_table_size; ++number)
        ASSERT_TRUE(
            recio::connect_unit(io().units, recio::make_file_record(number, &slot, "slot", true)));
    auto error = open_named("full.txt");
    ASSERT_TRUE(error);
    EXPECT_EQ(runtime::report_text(*error), report_of(6418, "OPEN(full.txt)"));
    EXPECT_FALSE(fs::exists("full.txt"));
}

TEST_F(Connect, NoFreeDescriptorIsF6417)
{
    // The limit and the used-up descriptors would spoil every later test, hence the child.
    child_result r = run_in_child("", [](recio::io_state& io) {
        rlimit limit{32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(98);
        // Copies descriptor 1 until no number below 32 is free. The report still gets out, because
        // descriptor 2 is open already.
        while (::dup(1) >= 0) {
        }
        recio::open_unit(io, 4, "many.txt", 8);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, report_of(6417, "OPEN(many.txt)"));
}

// The prompt's line end rule needs a console line end pending before the connection.
TEST_F(Connect, BlankNamePromptClosesAPendingLineFirst)
{
    const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 4? ";
    struct prompt_case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // With no argument the pending line end goes out first, then the prompt, and the name comes
    // from the input. A usable argument prevents the prompt, and the pending line end is not
    // written either.
    const prompt_case cases[] = {
        {{}, "\r\n" + prompt},
        // A blank argument is used up; the prompt then follows without the line end.
        {{"  "}, prompt},
        {{"arg.txt"}, ""},
    };
    for (const prompt_case& c : cases) {
        // Every case has its own console with fresh input and arguments. TearDown knows only the
        // fixture's console, so the units are closed here.
        support::memory_console console("typed.txt\n", false, c.arguments);
        recio::console_output_unit(console.io.units).state.line_end_pending = true;
        recio::open_unit(console.io, 4, "   ", 3);
        recio::close_all_units(console.io.units);
        EXPECT_EQ(support::printable(console.output.bytes), support::printable(c.out));
    }
    EXPECT_TRUE(fs::exists("typed.txt"));
    EXPECT_TRUE(fs::exists("arg.txt"));
}

// Permissions only hold for a user other than root.
TEST_F(Connect, ReadOnlyFileIsConnectedButRefusesTheCut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to uid 65534 needs root";
    // mkdtemp lets only the owner in; without this the other user could not even reach ro.txt.
    fs::permissions(directory_, fs::perms::all);
    put_file("ro.txt", "old contents");
    fs::permissions("ro.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    child_result r = run_in_child("", [](recio::io_state& io) {
        become_nobody();
        recio::open_unit(io, 4, "ro.txt", 6);
        // The OPEN succeeds with reading alone. Status 97 marks a connection made any other way,
        // apart from the 1 expected below.
        if (recio::find_unit(io.units, 4)->action != platform::open_action::read_only)
            ::_exit(97);
        // The first write has to cut the old contents, which a descriptor opened for reading does
        // not permit; the error therefore names the WRITE, not the OPEN.
        recio::begin_write(io, 4, solar::header_format);
        recio::end_write(io);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, report_of(6421, "WRITE(ro.txt)"));
    EXPECT_EQ(contents("ro.txt"), "old contents");
}

} // namespace
