#include "table/inputs/at_input.hpp"

#include "table/inputs/csv_input.hpp"
#include "table/values/errors.hpp"
#include "table/values/number.hpp"
#include "table/values/timestamps.hpp"

namespace table {

namespace {

// Longer than any timestamp: a first field beyond it is refused at once.
constexpr std::size_t longest_first_field = 64;

// Splits the bytes into lines and keeps only the first field of each.
class timestamp_reader {
public:
    timestamp_reader(const at_options& options, std::vector<row_source>& rows)
        : options_(options), rows_(rows)
    {
    }

    void feed(std::string_view bytes)
    {
        for (char c : bytes) {
            if (c == '\n') {
                end_line();
                continue;
            }
            if (skipping_)
                continue;
            if (quoted_) {
                if (c == '"')
                    quoted_ = false;
                else
                    append(c);
            } else if (c == '"' && field_.empty() && !was_quoted_) {
                quoted_ = true;
                was_quoted_ = true;
            } else if (c == ',') {
                skipping_ = true;
            } else {
                append(c);
            }
        }
    }

    void end()
    {
        if (!field_.empty() || skipping_ || was_quoted_)
            end_line();
    }

private:
    [[noreturn]] void fail(long line, const std::string& why) const
    {
        refuse(options_.name + ":" + std::to_string(line) + ": " + why);
    }

    void append(char c)
    {
        if (field_.size() == longest_first_field) {
            if (line_ == 1 && !header_seen_) {
                // A header's first field may be long; it is no timestamp.
                skipping_ = true;
                long_header_ = true;
                return;
            }
            fail(line_, quoted(field_ + "...") + " is not a timestamp");
        }
        field_ += c;
    }

    void end_line()
    {
        if (!field_.empty() && field_.back() == '\r' && !skipping_)
            field_.pop_back();
        take(line_, field_, field_.empty() && !skipping_ && !was_quoted_);
        field_.clear();
        skipping_ = false;
        quoted_ = false;
        was_quoted_ = false;
        long_header_ = false;
        ++line_;
    }

    void take(long line, const std::string& field, bool blank)
    {
        if (blank) {
            if (first_blank_ == 0)
                first_blank_ = line;
            return;
        }
        if (first_blank_ != 0)
            fail(first_blank_, "an empty line");
        std::string_view text = trimmed(field);
        if (line == 1 && (long_header_ || !looks_like_timestamp(text))) {
            header_seen_ = true;
            return;
        }
        timestamp_reading reading = read_timestamp(text);
        if (!reading.fault.empty())
            fail(line, reading.fault);
        if (rows_.size() == most_rows)
            fail(line, "more than " + std::to_string(most_rows) + " rows");
        const timestamp& stamp = reading.value;
        row_source row = options_.site;
        if (stamp.offset_minutes)
            row.utc_offset = *stamp.offset_minutes / 60.0;
        else if (options_.utc_offset)
            row.utc_offset = *options_.utc_offset;
        else
            fail(line, quoted(text) + " has no offset from UTC (Z, +HH:MM), and no "
                                      "--utc-offset is given");
        row.time = stamp.clock_hours;
        row.longitude = options_.longitude;
        set_row_date(row, stamp.date);
        row.clock = true;
        rows_.push_back(row);
    }

    const at_options& options_;
    std::vector<row_source>& rows_;
    std::string field_;
    long line_ = 1;
    long first_blank_ = 0;
    bool skipping_ = false;
    bool quoted_ = false;
    bool was_quoted_ = false;
    bool header_seen_ = false;
    bool long_header_ = false;
};

} // namespace

std::vector<row_source> read_timestamps(int fd, const at_options& options)
{
    std::vector<row_source> rows;
    timestamp_reader reader(options, rows);
    read_pieces(fd, options.name, [&](std::string_view bytes) { reader.feed(bytes); });
    reader.end();
    return rows;
}

} // namespace table
