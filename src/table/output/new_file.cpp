#include "table/output/new_file.hpp"

#include "table/output/signal_cleanup.hpp"
#include "table/values/errors.hpp"
#include "table/values/number.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <unistd.h>

namespace table {

namespace {

// Names tried for a temporary file before giving up.
constexpr int most_tries = 100;

std::string proc_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::uint64_t random_bits()
{
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
           (static_cast<std::uint64_t>(getpid()) << 40);
}

// ".NAME.XXXXXX"; where that is too long for the directory, NAME is shortened so that
// the temporary name is as long as NAME: a name of 255 bytes is replaced too.
std::string temporary_name(const std::string& base, std::size_t longest)
{
    constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t added = 8; // "." in front, "." and six letters after
    std::string name =
        "." + (base.size() + added <= longest ? base : base.substr(0, base.size() - added)) + ".";
    std::uint64_t bits = random_bits();
    for (int i = 0; i < 6; ++i, bits /= letters.size())
        name += letters[bits % letters.size()];
    return name;
}

std::size_t longest_name(int directory)
{
    long longest = fpathconf(directory, _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

// The file system makes no unnamed files (EISDIR: the kernel knows no O_TMPFILE).
bool refuses_unnamed(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Whether the unnamed file can be named through /proc/self/fd: proc is mounted.
bool linkable(int fd)
{
    struct stat through_proc {};
    struct stat held {};
    return stat(proc_link(fd).c_str(), &through_proc) == 0 && fstat(fd, &held) == 0 &&
           through_proc.st_dev == held.st_dev && through_proc.st_ino == held.st_ino;
}

bool append_only(int directory)
{
    struct statx attributes {};
    return statx(directory, "", AT_EMPTY_PATH, 0, &attributes) == 0 &&
           (attributes.stx_attributes_mask & attributes.stx_attributes & STATX_ATTR_APPEND) != 0;
}

} // namespace

new_file::new_file(std::string name, const std::string& path, const struct stat* existing)
    : name_(std::move(name)), replaces_(existing != nullptr)
{
    std::size_t slash = path.rfind('/');
    bool here = slash == std::string::npos;
    base_ = here ? path : path.substr(slash + 1);
    directory_name_ = here ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (existing && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw file_failure{name_, errno};
    directory_ =
        open(here ? "." : path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0)
        throw file_failure{name_, errno};
    try {
        open_contents(existing);
    } catch (...) {
        release();
        throw;
    }
}

new_file::~new_file() { release(); }

void new_file::open_contents(const struct stat* existing)
{
    if (existing)
        check_replaceable(*existing);
    // A new file gets the usual mode, made by the umask; an existing file's is set
    // once the owner is.
    mode_t mode = existing ? 0600 : 0666;
    fd_ = openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    int error = errno;
    if (fd_ >= 0 && !linkable(fd_)) {
        close(fd_);
        fd_ = -1;
        error = EOPNOTSUPP;
    }
    if (fd_ < 0 && !refuses_unnamed(error))
        fail_to_make(error);
    if (fd_ < 0)
        open_named(mode);
    if (existing)
        keep_owner_and_mode(*existing);
}

void new_file::fail_to_make(int error) const
{
    if (replaces_ && (error == EACCES || error == EPERM))
        throw file_failure{name_, error,
                           "no new file can be made in " + quoted(directory_name_) +
                               " to replace it"};
    throw file_failure{name_, error};
}

void new_file::check_replaceable(const struct stat& existing) const
{
    struct stat directory {};
    uid_t user = geteuid();
    if (fstat(directory_, &directory) == 0 && (directory.st_mode & S_ISVTX) != 0 && user != 0 &&
        user != existing.st_uid && user != directory.st_uid)
        throw file_failure{name_, EPERM,
                           quoted(directory_name_) +
                               " is a sticky directory, where only the file's owner can "
                               "replace it"};
    if (append_only(directory_))
        throw file_failure{name_, EPERM,
                           quoted(directory_name_) +
                               " is an append-only directory, where no file can be replaced"};
}

void new_file::open_named(mode_t mode)
{
    // Its rename removes the temporary name, which an append-only directory refuses.
    if (!replaces_ && append_only(directory_))
        throw file_failure{name_, EPERM,
                           quoted(directory_name_) +
                               " is an append-only directory, where no temporary file can be "
                               "renamed"};
    std::size_t longest = longest_name(directory_);
    for (int tries = 0; tries < most_tries; ++tries) {
        std::string temporary = temporary_name(base_, longest);
        ending_signals_held held;
        fd_ = openat(directory_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temporary_ = temporary;
            remove_on_signal(directory_, temporary_);
            return;
        }
        if (errno != EEXIST)
            fail_to_make(errno);
    }
    fail_to_make(EEXIST);
}

void new_file::keep_owner_and_mode(const struct stat& existing)
{
    // Where the owner cannot be kept, the file becomes this user's (as in any save
    // through a new file), in the file's group where the user may.
    bool kept = fchown(fd_, existing.st_uid, existing.st_gid) == 0 ||
                fchown(fd_, static_cast<uid_t>(-1), existing.st_gid) == 0;
    (void)kept;
    if (fchmod(fd_, existing.st_mode & 07777 & ~mode_t{S_ISUID | S_ISGID}) != 0)
        throw file_failure{name_, errno};
}

void new_file::commit()
{
    ending_signals_held held;
    // The contents reach the disk before they take the name, so that a power loss
    // leaves the old file or the whole new one under it, never an empty or partial one.
    if (fsync(fd_) != 0) {
        int error = errno;
        release();
        throw file_failure{name_, error, "the new contents could not be flushed to disk"};
    }
    if (temporary_.empty())
        name_unnamed();
    else
        name_named();
    flush_directory();
}

void new_file::flush_directory()
{
    // The name itself is made durable by flushing the directory that holds it (the
    // descriptor kept for the names is O_PATH, which fsync does not take).
    int directory = openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = directory < 0 || fsync(directory) == 0 ? 0 : errno;
    if (directory >= 0)
        close(directory);
    // A file system that cannot flush a directory (EINVAL) keeps its names as it can.
    if (error != 0 && error != EINVAL)
        throw file_failure{name_, error,
                           "it is in place, but " + quoted(directory_name_) +
                               " could not be flushed to disk"};
}

void new_file::name_unnamed()
{
    std::string link = proc_link(fd_);
    if (!replaces_) {
        if (linkat(AT_FDCWD, link.c_str(), directory_, base_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            int error = close_contents();
            if (error == 0)
                return;
            unlinkat(directory_, base_.c_str(), 0);
            throw file_failure{name_, error};
        }
        // Made meanwhile: it is replaced as if it had been there.
        if (errno != EEXIST) {
            int error = errno;
            close_contents();
            throw file_failure{name_, error};
        }
    }
    std::string temporary = link_temporary(link);
    int error = close_contents();
    if (error == 0 && renameat(directory_, temporary.c_str(), directory_, base_.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlinkat(directory_, temporary.c_str(), 0);
        throw file_failure{name_, error};
    }
}

std::string new_file::link_temporary(const std::string& link)
{
    std::size_t longest = longest_name(directory_);
    int error = EEXIST;
    for (int tries = 0; tries < most_tries && error == EEXIST; ++tries) {
        std::string temporary = temporary_name(base_, longest);
        if (linkat(AT_FDCWD, link.c_str(), directory_, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return temporary;
        error = errno;
    }
    close_contents();
    throw file_failure{name_, error};
}

void new_file::name_named()
{
    int error = close_contents();
    if (error == 0 && renameat(directory_, temporary_.c_str(), directory_, base_.c_str()) != 0)
        error = errno;
    if (error == 0) {
        temporary_.clear();
        remove_on_signal(-1, {});
        return;
    }
    release();
    throw file_failure{name_, error};
}

int new_file::close_contents()
{
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0 ? 0 : errno;
}

void new_file::release() noexcept
{
    if (fd_ >= 0)
        close_contents();
    if (!temporary_.empty()) {
        ending_signals_held held;
        unlinkat(directory_, temporary_.c_str(), 0);
        temporary_.clear();
        remove_on_signal(-1, {});
    }
    if (directory_ >= 0)
        close(directory_);
    directory_ = -1;
}

} // namespace table
