#include "table/writers.hpp"

#include "solar/record_fields.hpp"
#include "solar/results_layout.hpp"
#include "table/output.hpp"
#include "table/record_edit.hpp"

#include <charconv>
#include <cstring>

namespace table {

namespace {

class records_writer final : public row_writer {
public:
    explicit records_writer(output& out) : out_(out) {}

    void begin() override { out_.write(edit_record(solar::header_format)); }

    void row(const solar::input_set& input, const solar::results& results) override
    {
        solar::record_fields fields =
            solar::make_record_fields(code_name(input.code), input, results);
        auto items = record_items(fields);
        out_.write(edit_record(solar::data_format, items));
    }

    void end() override {}

private:
    output& out_;
};

// One CSV line is built in a fixed buffer: twelve fields of at most 16 characters.
class csv_line {
public:
    void text(std::string_view field)
    {
        separate();
        std::memcpy(end_, field.data(), field.size());
        end_ += field.size();
    }

    void real(float value)
    {
        separate();
        end_ = std::to_chars(end_, bytes_ + sizeof bytes_, value).ptr;
    }

    void whole(std::int32_t value)
    {
        separate();
        end_ = std::to_chars(end_, bytes_ + sizeof bytes_, value).ptr;
    }

    std::string_view finish()
    {
        *end_++ = '\n';
        return {bytes_, static_cast<std::size_t>(end_ - bytes_)};
    }

private:
    void separate()
    {
        if (end_ != bytes_)
            *end_++ = ',';
    }

    char bytes_[256];
    char* end_ = bytes_;
};

class csv_writer final : public row_writer {
public:
    explicit csv_writer(output& out) : out_(out) {}

    void begin() override { out_.write(csv_header); }

    void row(const solar::input_set& input, const solar::results& results) override
    {
        std::string_view code = code_name(input.code);
        solar::record_fields fields = solar::make_record_fields(code, input, results);
        csv_line line;
        line.text(code);
        line.real(fields.latitude);
        line.real(fields.day_number);
        line.real(fields.solar_time);
        line.real(fields.slope);
        line.real(fields.surface_azimuth);
        line.real(solar::display_degrees(results.declination, results.deg_to_rad));
        line.real(results.sunset_hour_angle);
        line.real(fields.incidence_angle);
        line.real(fields.zenith_angle);
        line.real(fields.rb_ratio);
        line.whole(fields.day_length);
        out_.write(line.finish());
    }

    void end() override {}

private:
    output& out_;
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
