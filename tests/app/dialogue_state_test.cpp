// The dialogue's variables belong to its run: they keep their values from one pass to
// the next, and a new run with a state of its own starts from nothing.
#include "app/dialogue.hpp"
#include "recio/process.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class DialogueState : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dialogue_state_testXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(directory_);
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }
    // One run of the dialogue on `input` with `state`; the results file it leaves.
    static std::string run(const std::string& input, app::dialogue_state& state)
    {
        support::memory_console console(input);
        EXPECT_EQ(app::run_dialogue(console.io, state), 0);
        recio::termination(console.io);
        std::ifstream file("r.txt", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(file), {});
        fs::remove("r.txt");
        return bytes;
    }
    std::string directory_;
    fs::path previous_;
};

constexpr std::size_t record = 95;

TEST_F(DialogueState, NullValuesKeepThePreviousPassWithinARun)
{
    app::dialogue_state state;
    std::string file = run("r.txt\nns\n40\n172\n9\ny\nns\n,\n,\n,\nn\n", state);
    ASSERT_EQ(file.size(), 3 * record);
    EXPECT_EQ(file.substr(record, record), file.substr(2 * record, record));
    EXPECT_EQ(file.substr(record, 20), "  ns       40.00    ");
    EXPECT_EQ(state.latitude, 40.0f);
}

TEST_F(DialogueState, AFreshStateStartsFromNothing)
{
    app::dialogue_state first;
    run("r.txt\nns\n40\n172\n9\nn\n", first);
    app::dialogue_state second;
    std::string kept_nothing = run("r.txt\nns\n,\n,\n,\nn\n", second);
    app::dialogue_state third;
    std::string zeros = run("r.txt\nns\n0\n0\n0\nn\n", third);
    ASSERT_EQ(kept_nothing.size(), 2 * record);
    EXPECT_EQ(kept_nothing, zeros);
}

} // namespace
