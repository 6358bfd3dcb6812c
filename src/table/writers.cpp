#include "table/writers.hpp"

#include "recio/statement.hpp"
#include "solar/record_fields.hpp"
#include "solar/results_layout.hpp"
#include "table/output.hpp"
#include "table/record_items.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace table {

namespace {

class records_writer final : public row_writer {
public:
    explicit records_writer(output& out) : out_(out) {}

    void begin() override { out_.write(recio::format_record(solar::header_format, {})); }

    void row(const solar::input_set& input, const solar::results& results) override
    {
        solar::record_fields fields =
            solar::make_record_fields(code_name(input.code), input, results);
        auto items = record_items(fields);
        out_.write(data_.edit(items));
    }

    void end() override {}

private:
    output& out_;
    recio::record_format data_{solar::data_format}; // compiled once for every row
};

// The text of a column's last value: most columns of a table repeat from one row to
// the next (the site for every row, the declination for every time of a day), and the
// shortest text of a real costs more than the row's other work.
class real_text {
public:
    std::string_view of(float value)
    {
        auto bits = std::bit_cast<std::uint32_t>(value);
        if (!known_ || bits != bits_) {
            size_ = static_cast<std::size_t>(std::to_chars(text_, text_ + sizeof text_, value).ptr -
                                             text_);
            bits_ = bits;
            known_ = true;
        }
        return {text_, size_};
    }

private:
    char text_[24];
    std::size_t size_ = 0;
    std::uint32_t bits_ = 0;
    bool known_ = false;
};

// One CSV line, built in place in the output's buffer.
class csv_line {
public:
    static constexpr std::size_t longest = 256; // twelve fields of at most 16 characters

    explicit csv_line(char* at) : start_(at), end_(at) {}

    void text(std::string_view field)
    {
        separate();
        std::memcpy(end_, field.data(), field.size());
        end_ += field.size();
    }

    // A real's text from its column: at most 15 characters, in a buffer of 24, so a
    // fixed 16-byte copy does (the line has room for it).
    void real(std::string_view field)
    {
        separate();
        std::memcpy(end_, field.data(), 16);
        end_ += field.size();
    }

    void whole(std::int32_t value)
    {
        separate();
        end_ = std::to_chars(end_, start_ + longest, value).ptr;
    }

    std::size_t finish()
    {
        *end_++ = '\n';
        return static_cast<std::size_t>(end_ - start_);
    }

private:
    void separate()
    {
        if (end_ != start_)
            *end_++ = ',';
    }

    char* start_;
    char* end_;
};

class csv_writer final : public row_writer {
public:
    explicit csv_writer(output& out) : out_(out) {}

    void begin() override { out_.write(csv_header); }

    void row(const solar::input_set& input, const solar::results& results) override
    {
        std::string_view code = code_name(input.code);
        solar::record_fields fields = solar::make_record_fields(code, input, results);
        const float reals[] = {fields.latitude,
                               fields.day_number,
                               fields.solar_time,
                               fields.slope,
                               fields.surface_azimuth,
                               solar::display_degrees(results.declination, results.deg_to_rad),
                               results.sunset_hour_angle,
                               fields.incidence_angle,
                               fields.zenith_angle,
                               fields.rb_ratio};
        csv_line line(out_.room(csv_line::longest));
        line.text(code);
        for (std::size_t i = 0; i < std::size(reals); ++i)
            line.real(columns_[i].of(reals[i]));
        line.whole(fields.day_length);
        out_.wrote(line.finish());
    }

    void end() override {}

private:
    output& out_;
    real_text columns_[10];
};

} // namespace

std::unique_ptr<row_writer> make_records_writer(output& out)
{
    return std::make_unique<records_writer>(out);
}

std::unique_ptr<row_writer> make_csv_writer(output& out)
{
    return std::make_unique<csv_writer>(out);
}

} // namespace table
