// One formatted output statement edited into memory: the bytes a formatted WRITE
// puts into a file unit for a format text and its items, each record followed by
// CR LF. Both results-file records of solar-table are made here, by the same
// editor and format texts as the dialogue's, so the bytes agree to the last one.
#pragma once

#include "solar/record_fields.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace table {

// An item of the statement: a text, a single-precision real or a 4-byte integer.
using field = std::variant<std::string_view, float, std::int32_t>;

// The bytes of the statement `format_text` with `fields` as its items. A failure of
// the statement (a format text or an item the editor refuses) is thrown as the
// run-time error it raises.
std::string edit_record(std::string_view format_text, std::span<const field> fields = {});

// The ten items of a data record, in the order of the data format text. The text
// item refers to `record`'s tracking code, which must outlive the array.
std::array<field, 10> record_items(const solar::record_fields& record);

} // namespace table
