// Replays files through a fuzz target without libFuzzer, so that any compiler can
// run a corpus (ctest does, in every test build):
//
//   <target>_replay FILE|DIRECTORY...
//
// Every file runs in a process of its own: an input must not pass only because an
// earlier one left the target's state different from a fresh start. A file passes
// when LLVMFuzzerTestOneInput returns and the process exits with status 0 (the
// sanitizers' leak check included) within the time limit; any other end is a finding
// and fails the replay. Directories are read in name order; a replay that finds no
// file fails too.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

// Seconds one input may take before it counts as a hang.
constexpr unsigned input_time_limit = 60;

std::vector<std::string> input_files(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!fs::is_directory(argv[i])) {
            files.emplace_back(argv[i]);
            continue;
        }
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(argv[i]))
            if (entry.is_regular_file())
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

// Runs in the child: the input's bytes through the target, then a normal exit.
[[noreturn]] void replay_one(const std::string& path, int argc, char** argv)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // libFuzzer never passes a null pointer, not even for an empty input.
    bytes.push_back('\0');
    ::alarm(input_time_limit);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() - 1);
    std::exit(0);
}

// True when the input passed; otherwise says how it failed.
bool replay(const std::string& path, int argc, char** argv)
{
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) {
        std::perror("replay: fork");
        return false;
    }
    if (child == 0)
        replay_one(path, argc, argv);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        std::perror("replay: waitpid");
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "replay: %s: killed by signal %d (%s)%s\n", path.c_str(),
                     WTERMSIG(status), strsignal(WTERMSIG(status)),
                     WTERMSIG(status) == SIGALRM ? ": a hang" : "");
    else
        std::fprintf(stderr, "replay: %s: exit status %d\n", path.c_str(), WEXITSTATUS(status));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files = input_files(argc, argv);
    if (files.empty()) {
        std::fprintf(stderr, "replay: no input files\n");
        return 1;
    }
    std::size_t failed = 0;
    for (const std::string& path : files)
        failed += replay(path, 1, argv) ? 0 : 1;
    std::printf("replay: %zu of %zu inputs passed\n", files.size() - failed, files.size());
    return failed == 0 ? 0 : 1;
}
