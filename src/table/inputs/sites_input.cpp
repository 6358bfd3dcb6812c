/*
 * Reads a file of sites whole, then walks it line by line. The first line becomes a map from field
 * position to column, and each later line is cut at its commas and sorted through that map. Quotes
 * have no special meaning here, so a field cannot hold a comma. Values are kept as text, and
 * beyond the id, the field count and the presence of latitude and longitude nothing is checked.
 */
#include "table/inputs/sites_input.hpp"

#include "table/inputs/csv_input.hpp"
#include "table/values/errors.hpp"

#include <array>
#include <string_view>

namespace table {

namespace {

constexpr std::array<std::string_view, site_column_count> site_column_names = {
    "latitude", "longitude", "elevation", "utc_offset", "tz", "tilt", "azimuth", "code"};

// Gives one field more than there are commas: "a,,b" gives three, the middle one empty, and an
// empty line gives one. The views point into the text of `line`, which must outlive them.
std::vector<std::string_view> fields_of(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t comma = line.find(',');
        fields.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        line.remove_prefix(comma + 1);
    }
}

// Where each column of the file goes: -1 for the id, a site_column, or none.
struct header_map {
    std::vector<int> slots;
};

constexpr int id_slot = -1;

header_map header_of(std::string_view line, const std::string& where)
{
    header_map map;
    // Indexed by slot + 1, so that the id, whose slot is -1, falls on element 0.
    bool seen[site_column_count + 1] = {};
    for (std::string_view name : fields_of(line)) {
        // -2 means no name matched; it must be refused before it is used as an index.
        int slot = -2;
        if (name == "id")
            slot = id_slot;
        for (std::size_t c = 0; c < site_column_count; ++c)
            if (name == site_column_names[c])
                slot = static_cast<int>(c);
        if (slot == -2)
            refuse(where + "unknown column \"" + std::string(name) +
                   "\" (id, latitude, longitude, elevation, utc_offset, tz, tilt, azimuth, code)");
        if (seen[slot + 1])
            refuse(where + "the column \"" + std::string(name) + "\" is given twice");
        seen[slot + 1] = true;
        map.slots.push_back(slot);
    }
    for (int needed : {id_slot, static_cast<int>(site_column::latitude),
                       static_cast<int>(site_column::longitude)})
        if (!seen[needed + 1])
            refuse(where + "the header needs id, latitude and longitude");
    return map;
}

// An id goes into CSV and JSON as it is: no separator, quote, escape or control byte.
void check_id(std::string_view id, const std::string& where)
{
    if (id.empty())
        refuse(where + "id: empty");
    if (id.size() > longest_site_id)
        refuse(where + "id: longer than 32 characters");
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 letters, would be
    // negative there and pass for control characters.
    for (char c : id)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            refuse(where + "id: \"" + std::string(id) +
                   "\" holds a quote, a backslash or a control character");
}

site_fields site_of(std::string_view line, const header_map& map, const std::string& where)
{
    std::vector<std::string_view> fields = fields_of(line);
    if (fields.size() != map.slots.size())
        refuse(where + std::to_string(fields.size()) + " fields where the header has " +
               std::to_string(map.slots.size()));
    site_fields site;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        int slot = map.slots[i];
        if (slot == id_slot) {
            check_id(fields[i], where);
            site.id = std::string(fields[i]);
        } else if (!fields[i].empty()) {
            // An empty field leaves its value unset, the same as a column the header lacks.
            site.values[slot] = std::string(fields[i]);
        }
    }
    for (auto needed : {site_column::latitude, site_column::longitude})
        if (!site.values[static_cast<std::size_t>(needed)])
            refuse(where + std::string(site_column_names[static_cast<std::size_t>(needed)]) +
                   ": empty");
    return site;
}

} // namespace

std::vector<site_fields> read_sites(int fd, const std::string& name)
{
    std::string bytes;
    read_pieces(fd, name, [&](std::string_view piece) { bytes.append(piece); });
    // Blank lines at the end are dropped here. One between sites stays, and is refused for its
    // field count, as a header has at least three columns.
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    std::vector<site_fields> sites;
    std::optional<header_map> map;
    std::string_view rest(bytes);
    for (std::size_t number = 1; !rest.empty() || !map; ++number) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        std::string where = name + ":" + std::to_string(number) + ": ";
        if (!map) {
            map = header_of(line, where);
            continue;
        }
        site_fields site = site_of(line, *map, where);
        site.line = number;
        sites.push_back(std::move(site));
    }
    if (sites.empty())
        refuse(name + ": no sites after the header");
    return sites;
}

} // namespace table
