#pragma once

#include "update/executor/dml_candidate.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QVariant;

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
// - for an insert or update, its CHECK constraints (and its columns' domain checks) pass the same text
//   test as the statement;
// - every table the statement names (its target, what it reads), every table a cascade reaches and every
//   table one of these reads in turn has computed columns (COMPUTED BY) and active expression indexes
//   that pass that text test too: the engine evaluates them when it stores, checks or reads a row, and
//   evaluates an index's expression again when a failed block is undone;
// - the statement's code names no procedure, function, package or view of the database (their bodies
//   are not read), besides what dmlCandidate already rules out.
// The text test of a CHECK, default, computed column or index expression is dmlCandidate's, and a table it
// names must pass the computed-column and index test as well.
//
// It reads the system tables in the transaction it is given and so sees that transaction's own
// uncommitted DDL, which the engine does not use until it is committed: the caller asks nothing while
// such DDL may be pending (see TScriptExecutor).
//
// What it reads from the system tables is kept per table until forget(): call that after every statement
// that may change metadata (anything but plain DML). A table that cannot be read keeps its statements
// out of blocks.
class BlockRule {
public:
    // Reads, when needed, in `transaction`, which must be active: read committed, so that it sees what
    // the executor's own DDL transaction has committed.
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
    // SQL code the engine runs for a table (its CHECKs, or its computed columns and index expressions):
    // whether all of it passes the text test and names nothing opaque, and the tables it reads.
    struct Code {
        bool holds = true;
        std::vector<std::string> tables;
    };
    struct TableFacts {
        bool plainTable = false;
        unsigned triggerActions = 0;
        bool insertsMove = false; // an identity column, or a default that is not fixed for the attachment
        Code checks;              // CHECK constraints and domain checks
        Code expressions;         // computed columns and active expression indexes
        std::vector<Cascade> cascades;
    };
    // A table, an action on it, whether column defaults take part.
    struct Reach {
        std::string table;
        unsigned actions;
        bool defaults;
    };
    // What one admits() call has looked at; the first unsafe thing ends it.
    struct Walk {
        std::vector<Reach> reaches;
        std::vector<std::string> reads;
    };
    // Names of the database: what a statement can call or read whose body this rule does not see
    // (procedures, functions, packages, views, virtual tables), and the tables whose rows can be read.
    struct Names {
        std::unordered_set<std::string> opaque;
        std::unordered_set<std::string> tables;
    };

    bool safe(const Reach& reach, Transaction& transaction, Walk& walk);
    bool readable(const std::string& table, Transaction& transaction, Walk& walk);
    bool namesHold(const std::vector<CodeName>& names, Transaction& transaction, Walk& walk);
    bool codeHolds(const Code& code, Transaction& transaction, Walk& walk);
    const TableFacts& facts(const std::string& table, Transaction& transaction);
    TableFacts readFacts(const std::string& table, Transaction& transaction) const;
    void addCode(Code& code, const QVariant& source) const;
    void readNames(Transaction& transaction);

    std::unordered_map<std::string, TableFacts> tables_;
    // Nothing until read.
    std::optional<Names> names_;
};

} // namespace akt
