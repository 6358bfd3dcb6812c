/*
 * Computes a table's rows and hands them to a row_writer between one begin and one end. For
 * ranges, codes are the outer loop, then days, then times, so the time changes fastest; a ready
 * list of input sets keeps its own order. Both forms pass each input through a row_sink, which
 * runs solar::compute and moves the progress count on.
 */
#include "table/rows.hpp"

#include "recio/text/convert.hpp"
#include "table/progress.hpp"

#include <stdexcept>

namespace table {

namespace {

// A range of times of at most this many values is converted once and reused for
// every code and day; a longer one is walked again each time (its memory stays flat).
constexpr std::uint64_t most_kept_times = 65536;

std::vector<float> kept_values(const range_axis& axis)
{
    std::vector<float> values;
    // Empty tells write_rows to walk the range itself; an axis of count 0 also gives empty, and
    // that walk then makes no rows.
    if (axis.count > most_kept_times)
        return values;
    values.reserve(axis.count);
    range_walk walk(axis.range);
    for (std::uint64_t i = 0; i < axis.count; ++i, walk.advance())
        values.push_back(range_value(walk.text()));
    return values;
}

struct row_sink {
    row_writer& writer;
    progress& shown;
    std::uint64_t done = 0;

    void put(const solar::input_set& input)
    {
        writer.row(input, solar::compute(input));
        // Counted after the writer returns, so a row whose write throws is not counted.
        shown.count(++done);
    }
};

} // namespace

std::string_view code_name(solar::tracking code)
{
    switch (code) {
    case solar::tracking::ns:
        return "ns";
    case solar::tracking::ew:
        return "ew";
    case solar::tracking::fix:
        return "fix";
    case solar::tracking::unknown:
        break;
    }
    return "";
}

std::uint64_t row_count(const range_table& table)
{
    // 3 codes, 365 days and 24 times make 26280 rows.
    return table.codes.size() * table.days.count * table.times.count;
}

float range_value(std::string_view text)
{
    // The values of a range lie between its checked ends, so their texts always convert.
    float value = 0.0f;
    if (recio::real_from_text(text, value) != 0)
        throw std::logic_error("a range value that does not convert");
    return value;
}

solar::input_set row_input(solar::tracking code, float latitude, float day, float time, float tilt,
                           float azimuth)
{
    // With any code but fix, a tilt of 30 reaches the calculation as 0.
    bool fixed = code == solar::tracking::fix;
    return {code, latitude, day, fixed ? tilt : 0.0f, fixed ? azimuth : 0.0f, time};
}

void write_rows(const range_table& table, row_writer& writer, progress& shown)
{
    row_sink sink{writer, shown};
    const std::vector<float> times = kept_values(table.times);
    writer.begin();
    for (solar::tracking code : table.codes) {
        // Started afresh for each code, because advance moves the walk on and every code needs the
        // days from the first.
        range_walk days(table.days.range);
        for (std::uint64_t d = 0; d < table.days.count; ++d, days.advance()) {
            float day = range_value(days.text());
            auto put = [&](float time) {
                sink.put(row_input(code, table.latitude, day, time, table.tilt, table.azimuth));
            };
            if (!times.empty()) {
                for (float time : times)
                    put(time);
                continue;
            }
            range_walk walk(table.times.range);
            for (std::uint64_t t = 0; t < table.times.count; ++t, walk.advance())
                put(range_value(walk.text()));
        }
    }
    writer.end();
}

void write_rows(const std::vector<solar::input_set>& rows, row_writer& writer, progress& shown)
{
    row_sink sink{writer, shown};
    writer.begin();
    for (const solar::input_set& input : rows)
        sink.put(input);
    writer.end();
}

} // namespace table
