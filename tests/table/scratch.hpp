// A scratch directory for one test, removed with everything in it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace table_test {

// Creates a uniquely named directory under the system's temporary path and deletes it on
// destruction, with helpers to write, read and list files, so a test can compare what is on disk
// as plain strings.
struct scratch {
    std::filesystem::path path;

    scratch()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "solar-table-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern must be writable and holds the real name
        // only afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~scratch()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would delete the directory while the other object still uses it.
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }

    // Names in the directory, sorted.
    std::string listing() const;
};

// Names in a directory, sorted, separated by blanks.
inline std::string listing_of(const std::filesystem::path& directory)
{
    std::string names;
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        all.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order.
    std::sort(all.begin(), all.end());
    for (const auto& name : all)
        names += (names.empty() ? "" : " ") + name;
    return names;
}

inline std::string scratch::listing() const { return listing_of(path); }

inline std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put_file(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // returning.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace table_test
