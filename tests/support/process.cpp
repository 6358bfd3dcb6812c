#include "support/process.hpp"

#include "support/terminal.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace support {

namespace {

using clock = std::chrono::steady_clock;

constexpr uid_t nobody_id = 65534;
// How long output is still collected after the program has ended (a stray grandchild may
// hold a pipe open).
constexpr std::chrono::seconds drain_grace{2};

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Moves a descriptor above the standard three, so that a test process started with
// some of them closed cannot have its pipes clobbered by the child's dup2 calls.
int above_standard(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

struct descriptor {
    int fd = -1;
    descriptor() = default;
    explicit descriptor(int value) : fd(above_standard(value)) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() { reset(); }
    void reset()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    bool open() const { return fd >= 0; }
};

void make_pipe(descriptor& read_end, descriptor& write_end)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        fail("pipe2");
    read_end.fd = above_standard(ends[0]);
    write_end.fd = above_standard(ends[1]);
}

void set_nonblocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        fail("fcntl O_NONBLOCK");
}

// ---- working directory ----

std::string make_directory()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/solar-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        fail("mkdtemp " + pattern);
    return pattern;
}

void give_to_nobody(const std::string& path)
{
    if (lchown(path.c_str(), nobody_id, nobody_id) != 0)
        fail("chown " + path);
}

void place_file(const std::string& directory, const starting_file& file, bool unprivileged)
{
    std::string path = directory + "/" + file.name;
    if (file.directory) {
        if (mkdir(path.c_str(), 0700) != 0)
            fail("mkdir " + path);
    } else if (file.fifo) {
        if (mkfifo(path.c_str(), 0600) != 0)
            fail("mkfifo " + path);
    } else {
        descriptor out(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!out.open())
            fail("create " + path);
        std::size_t done = 0;
        while (done < file.bytes.size()) {
            ssize_t n = write(out.fd, file.bytes.data() + done, file.bytes.size() - done);
            if (n <= 0)
                fail("write " + path);
            done += static_cast<std::size_t>(n);
        }
    }
    if (unprivileged)
        give_to_nobody(path);
    if (chmod(path.c_str(), file.mode) != 0)
        fail("chmod " + path);
}

std::string read_whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a FIFO holds once its writers have gone.
std::string drain_fifo(int fd)
{
    std::string bytes;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(n));
    return bytes;
}

void collect_entries(const std::string& directory, run_result& result)
{
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = directory + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0)
            continue;
        file_state state;
        state.mode = info.st_mode & 07777;
        state.size = info.st_size;
        state.directory = S_ISDIR(info.st_mode);
        result.entries[name] = state;
        if (S_ISREG(info.st_mode))
            result.files[name] = read_whole_file(path);
    }
    closedir(listing);
}

