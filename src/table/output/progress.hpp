// The progress line: when a table takes more than about a second, standard error
// is a terminal and the table does not go to one, one line on standard error
// shows the rows done of the total, a few times a second, as much of it as fits in the
// terminal's width, and is cleared at the end, or by a signal that ends the run.
#pragma once

#include <chrono>
#include <cstdint>

namespace table {

class progress {
public:
    using clock = std::chrono::steady_clock;

    // `shown` says whether the line may appear at all (see progress_wanted).
    progress(std::uint64_t total, bool shown, clock::time_point started);
    ~progress() { clear(); }
    progress(const progress&) = delete;
    progress& operator=(const progress&) = delete;

    // Called after each row; the clock is read only every few thousand rows.
    void count(std::uint64_t done)
    {
        if ((done & (rows_between_looks - 1)) == 0)
            look(done);
    }
    // Removes the line, if it was shown.
    void clear();

    static constexpr std::uint64_t rows_between_looks = 4096;

private:
    void look(std::uint64_t done);

    std::uint64_t total_;
    bool shown_;
    bool on_screen_ = false;
    clock::time_point next_;
    int width_ = 0; // of the line on the screen
};

// Whether standard error is a terminal and the descriptor the table goes to is not.
bool progress_wanted(int output_descriptor);

} // namespace table
