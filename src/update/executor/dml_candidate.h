#pragma once

#include "update/parser/parse_result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace akt {

// What the text of a statement says about running it inside an EXECUTE BLOCK; the database has the
// last word (see BlockRule).

enum class DmlAction { Insert, Update, Delete, UpdateOrInsert };

// A name in SQL code: an unquoted word in capitals, or a quoted identifier as written.
struct CodeName {
    std::string text;
    bool quoted = false;
};

// The names of an SQL text's code, or nothing when the text holds something that must not run inside a
// block: RETURNING, parameter markers or colons, a ";" of its own, the current time (a block reads it
// once for all its statements), the context variables a block has and a script does not (SQLCODE,
// GDSCODE, SQLSTATE, ROW_COUNT), a sequence (GEN_ID, NEXT VALUE FOR) or RDB$SET_CONTEXT (neither is
// undone when a block fails), or a Q-string. Numbers are left out. Strings, quoted identifiers' quotes,
// block and line comments are not code.
//
// `contexts` counts the relation contexts the words suggest (two for each SELECT, FROM, JOIN or USING;
// the first FROM left out when `firstFromIsTarget`). The estimate errs high: a view or a subquery can
// take more contexts than it seems, and the engine refuses a block of more than 256.
struct CodeScan {
    std::vector<CodeName> names;
    int contexts = 0;
};
std::optional<CodeScan> scanCode(std::string_view text, bool firstFromIsTarget = false);

// An INSERT, UPDATE, DELETE or UPDATE OR INSERT whose text allows it into a block.
struct DmlCandidate {
    DmlAction action = DmlAction::Insert;
    CodeName target;
    // The relation contexts the statement may take inside a block, its target's included.
    int contexts = 0;
    // Every name of its code, the target's and the keywords' included.
    std::vector<CodeName> names;
    // An UPDATE that sets a column to its DEFAULT.
    bool setsDefaults = false;
};

// Nothing for a statement that runs alone whatever the database holds.
std::optional<DmlCandidate> dmlCandidate(const ScriptStatement& statement);

} // namespace akt
