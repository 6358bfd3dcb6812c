#include "recio/statement.hpp"
#include "solar/record_fields.hpp"
#include "solar/results_layout.hpp"
#include "table/output/output.hpp"
#include "table/writers/writers.hpp"

#include <bit>
#include <cstdint>

namespace table {

namespace {

class records_writer final : public row_writer {
public:
    explicit records_writer(output& out) : out_(out) {}

    bool wants_position() const override { return false; }

    void begin() override { out_.write(recio::format_record(solar::header_format, {})); }

    // The fields of the day are made once, at its first time.
    void row(const table_row& row) override
    {
        if (row.day != day_) {
            fields_ = solar::make_record_fields(code_name(row.input.code), row.input, row.results);
            day_ = row.day;
        } else {
            solar::set_time_fields(fields_, row.input, row.results);
        }
        auto items = solar::record_items(fields_);
        out_.wrote(data_.edit_into(items, {out_.room(longest_record), longest_record}));
    }

    void end() override {}

private:
    static constexpr std::size_t longest_record = 128; // 93 characters and CR LF

    solar::record_fields fields_{};
    std::uint64_t day_ = 0; // of the fields made, 0 for none
    output& out_;
    recio::record_format data_{solar::data_format}; // compiled once for every row
};

} // namespace

std::unique_ptr<row_writer> make_records_writer(output& out)
{
    return std::make_unique<records_writer>(out);
}

} // namespace table
