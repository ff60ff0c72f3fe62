#pragma once

#include "update/firebird/sql_descriptor.h"

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace akt {

// What the engine takes for one parameter marker of a prepared statement, as it describes it.
struct ParameterType {
    enum class Kind {
        Text,        // CHAR or VARCHAR
        ExactNumber, // SMALLINT, INTEGER, BIGINT, NUMERIC, DECIMAL
        Other,
    };
    Kind kind = Kind::Other;
    int bytes = 0;        // Text: the longest value in bytes; ExactNumber: 2, 4 or 8
    int characterSet = 0; // Text: the character set's number (0 NONE, 4 UTF8, 51 WIN1250, ...)
    int scale = 0;        // ExactNumber: minus the number of digits after the point
};

// Values for a prepared statement's parameter markers, one for each in their order: text bytes, sent
// with the character set NONE (as a literal of a script's text is, on an attachment that names no
// character set), or an exact number (a whole number and its scale: 150 and -2 for 1.50). The engine
// converts each to its parameter's type as it would the literal.
class ParameterValues {
public:
    void clear();
    void addText(std::string_view bytes);
    void addExactNumber(std::int64_t value, int scale);
    std::size_t size() const { return values_.size(); }

    // The values as the client library reads them; valid until the next change.
    XSQLDA* descriptor();

private:
    struct Value {
        std::string text;
        std::int64_t number = 0;
        int scale = 0;
        bool isText = false;
    };
    std::vector<Value> values_;
    SqlDescriptor descriptor_;
    bool built_ = false;
};

} // namespace akt
