// The wings of solar-table include downwards only: each file may include headers of its
// own wing and of the wings below it (the order docs/architecture.md gives), never one
// above, so that a wing can be read and tested without those that use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; the files at the top of the folder (main and the run) come last.
constexpr std::array<std::string_view, 7> wing_order = {"values",  "output", "rows", "inputs",
                                                        "writers", "chart",  "cli"};
constexpr int top = static_cast<int>(wing_order.size());

// The rank of a file by its path below src/table, or -1 for a folder not in the order.
int rank_of(const std::string& path)
{
    std::size_t slash = path.find('/');
    if (slash == std::string::npos)
        return top;
    auto wing = std::find(wing_order.begin(), wing_order.end(), path.substr(0, slash));
    return wing == wing_order.end() ? -1 : static_cast<int>(wing - wing_order.begin());
}

std::vector<std::string> included_table_headers(const fs::path& file)
{
    constexpr std::string_view start = "#include \"table/";
    std::vector<std::string> headers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(start))
            headers.push_back(
                line.substr(start.size(), line.find('"', start.size()) - start.size()));
    return headers;
}

// What is wrong with the includes of the tree at `root`: one line a fault.
std::vector<std::string> faults_in(const fs::path& root, int& files)
{
    std::vector<std::string> faults;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !(name.ends_with(".cpp") || name.ends_with(".hpp")))
            continue;
        ++files;
        std::string path = fs::relative(entry.path(), root).generic_string();
        int own = rank_of(path);
        if (own < 0) {
            faults.push_back(path + ": its folder is not a wing of the order");
            continue;
        }
        for (const std::string& header : included_table_headers(entry.path()))
            if (rank_of(header) > own)
                faults.push_back(path + " includes table/" + header);
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

TEST(Wings, NoFileIncludesAHeaderOfAWingAboveItsOwn)
{
    int files = 0;
    std::vector<std::string> faults = faults_in(fs::path(SOURCE_DIR) / "src" / "table", files);
    EXPECT_GT(files, 20);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(Wings, AnArrowUpAndAFolderOutOfTheOrderAreFound)
{
    fs::path root = fs::temp_directory_path() / ("wings_test." + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    };
    write("values/a.hpp", "#include \"table/values/b.hpp\"\n#include \"table/cli/options.hpp\"\n");
    write("rows/r.cpp", "#include \"table/output/output.hpp\"\n#include \"solar/sun.hpp\"\n");
    write("chart/x.cpp", "#include \"table/run.hpp\"\n");
    write("run.cpp", "#include \"table/cli/options.hpp\"\n#include \"table/chart/chart.hpp\"\n");
    write("misc/m.hpp", "\n");
    int files = 0;
    std::vector<std::string> faults = faults_in(root, files);
    fs::remove_all(root);
    EXPECT_EQ(files, 5);
    EXPECT_EQ(faults, (std::vector<std::string>{"chart/x.cpp includes table/run.hpp",
                                                "misc/m.hpp: its folder is not a wing of the order",
                                                "values/a.hpp includes table/cli/options.hpp"}));
}

} // namespace
