/*
 * Reads timestamps from a file or pipe and makes a row of each. read_timestamps goes through the
 * input once to check and count, while a timestamp_feed keeps the means to read it again: a
 * duplicate descriptor for a regular file, a temporary copy for anything else. Later passes run a
 * new timestamp_reader over the same bytes. The reader cuts lines byte by byte, checks their first
 * fields and emits rows through a callback, so the rows themselves are not stored. The feed must
 * be made before the first reading moves the file's position.
 */
#include "table/inputs/at_input.hpp"

#include "platform/fd.hpp"
#include "table/inputs/csv_input.hpp"
#include "table/values/digits.hpp"
#include "table/values/errors.hpp"
#include "table/values/number.hpp"
#include "table/values/timestamps.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace table {

namespace {

// Longer than any timestamp: a first field beyond it is refused at once.
constexpr std::size_t longest_first_field = 64;

// Splits the bytes into lines, keeps only the first field of each, and hands on the row
// of each timestamp with its line.
class timestamp_reader {
public:
    using emit = std::function<void(long, const row_source&)>;

    timestamp_reader(const at_options& options, emit take)
        : options_(options), take_(take), clock_(options.spa)
    {
    }

    void feed(std::string_view bytes)
    {
        for (char c : bytes) {
            // Tested before any quote handling, so a quoted field cannot span lines.
            if (c == '\n') {
                end_line();
                continue;
            }
            // Counts skipped bytes too, but not the line feed: 65536 bytes pass and one more is
            // refused.
            if (++length_ > longest_at_line)
                fail(line_, "a line of more than " + std::to_string(longest_at_line) + " bytes");
            // Counted ahead of the skipping test, because a header's later fields are skipped and
            // their commas would be missed.
            if (c == ',' && line_ == 1)
                ++first_line_commas_;
            if (!skipping_)
                take_byte(c);
        }
    }

    void end()
    {
        // A last line without its line end still counts. After a final line feed all four are
        // clear, so no extra line is made.
        if (!field_.empty() || skipping_ || was_quoted_ || comma_pending_)
            end_line();
    }

    const std::optional<std::string>& header() const { return header_; }
    const std::shared_ptr<const zones::zone>& zone() const { return clock_.zone(); }

private:
    [[noreturn]] void fail(long line, const std::string& why) const
    {
        refuse(options_.name + ":" + std::to_string(line) + ": " + why);
    }

    void take_byte(char c)
    {
        if (comma_pending_) {
            // A comma after the seconds and before a digit starts their fraction.
            comma_pending_ = false;
            if (!is_digit(c)) {
                skipping_ = true;
                return;
            }
            append(',');
        }
        if (quoted_) {
            if (c == '"')
                quoted_ = false;
            else
                append(c);
        } else if (c == '"' && field_.empty() && !was_quoted_) {
            quoted_ = true;
            was_quoted_ = true;
        } else if (c == ',') {
            // The choice waits for the next byte: after a full date and time ending in 12:30:45,
            // the comma of ",5" joins the field, while that of ",x" ends it and the rest of the
            // line is skipped.
            comma_pending_ = comma_may_start_fraction();
            skipping_ = !comma_pending_;
        } else {
            append(c);
        }
    }

    // Right after YYYY-MM-DDTHH:MM:SS, unless a header of several fields shows that a
    // comma always parts the fields.
    bool comma_may_start_fraction() const
    {
        // In 2024-05-01T12:30:45 the colons stand at 13 and 16 and the seconds at 17 and 18, 19
        // characters in all. header_fields_ is 0 without a header and 1 for a header of one field;
        // both allow a fraction.
        return header_fields_ <= 1 && field_.size() == 19 && field_[13] == ':' &&
               field_[16] == ':' && is_digit(field_[17]) && is_digit(field_[18]);
    }

