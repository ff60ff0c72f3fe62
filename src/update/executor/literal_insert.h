#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace akt {

// A value written in a statement's text: a string ('it''s', without an introducer) or an exact number
// (digits with an optional point and minus sign, at most 18 digits, no exponent).
struct Literal {
    enum class Kind { Text, ExactNumber };
    Kind kind = Kind::Text;
    std::string text;        // Text: the value's bytes, the doubled quotes undone
    std::int64_t number = 0; // ExactNumber: the digits as one whole number, with the sign: -1.50 is -150
    int scale = 0;           // ExactNumber: minus the number of digits after the point: -1.50 has -2
};

// An INSERT INTO ... VALUES (...) with the literals among its values taken out: the text the engine
// prepares, a "?" in the place of each literal, and the literals in their order. A value that is more than
// one literal (an expression, NULL, a typed or binary literal) stays in the text as written, and so does
// everything else of the statement, byte for byte.
struct LiteralInsert {
    std::string sql;
    std::vector<Literal> literals;
};

// Nothing for any other statement: other statements, an INSERT with a RETURNING clause, DEFAULT VALUES or
// a SELECT, and statements that hold a comment, a Q-string, a parameter marker, a colon or a ";" (whose
// meaning the split could change).
std::optional<LiteralInsert> literalInsert(std::string_view statement);

} // namespace akt
