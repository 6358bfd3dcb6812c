// List-directed output: the layout of items without a format text.
#pragma once

#include "recio/statement.hpp"

namespace recio {

// Edits the statement's items into records and ends the last one.
void list_write(statement_record& statement);

} // namespace recio
