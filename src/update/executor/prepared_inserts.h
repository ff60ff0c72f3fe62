#pragma once

#include "update/firebird/parameter_values.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace akt {

class Statement;
class Transaction;

// INSERT statements of literal values that differ only in those values share one prepared statement,
// which the engine parses and compiles once; the literals travel as its parameters' values (see
// literalInsert and bindsUnchanged). A statement run as its text is parsed, compiled and freed every time,
// which is most of what a one-row INSERT costs. The statements prepared last are kept, a few at a time, so
// that INSERTs into two tables taking turns (a row and its details) share theirs too.
//
// A prepared statement holds its table for the engine: DDL on it would find it in use. They are all freed
// before any statement of another kind runs (see release()).
//
//     PreparedInserts inserts;
//     if (!inserts.execute(text, transaction)) {
//         inserts.release();
//         executeImmediate(transaction, text);
//     }
class PreparedInserts {
public:
    static constexpr std::size_t kKept = 8;

    PreparedInserts();
    ~PreparedInserts();
    PreparedInserts(const PreparedInserts&) = delete;
    PreparedInserts& operator=(const PreparedInserts&) = delete;

    // Runs the statement in the transaction (which must be active, and the same one until release()) through
    // a prepared statement and returns
    // true; an error of the engine while it runs passes through. Returns false, with nothing run, for a
    // statement that must run as its text: not an INSERT of literal values, a connection in a dialect other
    // than 3 (where literals mean other things), a text the engine does not prepare (running the text gives
    // its own error), or a literal its column would not take as it is.
    bool execute(std::string_view text, Transaction& transaction);

    // Frees every prepared statement.
    void release();

    // How many statements ran through a prepared statement, failed ones included, for the tests.
    int executed() const { return executed_; }

private:
    struct Kept {
        std::string sql;
        std::unique_ptr<Statement> statement; // null: the engine did not prepare the text
    };
    Kept& kept(const std::string& sql, Transaction& transaction);

    std::vector<Kept> kept_; // the one used last at the end
    ParameterValues values_;
    int executed_ = 0;
};

} // namespace akt
