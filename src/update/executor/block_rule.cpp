#include "update/executor/block_rule.h"

#include "update/firebird/database_error.h"
#include "update/firebird/statement.h"

#include <QByteArray>
#include <QVariant>

#include <algorithm>

namespace akt {
namespace {

// One query per table: its kind, its active triggers (with the source of CHECK constraints), its columns
// with an identity, a default or a domain check, the foreign keys of other tables that act on it, its
// computed columns and its active expression indexes.
constexpr const char* kFactsQuery =
    "select 'R', rdb$relation_type, rdb$system_flag, cast(null as varchar(8000) character set none), "
    "cast(null as varchar(8000) character set none) from rdb$relations where rdb$relation_name = '%1' "
    "union all "
    "select 'T', rdb$trigger_type, rdb$system_flag, "
    "iif(rdb$system_flag = 3, cast(rdb$trigger_source as varchar(8000) character set none), null), null "
    "from rdb$triggers where rdb$relation_name = '%1' and coalesce(rdb$trigger_inactive, 0) = 0 "
    "union all "
    "select 'F', rf.rdb$identity_type, 0, "
    "cast(coalesce(rf.rdb$default_source, f.rdb$default_source) as varchar(8000) character set none), "
    "cast(f.rdb$validation_source as varchar(8000) character set none) "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = '%1' and (rf.rdb$identity_type is not null or rf.rdb$default_source is not null "
    "or f.rdb$default_source is not null or f.rdb$validation_source is not null) "
    "union all "
    "select 'K', decode(trim(rc.rdb$update_rule), 'CASCADE', 1, 'SET NULL', 2, 'SET DEFAULT', 3, 0), "
    "decode(trim(rc.rdb$delete_rule), 'CASCADE', 1, 'SET NULL', 2, 'SET DEFAULT', 3, 0), "
    "trim(child.rdb$relation_name), null "
    "from rdb$relation_constraints parent "
    "join rdb$ref_constraints rc on rc.rdb$const_name_uq = parent.rdb$constraint_name "
    "join rdb$relation_constraints child on child.rdb$constraint_name = rc.rdb$constraint_name "
    "where parent.rdb$relation_name = '%1' "
    "union all "
    "select 'C', null, null, cast(f.rdb$computed_source as varchar(8000) character set none), null "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = '%1' and f.rdb$computed_blr is not null "
    "union all "
    "select 'X', null, null, cast(rdb$expression_source as varchar(8000) character set none), null "
    "from rdb$indices where rdb$relation_name = '%1' and rdb$expression_blr is not null "
    "and coalesce(rdb$index_inactive, 0) <> 1";

// Whatever a statement can call or read whose body this rule does not see (1), and the tables (0).
constexpr const char* kNamesQuery =
    "select trim(rdb$procedure_name), 1 from rdb$procedures "
    "union all select trim(rdb$function_name), 1 from rdb$functions "
    "union all select trim(rdb$package_name), 1 from rdb$packages "
    "union all select trim(rdb$relation_name), iif(rdb$view_blr is not null or rdb$relation_type = 3, 1, 0) "
    "from rdb$relations";

// The engine's relation types that hold rows of their own: persistent and global temporary tables.
bool holdsRows(const QVariant& relationType) {
    return !relationType.isNull() &&
           (relationType.toLongLong() == 0 || relationType.toLongLong() == 4 || relationType.toLongLong() == 5);
}

// A DML trigger's type packs up to three actions (1 insert, 2 update, 3 delete) in two bits each, after
// the before/after bit. Database and DDL triggers (8192 and up) have no table.
unsigned triggerActions(qlonglong type) {
    if (type <= 0 || type >= 8192)
        return 0;
    unsigned actions = 0;
    for (int slot = 1; slot <= 3; ++slot) {
        const qlonglong action = ((type + 1) >> (slot * 2 - 1)) & 3;
        if (action != 0)
            actions |= 1u << (action - 1);
    }
    return actions;
}

std::string text(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    std::string result(bytes.constData(), std::size_t(bytes.size()));
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

// The name as a string literal's body.
QByteArray literal(const std::string& name) {
    return QByteArray(name.data(), qsizetype(name.size())).replace("'", "''");
}

} // namespace

void BlockRule::forget() {
    tables_.clear();
    names_.reset();
}

bool BlockRule::admits(const DmlCandidate& candidate, Transaction& transaction) {
    try {
        if (!names_)
            readNames(transaction);
    } catch (const DatabaseError&) {
        // Nothing is known, so nothing joins a block until the next try.
        return false;
    }
    Walk walk;
    if (!namesHold(candidate.names, transaction, walk))
        return false;
    Reach reach{candidate.target.text, 0, false};
    switch (candidate.action) {
    case DmlAction::Insert:
        reach.actions = kInsert;
        reach.defaults = true;
        break;
    case DmlAction::Update:
        reach.actions = kUpdate;
        reach.defaults = candidate.setsDefaults;
        break;
    case DmlAction::Delete:
        reach.actions = kDelete;
        break;
    case DmlAction::UpdateOrInsert:
        reach.actions = kInsert | kUpdate;
        reach.defaults = true;
        break;
    }
    return safe(reach, transaction, walk);
}

// Depth first along the cascading keys; a reach already seen is either safe or still being looked at,
// since the first unsafe one ends the walk.
bool BlockRule::safe(const Reach& reach, Transaction& transaction, Walk& walk) {
    const auto same = [&reach](const Reach& other) {
        return other.table == reach.table && other.actions == reach.actions && other.defaults == reach.defaults;
    };
    if (std::any_of(walk.reaches.begin(), walk.reaches.end(), same))
        return true;
    walk.reaches.push_back(reach);
    const TableFacts& table = facts(reach.table, transaction);
    if (!table.plainTable || (table.triggerActions & reach.actions) != 0 || (reach.defaults && table.insertsMove))
        return false;
    // A table a cascade reaches is not among the statement's names.
    if (!readable(reach.table, transaction, walk))
        return false;
    if ((reach.actions & (kInsert | kUpdate)) != 0 && !codeHolds(table.checks, transaction, walk))
        return false;
    // Copied: reading a child's facts may move the map's entries.
    const std::vector<Cascade> cascades = table.cascades;
    for (const Cascade& cascade : cascades) {
        for (const unsigned action : {unsigned(kUpdate), unsigned(kDelete)}) {
            const KeyRule rule = action == kUpdate ? cascade.onUpdate : cascade.onDelete;
            if ((reach.actions & action) == 0 || rule == KeyRule::None)
                continue;
            const Reach next{cascade.child, rule == KeyRule::Cascade && action == kDelete ? kDelete : kUpdate,
                             rule == KeyRule::SetDefault};
            if (!safe(next, transaction, walk))
                return false;
        }
    }
    return true;
}

// Whether what the engine evaluates when it reads, stores or undoes a row of the table passes, and so on for
// the tables that reads in turn. A table already seen is either fine or still being looked at.
bool BlockRule::readable(const std::string& table, Transaction& transaction, Walk& walk) {
    if (std::find(walk.reads.begin(), walk.reads.end(), table) != walk.reads.end())
        return true;
    walk.reads.push_back(table);
    return codeHolds(facts(table, transaction).expressions, transaction, walk);
}

// Every name in the statement that is a table counts as read: a column that happens to share a table's
// name only costs a block.
bool BlockRule::namesHold(const std::vector<CodeName>& names, Transaction& transaction, Walk& walk) {
    for (const CodeName& name : names) {
        if (names_->opaque.count(name.text) != 0)
            return false;
        if (names_->tables.count(name.text) != 0 && !readable(name.text, transaction, walk))
            return false;
    }
    return true;
}

bool BlockRule::codeHolds(const Code& code, Transaction& transaction, Walk& walk) {
    // readable() may add tables to tables_, whose elements stay where they are meanwhile.
    return code.holds && std::all_of(code.tables.begin(), code.tables.end(),
                                     [&](const std::string& table) { return readable(table, transaction, walk); });
}

const BlockRule::TableFacts& BlockRule::facts(const std::string& table, Transaction& transaction) {
    const auto known = tables_.find(table);
    if (known != tables_.end())
        return known->second;
    TableFacts read;
    try {
        read = readFacts(table, transaction);
    } catch (const DatabaseError&) {
        // A table whose facts cannot be read is not a plain table as far as blocks go, nor one to read from.
        read = TableFacts();
        read.expressions.holds = false;
    }
    return tables_.emplace(table, std::move(read)).first->second;
}

BlockRule::TableFacts BlockRule::readFacts(const std::string& table, Transaction& transaction) const {
    Statement query(transaction);
    query.prepare(QByteArray(kFactsQuery).replace("%1", literal(table)));
    query.execute();
    TableFacts facts;
    while (query.fetch()) {
        const QByteArray kind = query.value(0).toByteArray();
        if (kind == "R") {
            facts.plainTable = holdsRows(query.value(1)) && query.value(2).toLongLong() == 0;
        } else if (kind == "T") {
            const qlonglong flag = query.value(2).toLongLong();
            // 4: the engine's own triggers behind foreign key actions, which the cascades stand for.
            if (flag == 3)
                addCode(facts.checks, query.value(3));
            else if (flag != 4)
                facts.triggerActions |= triggerActions(query.value(1).toLongLong());
        } else if (kind == "F") {
            const bool fixedDefault = query.value(3).isNull() || scanCode(text(query.value(3))).has_value();
            facts.insertsMove = facts.insertsMove || !query.value(1).isNull() || !fixedDefault;
            if (!query.value(4).isNull())
                addCode(facts.checks, query.value(4));
        } else if (kind == "K") {
            static constexpr KeyRule kRules[] = {KeyRule::None, KeyRule::Cascade, KeyRule::SetNull,
                                                 KeyRule::SetDefault};
            facts.cascades.push_back({text(query.value(3)), kRules[query.value(1).toLongLong() & 3],
                                      kRules[query.value(2).toLongLong() & 3]});
        } else if (kind == "C" || kind == "X") {
            addCode(facts.expressions, query.value(3));
        }
    }
    return facts;
}

// Code without its source (a database made by an old tool) cannot be judged, so it does not hold.
void BlockRule::addCode(Code& code, const QVariant& source) const {
    const std::optional<CodeScan> scan = source.isNull() ? std::nullopt : scanCode(text(source));
    if (!scan) {
        code.holds = false;
        return;
    }
    for (const CodeName& name : scan->names) {
        if (names_->opaque.count(name.text) != 0)
            code.holds = false;
        else if (names_->tables.count(name.text) != 0)
            code.tables.push_back(name.text);
    }
}

void BlockRule::readNames(Transaction& transaction) {
    Statement query(transaction);
    query.prepare(kNamesQuery);
    query.execute();
    Names names;
    while (query.fetch())
        (query.value(1).toLongLong() == 0 ? names.tables : names.opaque).insert(text(query.value(0)));
    names_ = std::move(names);
}

} // namespace akt
