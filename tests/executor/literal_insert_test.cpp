// Which INSERTs give up their literals to a prepared statement, and what is left of their text.
#include "tests/common/case_name.h"
#include "update/executor/literal_insert.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace akt {

// For the failure messages: "text 'a'", "number 150e-2".
void PrintTo(const Literal& literal, std::ostream* out) {
    if (literal.kind == Literal::Kind::Text)
        *out << "text '" << literal.text << "'";
    else
        *out << "number " << literal.number << "e" << literal.scale;
}

// Needed so EXPECT_EQ on vectors of Literal compiles. It compares every field, so a text literal
// must carry number 0 and scale 0, and a number must carry empty text, as the helpers below build
// them.
bool operator==(const Literal& a, const Literal& b) {
    return a.kind == b.kind && a.text == b.text && a.number == b.number && a.scale == b.scale;
}

namespace test {
namespace {

// Builds a text literal with the quotes removed and doubled quotes already collapsed, which is how
// the expected values are written.
Literal text(const char* bytes) {
    return Literal{Literal::Kind::Text, bytes, 0, 0};
}

// Value is the digits without the point and scale is the power of ten: 12.50 is number(1250, -2),
// keeping the trailing zero, and 0.05 is number(5, -2). A leading minus written against the
// digits, as in -7, goes into the value.
Literal number(std::int64_t value, int scale = 0) {
    return Literal{Literal::Kind::ExactNumber, "", value, scale};
}

// One row of the table: the statement given to literalInsert, the expected SQL with ? markers, and
// the literals in the order of their markers.
struct SplitCase : NamedCase {
    const char* statement;
    std::optional<const char*> sql; // nothing: the statement runs as its text
    std::vector<Literal> literals;
};

class LiteralInsertSplit : public testing::TestWithParam<SplitCase> {};

// Only the literals become ?; all other bytes stay as they were, including spacing, case, quoted
// names and CR LF breaks.
TEST_P(LiteralInsertSplit, TakesOutTheLiteralsAndKeepsTheRestAsWritten) {
    const SplitCase& c = GetParam();
    const std::optional<LiteralInsert> insert = literalInsert(c.statement);
    // Checking presence first keeps the later dereference of c.sql valid. On a mismatch the
    // message shows the SQL that was produced, or nothing when no split happened.
    ASSERT_EQ(insert.has_value(), c.sql.has_value()) << (insert ? insert->sql : "");
    // A statement that runs as its text has no SQL or literals to compare.
    if (!insert)
        return;
    EXPECT_EQ(insert->sql, *c.sql);
    // Order matters here, since the i-th literal belongs to the i-th ? in the SQL.
    EXPECT_EQ(insert->literals, c.literals);
}

// The cases fall into two groups. In the splits, only values that are one plain string or one
// exact number are taken out. Expressions, NULL, typed, binary, introduced and national strings,
// TRUE, exponents, numbers of nineteen digits, leading points or trailing points, a plus sign and
// a sign set apart by a space all stay in place. The second group is whole statements left
// unsplit: those with markers, comments, RETURNING, a SELECT, several rows, a q-string, a string
// before VALUES or an unclosed string.
INSTANTIATE_TEST_SUITE_P(
    Statements, LiteralInsertSplit,
    testing::Values(SplitCase{"TextAndNumbers",
                              "INSERT INTO T (ID, S, N) VALUES (1, 'a', 12.50)",
                              "INSERT INTO T (ID, S, N) VALUES (?, ?, ?)",
                              {number(1), text("a"), number(1250, -2)}},
                    SplitCase{"LowerCaseWithoutColumns",
                              "insert into t values (-7, '')",
                              "insert into t values (?, ?)",
                              {number(-7), text("")}},
                    SplitCase{"DoubledQuotesAndWhatLooksLikeCode",
                              "INSERT INTO T VALUES ('it''s ? : -- /* ;')",
                              "INSERT INTO T VALUES (?)",
                              {text("it's ? : -- /* ;")}},
                    SplitCase{"WindowsBytesAndLineBreaks",
                              "INSERT INTO T\r\n  VALUES ( 0.05 ,\r\n'\xB9\xE6' )",
                              "INSERT INTO T\r\n  VALUES ( ? ,\r\n? )",
                              {number(5, -2), text("\xB9\xE6")}},
                    SplitCase{"EighteenDigits",
                              "INSERT INTO T VALUES (-123456789012345678)",
                              "INSERT INTO T VALUES (?)",
                              {number(-123456789012345678)}},
                    // What is more than one literal stays as written, and so does NULL.
                    SplitCase{
                        "ExpressionsStay",
                        "INSERT INTO T VALUES (1 + 2, 'a' || 'b', NULL, CURRENT_TIMESTAMP, GEN_ID(G, 1), 'x', (3))",
                        "INSERT INTO T VALUES (1 + 2, 'a' || 'b', NULL, CURRENT_TIMESTAMP, GEN_ID(G, 1), ?, (3))",
                        {text("x")}},
                    SplitCase{"TypedBinaryAndIntroducedStay",
                              "INSERT INTO T VALUES (DATE '2024-01-31', X'41', _WIN1250 'a', N'b', TRUE)",
                              "INSERT INTO T VALUES (DATE '2024-01-31', X'41', _WIN1250 'a', N'b', TRUE)",
                              {}},
                    SplitCase{"FloatsAndLongNumbersStay",
                              "INSERT INTO T VALUES (1e5, 1.5E3, 1234567890123456789, .5, 1., +1, - 1)",
                              "INSERT INTO T VALUES (1e5, 1.5E3, 1234567890123456789, .5, 1., +1, - 1)",
                              {}},
                    SplitCase{"QuotedNamesMayHoldAnything",
                              "INSERT INTO \"VALUES\" (\"a'b\", \"c\"\"d\") VALUES ('v', 2)",
                              "INSERT INTO \"VALUES\" (\"a'b\", \"c\"\"d\") VALUES (?, ?)",
                              {text("v"), number(2)}},
                    // Statements that run as their text.
                    SplitCase{"Select", "INSERT INTO T SELECT 1, 'a' FROM RDB$DATABASE", std::nullopt, {}},
                    SplitCase{"DefaultValues", "INSERT INTO T DEFAULT VALUES", std::nullopt, {}},
                    SplitCase{"Returning", "INSERT INTO T VALUES (1) RETURNING ID", std::nullopt, {}},
                    SplitCase{"UpdateOrInsert", "UPDATE OR INSERT INTO T VALUES (1) MATCHING (ID)", std::nullopt, {}},
                    SplitCase{"Update", "UPDATE T SET S = 'a' WHERE ID = 1", std::nullopt, {}},
                    SplitCase{"ParameterMarker", "INSERT INTO T VALUES (1, ?)", std::nullopt, {}},
                    SplitCase{"Colon", "INSERT INTO T VALUES (1, :X)", std::nullopt, {}},
                    SplitCase{"BlockComment", "INSERT INTO T VALUES (1, /* two */ 2)", std::nullopt, {}},
                    SplitCase{"LineComment", "INSERT INTO T VALUES (1) -- one\r\n", std::nullopt, {}},
                    SplitCase{"QString", "INSERT INTO T VALUES (q'{it's}')", std::nullopt, {}},
                    SplitCase{"StringBeforeValues", "INSERT INTO T ('A') VALUES (1)", std::nullopt, {}},
                    SplitCase{"UnclosedString", "INSERT INTO T VALUES ('a)", std::nullopt, {}},
                    SplitCase{"SecondRow", "INSERT INTO T VALUES (1), (2)", std::nullopt, {}}),
    CaseName{});

} // namespace
} // namespace test
} // namespace akt
