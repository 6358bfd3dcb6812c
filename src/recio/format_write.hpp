// Formatted output: the editor that follows a format text.
#pragma once

#include "recio/statement.hpp"

namespace recio {

// Edits the statement's items by its compiled format, then ends the last record
// unless a "$" or "\" was passed at the end.
void format_write(statement_record& statement);

// What the format cursor does on output for the descriptors that edit no item.
void output_literal(statement_record& statement, const char* characters, int count);
void output_tab_right(statement_record& statement, int columns); // nX, TRn
void output_tab_to(statement_record& statement, int column);     // Tn, 1-based
void output_tab_left(statement_record& statement, int columns);  // TLn
// Drops the pending blanks and ends the record with the unit's end-of-record action.
void output_record_end(statement_record& statement);

} // namespace recio
