/*
 * Runs an INSERT whose values include literals as a prepared statement with parameters, when each
 * literal binds with the same outcome as its text. A false return tells the caller to run the text
 * itself. Prepared statements are reused through kept_, keyed by the rewritten SQL and ordered
 * from least to most recently used. An entry whose preparation failed is kept as well, so the same
 * SQL is not prepared again. release drops every entry.
 */
#include "update/executor/prepared_inserts.h"

#include "update/executor/literal_binding.h"
#include "update/executor/literal_insert.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"
#include "update/firebird/statement.h"
#include "update/firebird/transaction.h"

#include <algorithm>

namespace akt {

PreparedInserts::PreparedInserts() = default;
PreparedInserts::~PreparedInserts() = default;

bool PreparedInserts::execute(std::string_view text, Transaction& transaction) {
    // In any other dialect the text runs as written.
    if (transaction.connection().sqlDialect() != 3)
        return false;
    std::optional<LiteralInsert> insert = literalInsert(text);
    if (!insert)
        return false;
    // A null statement is a preparation that failed, now or on an earlier call.
    Statement* statement = kept(insert->sql, transaction).statement.get();
    if (!statement)
        return false;
    const std::vector<ParameterType>& types = statement->parameterTypes();
    if (types.size() != insert->literals.size())
        return false;
    // Every literal is checked before any value is set, so a refusal leaves nothing bound.
    for (std::size_t i = 0; i < types.size(); ++i)
        if (!bindsUnchanged(insert->literals[i], types[i]))
            return false;
    values_.clear();
    for (const Literal& literal : insert->literals) {
        if (literal.kind == Literal::Kind::Text)
            values_.addText(literal.text);
        else
            values_.addExactNumber(literal.number, literal.scale);
    }
    // The count rises before the call, so it grows even when execute throws.
    ++executed_;
    statement->execute(values_);
    return true;
}

PreparedInserts::Kept& PreparedInserts::kept(const std::string& sql, Transaction& transaction) {
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&sql](const Kept& k) { return k.sql == sql; });
    if (found != kept_.end()) {
        // Rotating moves the entry to the back, where the most recently used entry stands.
        std::rotate(found, found + 1, kept_.end());
        // A disconnect frees the handles of every statement.
        if (!kept_.back().statement || kept_.back().statement->prepared())
            return kept_.back();
        // A statement that is no longer prepared is dropped and prepared again below.
        kept_.pop_back();
    }
    // When the list is full, the least recently used entry at the front makes room.
    if (kept_.size() >= kKept)
        kept_.erase(kept_.begin());
    Kept made{sql, std::make_unique<Statement>(transaction)};
    try {
        made.statement->prepare(QByteArray::fromRawData(made.sql.data(), qsizetype(made.sql.size())));
    } catch (const DatabaseError&) {
        // The statement's text will meet the error itself, in its own words.
        made.statement.reset();
    }
    kept_.push_back(std::move(made));
    return kept_.back();
}

void PreparedInserts::release() {
    kept_.clear();
}

} // namespace akt
