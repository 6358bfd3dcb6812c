// Compiled formats kept by their format text.
#include "recio/text/format.hpp"

namespace recio {

namespace {

// A text not kept yet, compiled into the next slot: out of line, so that finding a
// kept one saves no registers for it (31 instructions a calculation, measured).
[[gnu::noinline]] const compiled_format& compile_into_slot(format_cache& cache,
                                                           std::string_view text)
{
    kept_format& slot = cache.slots[cache.next_slot];
    cache.next_slot = (cache.next_slot + 1) % kept_formats;
    // Marked empty first: a failed copy of the text leaves no stale entry behind.
    slot.filled = false;
    slot.text.assign(text);
    compile_format(text, slot.format);
    slot.filled = true;
    return slot.format;
}

} // namespace

const compiled_format& compiled_for(format_cache& cache, std::string_view text)
{
    for (kept_format& kept : cache.slots)
        if (kept.filled && kept.text == text)
            return kept.format;
    return compile_into_slot(cache, text);
}

} // namespace recio