void remove_directory(const std::string& directory)
{
    const char* keep = std::getenv("KEEP_E2E_DIRS");
    if (keep && *keep) {
        std::fprintf(stderr, "e2e working directory kept: %s\n", directory.c_str());
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ignored;
    // A directory the program made unwritable would stop the removal of its contents.
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator it(directory, ignored), end; it != end;
         it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(directory, ignored);
}

// ---- what the child is doing ----

// Reads a small /proc file of the child; empty when it is gone.
std::string read_proc(pid_t pid, const char* leaf)
{
    std::string path = "/proc/" + std::to_string(pid) + "/" + leaf;
    descriptor in(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.open())
        return {};
    char bytes[512];
    ssize_t n = read(in.fd, bytes, sizeof bytes - 1);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

// True when the child sleeps in read(2) or readv(2) on descriptor 0. The kernel shows
// the call only while the task is blocked in it; a running task reads "running".
bool blocked_reading_stdin(pid_t pid)
{
    std::string text = read_proc(pid, "syscall");
    const char* start = text.c_str();
    char* end = nullptr;
    long number = std::strtol(start, &end, 10);
    if (end == start || (number != SYS_read && number != SYS_readv))
        return false;
    unsigned long long fd = std::strtoull(end, &end, 16);
    return fd == 0;
}

// True when the child is in write(2) or writev(2) on a descriptor above 2.
bool in_file_write(pid_t pid)
{
    std::string text = read_proc(pid, "syscall");
    const char* start = text.c_str();
    char* end = nullptr;
    long number = std::strtol(start, &end, 10);
    if (end == start || (number != SYS_write && number != SYS_writev))
        return false;
    unsigned long long fd = std::strtoull(end, &end, 16);
    return fd > 2;
}

// A process killed inside a read still shows that read as its call while it is a
// zombie, so the task itself must be asleep.
bool asleep(pid_t pid)
{
    std::string text = read_proc(pid, "stat");
    std::size_t name_end = text.rfind(')');
    return name_end != std::string::npos && text.compare(name_end, 3, ") S") == 0;
}

// Completed read calls of the child (any descriptor); grows once a read has returned.
unsigned long long completed_reads(pid_t pid)
{
    std::string text = read_proc(pid, "io");
    std::size_t at = text.find("syscr:");
    return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + 6, nullptr, 10);
}

struct observation {
    bool waiting = false;
    unsigned long long reads = 0;
};

observation observe(pid_t pid)
{
    observation seen;
    unsigned long long before = completed_reads(pid);
    bool waiting = blocked_reading_stdin(pid) && asleep(pid);
    seen.reads = completed_reads(pid);
    // A read that returned between the two counts may have left the child running.
    seen.waiting = waiting && before == seen.reads;
    return seen;
}

// ---- starting the child ----

struct child_plan {
    std::vector<std::string> argv_storage;
    std::vector<std::string> env_storage;
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::string program;
    std::string directory;
    std::string terminal_name;
    std::string error_terminal_name; // standard error only
    int stdin_fd = -1;
    int stdout_fd = -1;
    int stderr_fd = -1;
    int report_fd = -1;
    bool unprivileged = false;
    std::vector<int> closed_descriptors;
    long long file_size_limit = -1;
};

std::vector<std::string> child_environment(const run_options& options)
{
    std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C"};
    // Sanitized builds must keep their settings in the programs they test.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    return env;
}

void point_at_storage(std::vector<std::string>& storage, std::vector<char*>& pointers)
{
    for (std::string& text : storage)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
}

// Tells the parent which step failed, then leaves. Only async-signal-safe calls below.
[[noreturn]] void child_failed(int report_fd, int step)
{
    int message[2] = {step, errno};
    ssize_t ignored = write(report_fd, message, sizeof message);
    (void)ignored;
    _exit(127);
}

enum child_step {
    step_session,
    step_terminal,
    step_redirect,
    step_chdir,
    step_user,
    step_limit,
    step_exec
};

[[noreturn]] void become_program(const child_plan& plan)
{
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct rlimit no_core {};
    setrlimit(RLIMIT_CORE, &no_core);
    umask(022);

    if (setsid() < 0)
        child_failed(plan.report_fd, step_session);
    if (!plan.error_terminal_name.empty()) {
        int tty = open(plan.error_terminal_name.c_str(), O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0 || dup2(tty, 2) < 0)
            child_failed(plan.report_fd, step_terminal);
        if (tty > 2)
            close(tty);
    }
    if (!plan.terminal_name.empty()) {
        // The session leader's first terminal open makes it the controlling terminal.
        int tty = open(plan.terminal_name.c_str(), O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0)
            child_failed(plan.report_fd, step_terminal);
        if (dup2(tty, 0) < 0 || dup2(tty, 1) < 0)
            child_failed(plan.report_fd, step_redirect);
        if (tty > 2)
            close(tty);
    } else if (dup2(plan.stdin_fd, 0) < 0 || dup2(plan.stdout_fd, 1) < 0) {
        child_failed(plan.report_fd, step_redirect);
    }
    if (plan.error_terminal_name.empty() && dup2(plan.stderr_fd, 2) < 0)
        child_failed(plan.report_fd, step_redirect);
    if (chdir(plan.directory.c_str()) != 0)
        child_failed(plan.report_fd, step_chdir);
    if (plan.unprivileged &&
        (setgroups(0, nullptr) != 0 || setgid(nobody_id) != 0 || setuid(nobody_id) != 0))
        child_failed(plan.report_fd, step_user);
    if (plan.file_size_limit >= 0) {
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(plan.file_size_limit);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            child_failed(plan.report_fd, step_limit);
    }
    for (int fd : plan.closed_descriptors)
        close(fd);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(plan.program.c_str(), plan.argv.data(), plan.envp.data());
    child_failed(plan.report_fd, step_exec);
}

const char* step_name(int step)
{
    switch (step) {
    case step_session:
        return "setsid";
    case step_terminal:
        return "open the terminal";
    case step_redirect:
        return "redirect";
    case step_chdir:
        return "chdir";
    case step_limit:
        return "setrlimit";
    case step_user:
        return "switch to uid 65534";
    default:
        return "execve";
    }
}

// Waits for the exec; throws with the child's reason when it did not happen.
void await_exec(pid_t pid, descriptor& report, const std::string& program)
{
    int message[2] = {0, 0};
    ssize_t got;
    do {
        got = read(report.fd, message, sizeof message);
    } while (got < 0 && errno == EINTR);
    report.reset();
    if (got <= 0)
        return;
    waitpid(pid, nullptr, 0);
    errno = message[1];
    fail(std::string("cannot start ") + program + " (" + step_name(message[0]) + ")");
}

// ---- the console's far side ----

struct console_ends {
    descriptor input;  // our side of the program's standard input (the master on a terminal)
    descriptor output; // our side of its standard output (the same master on a terminal)
    descriptor errors;
    bool shared = false; // input and output are one terminal master
    descriptor child_in, child_out, child_err, child_tty;
    std::string terminal_name;
    std::string error_terminal_name;

    console_ends() = default;
    console_ends(const console_ends&) = delete;
    console_ends& operator=(const console_ends&) = delete;
    // The master is closed once, through `output`.
    ~console_ends()
    {
        if (shared)
            input.fd = -1;
    }
};

// A configured pseudo-terminal for the child: returns the master; the slave is held in
// `slave` until the child has the terminal, so the master never sees it closed early.
int open_child_terminal(descriptor& slave, std::string& name)
{
    pseudo_terminal terminal = open_pseudo_terminal(O_CLOEXEC);
    if (terminal.master < 0)
        fail("open a pseudo-terminal");
    name = terminal.name;
    slave.fd = above_standard(terminal.slave);
    return above_standard(terminal.master);
}

void open_terminal(console_ends& ends)
{
    ends.input.fd = open_child_terminal(ends.child_tty, ends.terminal_name);
    ends.output.fd = ends.input.fd;
    ends.shared = true;
}

void open_ends(console_ends& ends, const run_options& options, const std::string& directory)
{
    if (options.mode == console::terminal) {
        open_terminal(ends);
    } else if (!options.stdin_file.empty()) {
        std::string path = directory + "/" + options.stdin_file;
        ends.child_in.fd = above_standard(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!ends.child_in.open())
            fail("open " + path);
    } else {
        make_pipe(ends.child_in, ends.input);
    }
    if (!options.stdout_file.empty()) {
        std::string path = options.stdout_file.front() == '/'
                               ? options.stdout_file
                               : directory + "/" + options.stdout_file;
        ends.child_out.fd =
            above_standard(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!ends.child_out.open())
            fail("open " + path);
    } else if (options.mode == console::pipes) {
        make_pipe(ends.output, ends.child_out);
    }
    if (options.error_terminal) {
        ends.errors.fd = open_child_terminal(ends.child_tty, ends.error_terminal_name);
        struct winsize size {};
        size.ws_row = 24;
        size.ws_col = options.error_terminal_columns;
        if (options.error_terminal_columns != 0 && ioctl(ends.errors.fd, TIOCSWINSZ, &size) != 0)
            fail("set the terminal's width");
    } else
        make_pipe(ends.errors, ends.child_err);
    for (const descriptor* ours : {&ends.input, &ends.output, &ends.errors}) {
        if (ours->open())
            set_nonblocking(ours->fd);
    }
}

// ---- typing ----

struct piece {
    std::string bytes;
    bool ends_chunk = false;
};

std::vector<piece> split_input(const run_options& options)
{
    std::vector<piece> pieces;
    std::size_t size = options.mode == console::pipes ? options.piece_size : 0;
    for (const std::string& chunk : options.input) {
        std::size_t step =
            size == 0 || chunk.empty() ? std::max<std::size_t>(chunk.size(), 1) : size;
        for (std::size_t at = 0; at < chunk.size() || (at == 0 && chunk.empty()); at += step)
            pieces.push_back({chunk.substr(at, step), at + step >= chunk.size()});
    }
    return pieces;
}

struct session {
    session(const run_options& o, pid_t p, console_ends& e, run_result& r)
        : options(o), pid(p), ends(e), result(r)
    {
    }

    const run_options& options;
    pid_t pid;
    console_ends& ends;
    run_result& result;

    std::vector<piece> pieces;
    std::size_t next = 0;
    std::string pending; // typed but not yet accepted by the pipe or terminal
    bool close_after_pending = false;
    bool input_done = false;    // nothing more will be typed
    bool awaiting_read = false; // the last piece must be read before the next one
    unsigned long long reads_at_typing = 0;
    bool signal_sent = false;
    clock::time_point signal_time{};
    clock::time_point write_blocked_since{};
    bool terminal_closed = false;
    clock::time_point not_before{};
    clock::time_point output_from{}; // standard output is read from then on
    bool reaped = false;
    int status = 0;

    bool readable(const descriptor& from) const
    {
        return from.open() && !(ends.shared && &from == &ends.output && terminal_closed);
    }

    void close_input()
    {
        if (ends.shared)
            return;
        ends.input.reset();
    }

    void write_pending()
    {
        while (!pending.empty() && ends.input.open()) {
            ssize_t n = write(ends.input.fd, pending.data(), pending.size());
            if (n > 0) {
                pending.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            // The program closed its input: nothing more can be typed.
            pending.clear();
            close_input();
            input_done = true;
        }
        if (pending.empty() && close_after_pending) {
            close_after_pending = false;
            close_input();
        }
    }

    // Appends what the descriptor has now; resets it at end of output.
    void drain(descriptor& from, std::string& into)
    {
        char bytes[4096];
        while (readable(from)) {
            ssize_t n = read(from.fd, bytes, sizeof bytes);
            if (n > 0) {
                into.append(bytes, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            // EIO: every slave descriptor is closed. The master stays open until the program
            // is reaped, since closing it would hang up a program that is still exiting.
            if (ends.shared && &from == &ends.output) {
                terminal_closed = true;
                return;
            }
            from.reset(); // end of a pipe
        }
    }

    void wait_for_events(int milliseconds)
    {
        pollfd watched[3];
        nfds_t count = 0;
        if (readable(ends.output) && clock::now() >= output_from)
            watched[count++] = {ends.output.fd, POLLIN, 0};
        if (ends.errors.open())
            watched[count++] = {ends.errors.fd, POLLIN, 0};
        // On a terminal this is the master a second time; poll takes that.
        if (!pending.empty() && ends.input.open())
            watched[count++] = {ends.input.fd, POLLOUT, 0};
        poll(watched, count, milliseconds);
    }

    void kill_all(int sig) { kill(-pid, sig); }

    void send_signal()
    {
        signal_sent = true;
        signal_time = clock::now();
        kill(pid, options.signal);
    }

    // The signal goes once the program has slept in the same unfinished write to its
    // results file for a while (a regular file's write never waits that long).
    void step_blocked_write()
    {
        if (!options.signal_when_write_blocks || signal_sent)
            return;
        if (!(in_file_write(pid) && asleep(pid))) {
            write_blocked_since = {};
            return;
        }
        clock::time_point now = clock::now();
        if (write_blocked_since == clock::time_point{})
            write_blocked_since = now;
        else if (now - write_blocked_since >= std::chrono::milliseconds(100))
            send_signal();
    }

    void start_typing()
    {
        pieces = split_input(options);
        if (ends.input.open() && options.all_input_at_once) {
            for (const piece& p : pieces) {
                pending += p.bytes;
                result.chunks_typed += p.ends_chunk ? 1 : 0;
            }
            next = pieces.size();
            close_after_pending = options.end_input;
            input_done = options.end_input;
        }
        if (!ends.input.open())
            input_done = true;
    }

    void type(const std::string& bytes, const observation& seen, bool wait_for_read)
    {
        pending += bytes;
        reads_at_typing = seen.reads;
        awaiting_read = wait_for_read && !bytes.empty();
        write_pending();
    }

    // A pipe write wakes the reader before it returns, so a reader seen asleep afterwards
    // has taken everything. A terminal passes typed bytes on later, from a kernel worker:
    // until the read that gets a finished line has returned, the program may still look
    // as if it waited for the next one. (An unfinished line leaves that read waiting.)
    bool must_be_read_first(const std::string& bytes) const
    {
        return ends.shared && !bytes.empty() && (bytes.back() == '\n' || bytes.back() == 0x04);
    }

    // Collects what the program wrote before it began to wait: until nothing more has
    // come for a while (a terminal passes output on from a kernel worker, later under
    // load), but no longer than a second.
    void settle_output()
    {
        constexpr auto quiet = std::chrono::milliseconds(40);
        clock::time_point give_up = clock::now() + std::chrono::seconds(1);
        clock::time_point quiet_until = clock::now() + quiet;
        while (clock::now() < quiet_until && clock::now() < give_up) {
            std::size_t before = result.out.size();
            wait_for_events(5);
            drain(ends.output, result.out);
            if (result.out.size() != before)
                quiet_until = clock::now() + quiet;
        }
        result.output_at_waits.push_back(result.out.size());
    }

    // One decision while the program waits for input: signal, type, end input or give up.
    void step_input()
    {
        if (input_done || !pending.empty() || clock::now() < not_before)
            return;
        observation seen = observe(pid);
        if (!seen.waiting || (awaiting_read && seen.reads <= reads_at_typing))
            return;
        awaiting_read = false;
        bool at_chunk_start = next == 0 || pieces[next - 1].ends_chunk;
        if (options.signal != 0 && !options.signal_when_write_blocks &&
            options.signal_delay.count() == 0 && !signal_sent && at_chunk_start &&
            result.chunks_typed == options.signal_after) {
            send_signal();
            return;
        }
        if (next < pieces.size()) {
            if (options.record_output_at_waits && at_chunk_start)
                settle_output();
            const piece& p = pieces[next++];
            type(p.bytes, seen, must_be_read_first(p.bytes));
            result.chunks_typed += p.ends_chunk ? 1 : 0;
            if (!p.ends_chunk || next < pieces.size())
                not_before = clock::now() + options.piece_pause;
            return;
        }
        if (options.end_input && ends.shared) {
            type("\x04", seen, must_be_read_first("\x04"));
            return;
        }
        if (options.end_input) {
            close_input();
            input_done = true;
            return;
        }
        result.input_starved = true;
        input_done = true;
        kill_all(SIGKILL);
    }

    void supervise()
    {
        clock::time_point deadline = clock::now() + options.timeout;
        output_from = clock::now() + options.output_stall;
        clock::time_point signal_at = clock::now() + options.signal_delay;
        start_typing();
        while (!reaped) {
            if (options.signal != 0 && options.signal_delay.count() > 0 && !signal_sent &&
                clock::now() >= signal_at)
                send_signal();
            write_pending();
            wait_for_events(1);
            if (clock::now() >= output_from)
                drain(ends.output, result.out);
            drain(ends.errors, result.err);
            if (waitpid(pid, &status, WNOHANG) == pid) {
                reaped = true;
                if (signal_sent)
                    result.signal_to_end = std::chrono::duration_cast<std::chrono::milliseconds>(
                        clock::now() - signal_time);
                break;
            }
            if (clock::now() >= deadline) {
                result.timed_out = true;
                kill_all(SIGKILL);
                waitpid(pid, &status, 0);
                reaped = true;
                break;
            }
            step_input();
            step_blocked_write();
        }
        close_input();
        pending.clear();
        clock::time_point stop = clock::now() + drain_grace;
        while ((readable(ends.output) || ends.errors.open()) && clock::now() < stop) {
            wait_for_events(10);
            drain(ends.output, result.out);
            drain(ends.errors, result.err);
        }
        result.exited = WIFEXITED(status);
        result.exit_status = result.exited ? WEXITSTATUS(status) : -1;
        result.term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
};

void check_options(const run_options& options)
{
    if (!options.stdin_file.empty() &&
        (options.mode == console::terminal || !options.input.empty()))
        throw std::invalid_argument("stdin_file takes no typed input and no terminal");
    if (options.all_input_at_once && options.mode == console::terminal)
        throw std::invalid_argument("all_input_at_once is for pipes");
    if (!options.stdout_file.empty() && options.mode == console::terminal)
        throw std::invalid_argument("stdout_file is for pipes");
    if (options.signal_when_write_blocks && options.signal == 0)
        throw std::invalid_argument("signal_when_write_blocks needs a signal");
    if (options.error_terminal && options.mode == console::terminal)
        throw std::invalid_argument("error_terminal is for pipes");
    if (options.unprivileged && unprivileged_unavailable())
        throw std::invalid_argument(unprivileged_unavailable());
}

// SIGPIPE must not end the test when the program closes its input early.
struct broken_pipe_ignored {
    struct sigaction saved {};
    broken_pipe_ignored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &saved);
    }
    ~broken_pipe_ignored() { sigaction(SIGPIPE, &saved, nullptr); }
    broken_pipe_ignored(const broken_pipe_ignored&) = delete;
    broken_pipe_ignored& operator=(const broken_pipe_ignored&) = delete;
};

run_result run_in(const std::string& program, const run_options& options,
                  const std::string& directory)
{
    run_result result;
    result.directory = directory;
    result.ran_unprivileged = options.unprivileged;
    if (options.unprivileged)
        give_to_nobody(directory);
    std::map<std::string, descriptor> fifo_readers;
    for (const starting_file& file : options.files) {
        place_file(directory, file, options.unprivileged);
        if (file.fifo) {
            std::string path = directory + "/" + file.name;
            auto [reader, added] = fifo_readers.try_emplace(
                file.name, open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            if (!reader->second.open())
                fail("open " + path);
        }
    }

    console_ends ends;
    open_ends(ends, options, directory);
    descriptor report_in, report_out;
    make_pipe(report_in, report_out);

    child_plan plan;
    plan.program = program;
    plan.directory = directory;
    plan.argv_storage.push_back(program);
    plan.argv_storage.insert(plan.argv_storage.end(), options.arguments.begin(),
                             options.arguments.end());
    plan.env_storage = child_environment(options);
    point_at_storage(plan.argv_storage, plan.argv);
    point_at_storage(plan.env_storage, plan.envp);
    plan.terminal_name = ends.terminal_name;
    plan.error_terminal_name = ends.error_terminal_name;
    plan.stdin_fd = ends.child_in.fd;
    plan.stdout_fd = ends.child_out.fd;
    plan.stderr_fd = ends.child_err.fd;
    plan.report_fd = report_out.fd;
    plan.unprivileged = options.unprivileged;
    plan.closed_descriptors = options.closed_descriptors;
    plan.file_size_limit = options.file_size_limit;

    broken_pipe_ignored guard;
    pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0)
        become_program(plan);
    report_out.reset();
    ends.child_in.reset();
    ends.child_out.reset();
    ends.child_err.reset();
    await_exec(pid, report_in, program);
    ends.child_tty.reset();

    session running{options, pid, ends, result};
    running.supervise();
    collect_entries(directory, result);
    for (auto& [name, reader] : fifo_readers)
        result.files[name] = drain_fifo(reader.fd);
    return result;
}

} // namespace

run_result run(const std::string& program, const run_options& options)
{
    check_options(options);
    std::string directory = make_directory();
    try {
        run_result result = run_in(program, options, directory);
        remove_directory(directory);
        return result;
    } catch (...) {
        remove_directory(directory);
        throw;
    }
}

std::string built_program(std::string_view name)
{
    return std::string(BUILD_DIR) + "/" + std::string(name);
}

const char* unprivileged_unavailable()
{
    if (geteuid() != 0)
        return "switching the program to uid 65534 needs root";
    return nullptr;
}

std::string printable(std::string_view bytes)
{
    std::string shown;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\r':
            shown += "\\r";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '\t':
            shown += "\\t";
            break;
        case '\\':
            shown += "\\\\";
            break;
        default:
            if (byte < 0x20 || byte >= 0x7f) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                shown += hex;
            } else {
                shown += c;
            }
        }
    }
    return shown;
}

std::string describe(const run_result& result)
{
    std::ostringstream text;
    if (result.timed_out)
        text << "timed out and killed, ";
    if (result.input_starved)
        text << "waited for input after all of it was read and was killed, ";
    if (result.exited)
        text << "exit status " << result.exit_status;
    else
        text << "signal " << result.term_signal << " (" << strsignal(result.term_signal) << ")";
    text << ", " << result.chunks_typed << " chunk(s) typed";
    return text.str();
}

} // namespace support
