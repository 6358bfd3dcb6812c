// I/O states for in-process tests: a console in memory, and a sink that fails on
// purpose, in the way a full disk, a refused write or an interrupted one would.
#pragma once

#include "recio/io_state.hpp"
#include "recio/units/sink.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace support {

// What a terminal's reads deliver when `typed` was typed: one line per read, each
// up to and with its LF; a Ctrl-D (0x04) ends a line without being passed on, and
// at the start of a line it makes a read that returns nothing.
inline std::vector<std::string> typed_lines(const std::string& typed)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : typed) {
        if (c == 0x04) {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += c;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A console whose input is bytes in memory and whose output and errors are kept.
// At a terminal (`terminal` set) input and output are character devices: one
// console unit serves both, and each read gives one typed line.
struct memory_console {
    recio::memory_source input;
    recio::memory_sink output;
    recio::memory_sink errors;
    recio::io_state io;

    explicit memory_console(const std::string& bytes, bool terminal = false,
                            std::vector<std::string> arguments = {})
        : input(terminal ? recio::memory_source(typed_lines(bytes)) : recio::memory_source(bytes)),
          io(recio::console_setup{&input, &output, &errors, terminal, terminal},
             std::move(arguments))
    {
    }
};

// A memory sink whose `fail_at`th write (counting from 1) fails with `error` after
// taking `delivered` of its bytes, as a device does that fills up in the middle of a
// write; every other write succeeds. With `fail_at` 0 nothing fails.
class fault_sink final : public recio::memory_sink {
public:
    fault_sink(int fail_at, int error, std::size_t delivered = 0)
        : fail_at_(fail_at), error_(error), delivered_(delivered)
    {
    }

    int write(const char* data, std::size_t count) override
    {
        ++writes;
        if (writes != fail_at_)
            return recio::memory_sink::write(data, count);
        bytes.append(data, std::min(count, delivered_));
        return error_;
    }
    int cut(long long length) override
    {
        ++cuts;
        return cut_error != 0 ? cut_error : recio::memory_sink::cut(length);
    }

    int writes = 0;
    int cuts = 0;
    int cut_error = 0; // what cut() answers, when not 0

private:
    int fail_at_;
    int error_;
    std::size_t delivered_;
};

} // namespace support
