#include "table/output/output.hpp"

#include "platform/fd.hpp"
#include "table/output/new_file.hpp"
#include "table/values/digits.hpp"
#include "table/values/errors.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace table {

namespace {

constexpr std::size_t block_size = 64 * 1024;
// Links followed before a name counts as a loop, as the kernel counts them.
constexpr int most_links = 40;

// What a name leads to.
struct place {
    enum class kind { descriptor, absent, regular, other };
    kind what = kind::absent;
    int descriptor = -1;
    std::string path; // the last name of the links
    struct stat info {};
};

// "dir/name" -> "dir/", "name" -> "".
std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The number N of a name ".../N" in a directory of proc: the entries of
// /proc/PID/fd. (Of the other links of proc, none has a number for its name.)
std::optional<int> proc_number(const std::string& path)
{
    std::size_t start = path.rfind('/') + 1; // npos + 1 is 0
    std::optional<int> number = digits_value(std::string_view(path).substr(start));
    if (!number)
        return std::nullopt;
    struct statfs system {};
    std::string directory = directory_of(path);
    if (statfs(directory.empty() ? "." : directory.c_str(), &system) != 0 ||
        system.f_type != PROC_SUPER_MAGIC)
        return std::nullopt;
    return number;
}

// The descriptor link `path` (in a proc fd directory, number `number`): a descriptor of
// this process when it is open and the link leads to the same file.
place descriptor_place(const std::string& name, const std::string& path, int number)
{
    struct stat through_link {};
    if (stat(path.c_str(), &through_link) != 0)
        throw file_failure{name, errno == ENOENT ? EBADF : errno};
    struct stat held {};
    if (fcntl(number, F_GETFD) >= 0 && fstat(number, &held) == 0 &&
        held.st_dev == through_link.st_dev && held.st_ino == through_link.st_ino)
        return {place::kind::descriptor, number, path, held};
    // Another process's: a pipe or a device is opened again; a regular file cannot be
    // written in place without its descriptor (its offset, its append mode).
    if (S_ISREG(through_link.st_mode))
        throw file_failure{name, EBADF, "a descriptor of another process"};
    return {place::kind::other, -1, path, through_link};
}

std::string read_link(const std::string& name, const std::string& path)
{
    char target[PATH_MAX];
    ssize_t size = readlink(path.c_str(), target, sizeof target);
    if (size < 0)
        throw file_failure{name, errno};
    if (static_cast<std::size_t>(size) == sizeof target)
        throw file_failure{name, ENAMETOOLONG};
    std::string text(target, static_cast<std::size_t>(size));
    return !text.empty() && text.front() == '/' ? text : directory_of(path) + text;
}

// Follows the links of `name` one by one, so that a descriptor's link (whose text is
// no path: "pipe:[1234]", "/var/log/x.log (deleted)") is seen as one.
place locate(const std::string& name)
{
    std::string path = name;
    for (int links = 0; links <= most_links; ++links) {
        struct stat info {};
        bool exists = lstat(path.c_str(), &info) == 0;
        if (!exists && errno != ENOENT)
            throw file_failure{name, errno};
        std::optional<int> number;
        if (!exists || S_ISLNK(info.st_mode))
            number = proc_number(path);
        if (number && !exists)
            throw file_failure{name, EBADF};
        if (number)
            return descriptor_place(name, path, *number);
        if (!exists)
            return {place::kind::absent, -1, path, info};
        if (!S_ISLNK(info.st_mode))
            return {S_ISREG(info.st_mode) ? place::kind::regular : place::kind::other, -1, path,
                    info};
        path = read_link(name, path);
    }
    throw file_failure{name, ELOOP};
}

} // namespace

output::output()
    : name_("standard output"), fd_(platform::stdout_fd), quiet_pipe_(true),
      buffer_(std::make_unique_for_overwrite<char[]>(block_size))
{
}

output::output(memory_output memory)
    : name_("memory"), memory_(&memory.bytes),
      buffer_(std::make_unique_for_overwrite<char[]>(block_size))
{
}

output::output(std::string path) : name_(std::move(path))
{
    place found = locate(name_);
    switch (found.what) {
    case place::kind::descriptor:
        fd_ = found.descriptor;
        quiet_pipe_ = true;
        break;
    case place::kind::other:
        fd_ = open(found.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            throw file_failure{name_, errno};
        owned_ = true;
        break;
    case place::kind::regular:
    case place::kind::absent:
        file_ = std::make_unique<new_file>(
            name_, found.path, found.what == place::kind::regular ? &found.info : nullptr);
        fd_ = file_->descriptor();
        break;
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(block_size);
}

output::~output()
{
    if (owned_ && fd_ >= 0)
        close(fd_);
}

void output::write(std::string_view bytes)
{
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
    used_ = 0;
    write_out({buffer_.get(), size});
}

void output::write_out(std::string_view bytes)
{
    if (memory_) {
        memory_->append(bytes);
        return;
    }
    int error = platform::write_all(fd_, bytes.data(), bytes.size());
    if (error == EPIPE && quiet_pipe_)
        throw reader_gone{};
    if (error != 0)
        throw file_failure{name_, error};
}

void output::commit()
{
    if (committed_)
        return;
    flush();
    committed_ = true;
    if (file_) {
        fd_ = -1;
        file_->commit();
    } else if (owned_) {
        int descriptor = fd_;
        fd_ = -1;
        if (close(descriptor) != 0)
            throw file_failure{name_, errno};
    }
}

} // namespace table
