// Formatted output: the editor that follows a format text.
#pragma once

#include "recio/statement.hpp"

namespace recio {

void format_write(statement_record& statement);

}  // namespace recio
