// The new contents of a file, which replace it (or create it) only once complete.
// They go into an unnamed file in the file's directory (O_TMPFILE), named at commit:
// a kill, a crash or any signal leaves nothing behind, and the name never stands for
// a part of a table. Where the file system makes no unnamed files, they go into a
// hidden temporary file beside it instead, which a signal that ends the run removes
// (signal_cleanup.hpp); only a kill or a crash can leave that one.
#pragma once

#include <string>
#include <sys/stat.h>

namespace table {

class new_file {
public:
    // `name` as reports show it; `path` the file itself (the end of name's links);
    // `existing` its state when it exists, else nullptr. An existing file's owner and
    // group are kept where the process may, its mode too, but never setuid or setgid.
    // Throws file_failure.
    new_file(std::string name, const std::string& path, const struct stat* existing);
    // Without a commit, nothing is left and the file stays as it was.
    ~new_file();
    new_file(const new_file&) = delete;
    new_file& operator=(const new_file&) = delete;

    int descriptor() const { return fd_; }

    // The contents written take the file's name, flushed to disk (fsync) before the
    // rename and the directory after it. Throws file_failure, and then the file stays as
    // it was (unless only the directory's flush failed, which the failure says).
    void commit();

private:
    void open_contents(const struct stat* existing);
    [[noreturn]] void fail_to_make(int error) const;
    void check_replaceable(const struct stat& existing) const;
    void open_named(mode_t mode);
    void keep_owner_and_mode(const struct stat& existing);
    void name_unnamed();
    std::string link_temporary(const std::string& link);
    void name_named();
    void flush_directory();
    int close_contents(); // 0 or errno
    void release() noexcept;

    std::string name_;
    std::string directory_name_; // for messages: "." for the working directory
    std::string base_;           // the file's name in its directory
    int directory_ = -1;         // O_PATH
    int fd_ = -1;
    bool replaces_ = false;
    std::string temporary_; // the named temporary file, where one is in use
};

} // namespace table
