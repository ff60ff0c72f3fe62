#pragma once

#include "update/executor/dml_candidate.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace akt {

class Transaction;

// Whether a DML statement may run inside an EXECUTE BLOCK with others. A block that fails is undone by
// the engine and its statements run again one by one; that gives the same database and the same error
// as a run without blocks only when nothing the statement sets off outlives the undo or depends on the
// moment it runs. The database decides that, not the text alone:
//
// - the target is a table of the user's (not a view, an external or a virtual table);
// - no active trigger of its own fires for the action (both actions for UPDATE OR INSERT), and the same
//   holds for every table a cascading foreign key (CASCADE, SET NULL, SET DEFAULT) reaches from it;
// - for an insert (or an UPDATE ... = DEFAULT, or SET DEFAULT reached by a key), no identity column and no
//   column default other than a literal, NULL, USER, CURRENT_USER or CURRENT_ROLE;
// - its CHECK constraints (and its columns' domain checks) pass the same text test as the statement;
// - the statement's code names no procedure, function, package or view of the database (their bodies
//   are not read), besides what dmlCandidate already rules out.
//
// What it reads from the system tables is kept per table until forget(): call that after every statement
// that may change metadata (anything but plain DML). A table that cannot be read keeps its statements
// out of blocks.
class BlockRule {
public:
    // Reads, when needed, in `transaction`, which must be active: read committed, so that it sees what
    // the executor's own DDL transaction has committed, and the metadata its own uncommitted DDL made.
    bool admits(const DmlCandidate& candidate, Transaction& transaction);
    void forget();

private:
    enum Action : unsigned { kInsert = 1, kUpdate = 2, kDelete = 4 };
    enum class KeyRule { None, Cascade, SetNull, SetDefault };
    struct Cascade {
        std::string child;
        KeyRule onUpdate = KeyRule::None;
        KeyRule onDelete = KeyRule::None;
    };
    struct TableFacts {
        bool plainTable = false;
        unsigned triggerActions = 0;
        bool insertsMove = false; // an identity column, or a default that is not fixed for the attachment
        bool checksHold = true;   // every CHECK passes the text test
        std::vector<Cascade> cascades;
    };
    // A table, an action on it, whether column defaults take part.
    struct Reach {
        std::string table;
        unsigned actions;
        bool defaults;
    };

    bool safe(const Reach& reach, Transaction& transaction, std::vector<Reach>& seen);
    const TableFacts& facts(const std::string& table, Transaction& transaction);
    TableFacts readFacts(const std::string& table, Transaction& transaction);
    bool namesHold(const std::vector<CodeName>& names) const;
    bool textHolds(const std::string& text) const;
    void readOpaqueNames(Transaction& transaction);

    std::unordered_map<std::string, TableFacts> tables_;
    // Names of procedures, functions, packages, views and virtual tables; nothing until read.
    std::optional<std::unordered_set<std::string>> opaqueNames_;
};

} // namespace akt
