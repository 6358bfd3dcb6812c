// The output file: written beside its target and renamed over it only when complete;
// what a failure or an abandoned run leaves behind.
#include "table/output.hpp"

#include "table/errors.hpp"

#include "scratch.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using table_test::contents;
using table_test::put_file;
using table_test::scratch;

mode_t mode_of(const std::string& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(output, the_file_is_replaced_only_at_commit)
{
    scratch dir;
    std::string target = dir.file("table.txt");
    put_file(target, "old");
    chmod(target.c_str(), 0640);
    {
        table::output out(target);
        out.write(std::string(200000, 'x')); // more than one block reaches the disk
        EXPECT_EQ(contents(target), "old");
        // The bytes go to a hidden file beside the target.
        std::string names = dir.listing();
        EXPECT_EQ(names.rfind(".table.txt.", 0), 0u) << names;
        out.write("end");
        out.commit();
    }
    EXPECT_EQ(dir.listing(), "table.txt");
    EXPECT_EQ(contents(target), std::string(200000, 'x') + "end");
    EXPECT_EQ(mode_of(target), 0640u);
}

TEST(output, an_abandoned_table_leaves_the_file_as_it_was)
{
    scratch dir;
    std::string target = dir.file("table.txt");
    put_file(target, "old");
    {
        table::output out(target);
        out.write(std::string(100000, 'x'));
    }
    EXPECT_EQ(dir.listing(), "table.txt");
    EXPECT_EQ(contents(target), "old");
    {
        table::output out(dir.file("new.txt"));
        out.write("x");
    }
    EXPECT_EQ(dir.listing(), "table.txt");
}

TEST(output, a_new_file_gets_the_usual_mode_and_a_link_stays_a_link)
{
    scratch dir;
    mode_t mask = umask(022);
    {
        table::output out(dir.file("new.txt"));
        out.write("new");
        out.commit();
    }
    umask(mask);
    EXPECT_EQ(mode_of(dir.file("new.txt")), 0644u);

    put_file(dir.file("real.txt"), "old");
    ASSERT_EQ(symlink("real.txt", dir.file("link.txt").c_str()), 0);
    {
        table::output out(dir.file("link.txt"));
        out.write("through the link");
        out.commit();
    }
    struct stat info {};
    ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(contents(dir.file("real.txt")), "through the link");
    EXPECT_EQ(dir.listing(), "link.txt new.txt real.txt");
}

TEST(output, devices_are_written_directly_and_failures_name_the_file)
{
    {
        table::output out("/dev/null");
        out.write("gone");
        out.commit();
    }
    try {
        table::output out("/dev/full");
        out.write("no room");
        out.commit();
        ADD_FAILURE() << "a write to /dev/full succeeded";
    } catch (const table::file_failure& failure) {
        EXPECT_EQ(failure.name, "/dev/full");
        EXPECT_EQ(failure.error, ENOSPC);
    }
    scratch dir;
    try {
        table::output out(dir.file("missing/table.txt"));
        ADD_FAILURE() << "a file in a missing directory was opened";
    } catch (const table::file_failure& failure) {
        EXPECT_EQ(failure.name, dir.file("missing/table.txt"));
        EXPECT_EQ(failure.error, ENOENT);
    }
    try {
        table::output out(dir.path.string());
        ADD_FAILURE() << "a directory was opened for writing";
    } catch (const table::file_failure& failure) {
        EXPECT_EQ(failure.error, EISDIR);
    }
}

} // namespace