    void append(char c)
    {
        if (field_.size() == longest_first_field) {
            if (line_ == 1 && !could_be_timestamp(trimmed(field_))) {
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
        // A line with just a comma or an empty pair of quotes is not blank. take() reads
        // long_header_, so it runs before the flags are reset.
        take(line_, field_, field_.empty() && !skipping_ && !was_quoted_ && !comma_pending_);
        field_.clear();
        skipping_ = false;
        quoted_ = false;
        was_quoted_ = false;
        comma_pending_ = false;
        long_header_ = false;
        length_ = 0;
        ++line_;
    }

    void take(long line, const std::string& field, bool blank)
    {
        if (blank) {
            // 0 stands for none, as lines count from 1. The error waits for a later line that
            // holds something, so empty lines at the end pass.
            if (first_blank_ == 0)
                first_blank_ = line;
            return;
        }
        if (first_blank_ != 0)
            fail(first_blank_, "an empty line");
        std::string_view text = trimmed(field);
        if (line == 1 && (long_header_ || !could_be_timestamp(text))) {
            header_ = std::string(text) + (long_header_ ? "..." : "");
            // Two commas make three fields, and from then on a comma after the seconds parts
            // fields instead of starting a fraction.
            header_fields_ = first_line_commas_ + 1;
            return;
        }
        timestamp_reading reading = read_timestamp(text);
        if (!reading.fault.empty())
            fail(line, reading.fault);
        const timestamp& stamp = reading.value;
        row_source row = options_.site;
        if (options_.spa.zone) {
            take_(line, zoned_row(line, text, stamp));
            return;
        }
        // The timestamp's own offset wins over --utc-offset. Minutes become hours: +05:30 is 330
        // minutes, or 5.5.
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
        take_(line, row);
    }

    // The row of a timestamp on the zone's clock.
    row_source zoned_row(long line, std::string_view text, const timestamp& stamp)
    {
        row_source row = options_.site;
        row.time = stamp.clock_hours;
        row.longitude = options_.longitude;
        set_row_date(row, stamp.date);
        row.clock = true;
        std::optional<std::int32_t> offset;
        // place() gets the offset in seconds, so +05:30 is passed as 330 * 60 = 19800. Without an
        // offset the optional stays empty, for civil time.
        if (stamp.offset_minutes)
            offset = *stamp.offset_minutes * 60;
        std::string fault = clock_.place(row, offset);
        if (!fault.empty())
            fail(line, quoted(text) + " " + fault);
        return row;
    }

    const at_options& options_;
    emit take_;
    std::string field_;
    std::optional<std::string> header_;
    std::size_t length_ = 0;
    std::size_t first_line_commas_ = 0;
    std::size_t header_fields_ = 0; // 0 without a header
    long line_ = 1;
    long first_blank_ = 0;
    bool skipping_ = false;
    bool quoted_ = false;
    bool was_quoted_ = false;
    bool comma_pending_ = false;
    bool long_header_ = false;
    zone_clock clock_; // with a zone
};

// An unnamed file for a copy of what cannot be read twice.
int unnamed_copy(const std::string& name)
{
    const char* directory = std::getenv("TMPDIR");
    std::string place = directory && *directory ? directory : "/tmp";
    int fd = open(place.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // Where the file system makes no unnamed files, a named one removed at once.
    std::string pattern = place + "/solar-table.XXXXXX";
    // mkostemp writes the chosen name into pattern, which unlink() below then removes; the open
    // descriptor keeps the file usable until it is closed.
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw file_failure{name, errno, "no copy of it can be kept in " + quoted(place)};
    unlink(pattern.c_str());
    return fd;
}

// The timestamps read again from their file, or from the copy, from where they began.
class timestamp_feed : public row_feed {
public:
    timestamp_feed(int fd, bool copy, const at_options& options)
        : fd_(fd), copy_(copy), options_(options)
    {
        // The input need not stand at its beginning when it is handed over, so its position is
        // noted. A copy is read from 0.
        if (!copy_)
            start_ = lseek(fd_, 0, SEEK_CUR);
    }
    // The feed owns its descriptor. Copying is deleted because two owners would close it twice.
    ~timestamp_feed() override { close(fd_); }
    timestamp_feed(const timestamp_feed&) = delete;
    timestamp_feed& operator=(const timestamp_feed&) = delete;

    // Keeps what a pipe gave for the readings after the first.
    void keep(std::string_view bytes) const
    {
        if (int error = platform::write_all(fd_, bytes.data(), bytes.size()); error != 0)
            throw file_failure{options_.name, error, "its copy for a second reading"};
    }

    bool copies() const { return copy_; }

    // The zone read for the years of every timestamp, which the readings after the first
    // take.
    void use_zone(std::shared_ptr<const zones::zone> zone) { options_.spa.zone = std::move(zone); }

    // Parses afresh with a new reader, since line count, header and flags must start over. It
    // moves the descriptor's position, so two passes must not overlap.
    void each(const std::function<void(const row_source&)>& take) const override
    {
        if (lseek(fd_, start_, SEEK_SET) < 0)
            throw file_failure{options_.name, errno};
        timestamp_reader reader(options_, [&](long, const row_source& row) { take(row); });
        read_pieces(fd_, options_.name, [&](std::string_view bytes) { reader.feed(bytes); });
        reader.end();
    }

private:
    int fd_;
    bool copy_;
    off_t start_ = 0;
    at_options options_;
};

} // namespace

at_rows read_timestamps(int fd, const at_options& options)
{
    bool regular = platform::is_regular_file(fd);
    // The duplicate is the feed's own to close, but shares its position with fd, which is why the
    // feed notes the start before read_pieces() below.
    int kept = regular ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : unnamed_copy(options.name);
    if (kept < 0)
        throw file_failure{options.name, errno};
    auto feed = std::make_shared<timestamp_feed>(kept, !regular, options);
    at_rows rows;
    // At least 1, as a count of 0 would make the product below 0 and the limit would not apply.
    std::uint64_t codes = std::max<std::uint64_t>(options.codes, 1);
    timestamp_reader reader(options, [&](long line, const row_source&) {
        // With 3 codes the fourth timestamp brings the table to 12 rows.
        if (++rows.count * codes > most_rows)
            refuse(options.name + ":" + std::to_string(line) + ": more than " +
                   std::to_string(most_rows) + " rows" +
                   (codes > 1 ? " (" + std::to_string(codes) + " codes for each timestamp)"
                              : std::string()));
    });
    read_pieces(fd, options.name, [&](std::string_view bytes) {
        // A pipe gives its bytes once, so they are copied in the same pass that checks them.
        if (feed->copies())
            feed->keep(bytes);
        reader.feed(bytes);
    });
    reader.end();
    rows.header = reader.header();
    rows.zone = reader.zone();
    // Done after the last timestamp, when the zone holds all their years, and before rows.feed
    // takes the feed as const.
    feed->use_zone(rows.zone);
    rows.feed = std::move(feed);
    return rows;
}

} // namespace table
