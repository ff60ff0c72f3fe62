#pragma once

#include "update/executor/literal_insert.h"
#include "update/firebird/parameter_values.h"

namespace akt {

// Whether a literal can be sent as the value of a parameter of that type with the very outcome the
// literal has in the statement's text. The engine converts a parameter's value to the parameter's type
// as it converts the literal to its column, with one difference: a conversion that fails gets "Dynamic
// SQL Error" and "SQL error code = -303" in front of the engine's words. So only values whose
// conversion cannot fail are sent:
// - a string to CHAR or VARCHAR: no longer than the column's characters, and its bytes valid in the
//   column's character set (any byte in a one-byte set other than ASCII, only ASCII bytes in ASCII,
//   UTF8 and UNICODE_FSS; other sets are not sent);
// - an exact number to SMALLINT, INTEGER, BIGINT, NUMERIC or DECIMAL: its value at the column's scale
//   within what the column stores (the engine checks the storage, not the declared precision).
// Everything else (a string for a number or a date, a number for text, a float column) runs as the
// statement's text.
bool bindsUnchanged(const Literal& literal, const ParameterType& type);

} // namespace akt
