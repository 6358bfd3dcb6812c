// Formatted input of a text item: A, its field taken from the record in hand.
#include "recio/items/editors.hpp"
#include "recio/units/console_input.hpp"

#include <algorithm>

namespace recio {

namespace {

bool is_record_end(char c) { return c == '\n' || c == '\r'; }

// Takes up to `count` bytes of the record into `to` (or drops them when `to` is null),
// stopping at a record end, which stays in the record: true when it stopped there.
// `taken` counts what was taken.
bool take_up_to_record_end(transfer& on, int count, char* to, int& taken)
{
    taken = 0;
    while (taken < count) {
        std::string_view bytes = record_in_hand(on);
        int limit = static_cast<int>(std::min<std::size_t>(bytes.size(), count - taken));
        int n = 0;
        while (n < limit && !is_record_end(bytes[n]))
            ++n;
        if (to)
            copy_bytes(to + taken, bytes.data(), n);
        take_from_record(on, n);
        taken += n;
        if (n < limit)
            return true;
    }
    return false;
}

} // namespace

void a_input(transfer& on, int w, char* text, int n)
{
    n = std::max(n, 0);
    int taken = 0;
    bool record_ended = w > n && take_up_to_record_end(on, w - n, nullptr, taken);
    int stored = 0;
    if (!record_ended)
        take_up_to_record_end(on, std::min(w, n), text, stored);
    fill_blanks(text + stored, n - stored);
}

} // namespace recio
