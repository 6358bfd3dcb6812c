/*
 * Gathers bytes in a block of 64 KiB and sends them to standard output, straight to a device, or
 * to a temporary file that commit renames over the target. A non-empty temporary_ marks the last
 * route until the rename or a removal. The temporary path is also kept in one global buffer for
 * the interrupt handler, so only one such output may be open at a time. The destructor does not
 * flush: without commit, buffered bytes are dropped and the temporary file is removed.
 */
#include "table/output.hpp"

#include "platform/fd.hpp"
#include "platform/signals.hpp"
#include "table/errors.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace table {

namespace {

constexpr std::size_t block_size = 64 * 1024;

// The temporary file an interrupt must remove; set and cleared with the interrupt
// signals blocked, read by the handler.
char interrupt_path[PATH_MAX + 32];
volatile std::sig_atomic_t interrupt_path_set = 0;

void on_interrupt(int signal)
{
    if (interrupt_path_set)
        unlink(interrupt_path);
    platform::die_by_signal(signal);
}

// Holds SIGINT, SIGTERM and SIGHUP back while it lives.
class interrupts_held {
public:
    // The earlier mask is saved and put back, so a hold inside another does not release the
    // signals early.
    interrupts_held()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &saved_);
    }
    ~interrupts_held() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    interrupts_held(const interrupts_held&) = delete;
    interrupts_held& operator=(const interrupts_held&) = delete;

private:
    sigset_t saved_{};
};

// The umask can be read only by setting it, so it is zeroed and put back; a umask of 022 gives
// mode 0644.
mode_t new_file_mode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// "dir/name" -> "dir/.name.XXXXXX"; "name" -> ".name.XXXXXX".
std::string temporary_pattern(const std::string& target)
{
    std::size_t slash = target.rfind('/');
    std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return directory + "." + base + ".XXXXXX";
}

} // namespace

output::output()
    : name_("standard output"), fd_(platform::stdout_fd), standard_(true),
      buffer_(std::make_unique<char[]>(block_size))
{
}

output::output(std::string path)
    : name_(path), target_(std::move(path)), buffer_(std::make_unique<char[]>(block_size))
{
    struct stat link {};
    if (lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // A symbolic link stays: the file it points to is the one replaced.
        if (char* resolved = realpath(target_.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    struct stat info {};
    bool exists = stat(target_.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        fd_ = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            throw file_failure{name_, errno};
        return;
    }
    // A rename needs write permission on the directory only, so a read-only file has to be turned
    // down here.
    if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        throw file_failure{name_, errno};
    open_temporary();
    mode_t mode = exists ? info.st_mode & 07777 : new_file_mode();
    // A constructor that throws gets no destructor call, so the temporary file is removed here,
    // with errno saved first because the removal may change it.
    if (fchmod(fd_, mode) != 0) {
        int error = errno;
        remove_temporary();
        throw file_failure{name_, error};
    }
}

output::~output()
{
    if (!temporary_.empty())
        remove_temporary();
    else if (!standard_ && fd_ >= 0)
        close(fd_);
}

void output::open_temporary()
{
    std::string pattern = temporary_pattern(target_);
    if (pattern.size() >= sizeof interrupt_path)
        throw file_failure{name_, ENAMETOOLONG};
    // Held from before the file exists until its path and flag are set, so that no interrupt in
    // between leaves it behind.
    interrupts_held held;
    std::memcpy(interrupt_path, pattern.c_str(), pattern.size() + 1);
    fd_ = mkostemp(interrupt_path, O_CLOEXEC);
    if (fd_ < 0)
        throw file_failure{name_, errno};
    temporary_ = interrupt_path;
    interrupt_path_set = 1;
    platform::install_interrupt_handler(on_interrupt);
}

void output::remove_temporary() noexcept
{
    interrupts_held held;
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    unlink(temporary_.c_str());
    temporary_.clear();
    interrupt_path_set = 0;
}

void output::write(std::string_view bytes)
{
    // With 65000 bytes held, 1000 more would pass 65536, so the block goes out first. A piece too
    // large for the buffer also forces this flush, which keeps the bytes in order.
    if (used_ + bytes.size() > block_size)
        flush();
    if (bytes.size() >= block_size) {
        write_out(bytes);
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

char* output::room(std::size_t size)
{
    if (used_ + size > block_size)
        flush();
    return buffer_.get() + used_;
}

void output::flush()
{
    if (used_ == 0)
        return;
    std::size_t size = used_;
    // Reset before the write, so that a failed write is not repeated by a later flush.
    used_ = 0;
    write_out({buffer_.get(), size});
}

void output::write_out(std::string_view bytes)
{
    int error = platform::write_all(fd_, bytes.data(), bytes.size());
    if (error == EPIPE && standard_)
        throw reader_gone{};
    if (error != 0)
        throw file_failure{name_, error};
}

void output::commit()
{
    flush();
    if (standard_ || committed_)
        return;
    int descriptor = fd_;
    fd_ = -1;
    // Some file systems report a write error only at close, so this comes before the rename, and a
    // failure leaves the target as it was.
    if (close(descriptor) != 0) {
        int error = errno;
        if (!temporary_.empty())
            remove_temporary();
        throw file_failure{name_, error};
    }
    committed_ = true;
    if (temporary_.empty())
        return;
    interrupts_held held;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        int error = errno;
        unlink(temporary_.c_str());
        temporary_.clear();
        interrupt_path_set = 0;
        throw file_failure{name_, error};
    }
    temporary_.clear();
    interrupt_path_set = 0;
}

} // namespace table
