// Reading a weather file whole, for the tests: its header and every record, or the
// message it stops with.
#pragma once

#include "weather/reader.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace weather_test {

struct whole_file {
    weather::file_format format = weather::file_format::epw;
    weather::site site;
    bool ghi_only = false;
    std::vector<weather::record> records;
};

inline whole_file read_whole(weather::byte_source& in, const std::string& name)
{
    weather::reader file = weather::open(in, name);
    whole_file whole{file.format(), file.site(), file.ghi_only(), {}};
    weather::record r;
    while (file.next(r))
        whole.records.push_back(r);
    return whole;
}

inline whole_file read_text(const std::string& text, const std::string& name = "test.csv")
{
    weather::text_source in(text);
    return read_whole(in, name);
}

// The read_error's text, or "read whole" when the file reads without one.
inline std::string error_of(const std::string& text, const std::string& name = "test.csv")
{
    try {
        read_text(text, name);
    } catch (const weather::read_error& error) {
        return error.what();
    }
    return "read whole";
}

inline std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/weather/data/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error("no fixture " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text with the first `from` after position `after` replaced by `to`; the test
// fails loudly when the fixture does not hold `from`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to,
                            std::size_t after = 0)
{
    std::size_t at = text.find(from, after);
    if (at == std::string::npos)
        throw std::runtime_error("the fixture holds no " + from);
    return text.replace(at, from.size(), to);
}

// The text's lines from the first (1) to `last`, each with its line end.
inline std::string first_lines(const std::string& text, std::size_t last)
{
    std::size_t at = 0;
    for (std::size_t line = 0; line < last; ++line) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return text;
        at = end + 1;
    }
    return text.substr(0, at);
}

} // namespace weather_test
