// INSERTs of literal values through one prepared statement give what isql gives for the same statements as
// text: the rows, the sequences, and every failure with its line and the engine's words. Each script runs in
// a fresh database through the executor with its errors ignored, and in isql without -bail, which also runs
// on after a failure; embedded and on both test servers. A script holds one statement per line, so isql's
// "After line N" names line N + 1. Each case also says how many of its INSERTs the prepared statements
// took, so that a rule that took none, or took one it should have left as text, does not pass.
#include "batch_side.h"

#include "tests/common/case_name.h"
#include "tests/common/database_target.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace akt::test {
namespace {

struct Outcome {
    QStringList failures; // "line N: first message / next message / ..."
    QStringList contents;
};

struct InsertCase : NamedCase {
    std::vector<const char*> setup; // committed before the inserts
    std::vector<const char*> inserts;
    const char* rows; // what is read back besides the sequences
    int prepared;     // INSERTs that ran through a prepared statement
};

QByteArray scriptOf(const InsertCase& c) {
    QByteArray script;
    for (const char* statement : c.setup)
        script += QByteArray(statement) + "\n";
    script += "COMMIT;\n";
    for (const char* statement : c.inserts)
        script += QByteArray(statement) + "\n";
    return script + "COMMIT;\n";
}

// The case's rows, and every sequence's value.
QStringList contentsOf(Side& side, const char* rows) {
    side.database.defaultTransaction().commit();
    QStringList lines{side.column(rows).join(" / ")};
    for (const QString& generator : side.column("select trim(rdb$generator_name) from rdb$generators "
                                                "where rdb$system_flag = 0 order by 1"))
        lines << generator + " = " + side.column("select gen_id(" + generator.toUtf8() + ", 0) from rdb$database")[0];
    return lines;
}

Outcome runExecutor(const QString& database, const InsertCase& c, bool preparing, int* prepared) {
    // Without blocks, so that every INSERT runs alone.
    Side side(database, false);
    side.executor.setPreparedInserts(preparing);
    Outcome run;
    side.executor.onExecuteError = [&run](const QString& error, const QString&, int line, bool& ignore) {
        run.failures << QString("line %1: %2").arg(line).arg(error.split("\r\n").join(" / "));
        ignore = true;
    };
    side.run(scriptOf(c));
    run.contents = contentsOf(side, c.rows);
    *prepared = side.executor.preparedInsertsRun();
    return run;
}

// isql's "Statement failed, ...", its messages (every one after the first marked with "-") and "After line N"
// (or "At line N" for an error the engine places in the text).
QStringList failuresOf(const QString& errors) {
    QStringList failures;
    QStringList messages;
    for (const QString& line : errors.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("Statement failed")) {
            messages.clear();
        } else if (line.startsWith("After line ") || line.startsWith("At line ")) {
            if (!messages.isEmpty() && messages.last().endsWith('.'))
                messages.last().chop(1);
            const int number = line.section(' ', 2, 2).toInt() + (line.startsWith("After") ? 1 : 0);
            failures << QString("line %1: %2").arg(number).arg(messages.join(" / "));
        } else {
            messages << (messages.isEmpty() ? line : line.mid(line.startsWith('-')));
        }
    }
    return failures;
}

Outcome runIsql(const QTemporaryDir& folder, const QString& database, const InsertCase& c) {
    QFile file(folder.filePath("script.sql"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(scriptOf(c));
    file.close();
    Side side(database, false);
    side.database.disconnect();
    QProcess isql;
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", "-password", kAdminPassword, "-i", file.fileName(), database});
    EXPECT_TRUE(isql.waitForFinished(60000));
    Outcome run;
    run.failures = failuresOf(QString::fromLatin1(isql.readAllStandardError()));
    side.database.connect();
    run.contents = contentsOf(side, c.rows);
    return run;
}

class PreparedInsertsAgreeWithIsql : public testing::TestWithParam<std::tuple<InsertCase, Target>> {};

TEST_P(PreparedInsertsAgreeWithIsql, RowsSequencesAndFailures) {
    const auto& [c, target] = GetParam();
    AKT_REQUIRE_TARGET(target);
    QTemporaryDir folder(localFolderOf(target) + "/akt_prepared_XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const auto databaseAt = [&](const char* name) {
        return Connection::targetFor(target.server, enginePath(target, folder.filePath(name)));
    };
    int prepared = 0;
    int preparedWhenOff = 0;
    const Outcome ours = runExecutor(databaseAt("prepared.fdb"), c, true, &prepared);
    const Outcome asText = runExecutor(databaseAt("text.fdb"), c, false, &preparedWhenOff);
    const Outcome reference = runIsql(folder, databaseAt("isql.fdb"), c);

    EXPECT_EQ(ours.failures, reference.failures);
    EXPECT_EQ(ours.contents, reference.contents);
    EXPECT_EQ(asText.failures, reference.failures);
    EXPECT_EQ(asText.contents, reference.contents);
    EXPECT_EQ(prepared, c.prepared);
    EXPECT_EQ(preparedWhenOff, 0);
}

const InsertCase kCases[] = {
    {"TextIntoOneByteSets",
     {"CREATE TABLE T (N INTEGER, W VARCHAR(5) CHARACTER SET WIN1250, C CHAR(3) CHARACTER SET WIN1250, "
      "O VARCHAR(3) CHARACTER SET OCTETS, D VARCHAR(2) CHARACTER SET DOS852, X VARCHAR(4));"},
     {"INSERT INTO T (N, W) VALUES (1, 'abcde');", "INSERT INTO T (N, W) VALUES (2, '\x81\x98\xB9\xE6');",
      "INSERT INTO T (N, W) VALUES (3, '');", "INSERT INTO T (N, W) VALUES (4, 'abcdef');",
      "INSERT INTO T (N, W) VALUES (5, 'abcde  ');", "INSERT INTO T (N, C) VALUES (6, 'ab');",
      "INSERT INTO T (N, O) VALUES (7, '\xFF\xFE');", "INSERT INTO T (N, D) VALUES (8, '\xA5\xFF');",
      "INSERT INTO T (N, X) VALUES (9, 'it''s');", "INSERT INTO T (N, X, W) VALUES (10, 'x', 'y');"},
     "select n, w, c, o, d, x from t order by n",
     8},
    {"TextIntoWiderSets",
     {"CREATE TABLE T (N INTEGER, U VARCHAR(3) CHARACTER SET UTF8, F CHAR(2) CHARACTER SET UNICODE_FSS, "
      "A VARCHAR(2) CHARACTER SET ASCII, K VARCHAR(2) CHARACTER SET SJIS_0208);"},
     {"INSERT INTO T (N, U) VALUES (1, 'abc');", "INSERT INTO T (N, U) VALUES (2, 'abcd');",
      "INSERT INTO T (N, U) VALUES (3, '\xC3\xA9');", "INSERT INTO T (N, U) VALUES (4, '\xE9');",
      "INSERT INTO T (N, F) VALUES (5, 'ab');", "INSERT INTO T (N, A) VALUES (6, 'ab');",
      "INSERT INTO T (N, A) VALUES (7, '\xE9');", "INSERT INTO T (N, K) VALUES (8, 'ab');"},
     "select n, u, f, a, k from t order by n",
     3},
    // NUMERIC(4,2) is stored in 16 bits: the engine checks the storage, not the precision.
    {"ExactNumbers",
     {"CREATE TABLE T (N INTEGER, S NUMERIC(4,2), I INTEGER, B BIGINT, D DECIMAL(18,4), M SMALLINT);"},
     {"INSERT INTO T (N, S) VALUES (1, 327.67);", "INSERT INTO T (N, S) VALUES (2, -327.68);",
      "INSERT INTO T (N, S) VALUES (3, 327.68);", "INSERT INTO T (N, S) VALUES (4, 1.005);",
      "INSERT INTO T (N, S) VALUES (5, -1.005);", "INSERT INTO T (N, S) VALUES (6, 99.999);",
      "INSERT INTO T (N, I) VALUES (7, 2147483647);", "INSERT INTO T (N, I) VALUES (8, -2147483648);",
      "INSERT INTO T (N, I) VALUES (9, 2147483648);", "INSERT INTO T (N, I) VALUES (10, 2.5);",
      "INSERT INTO T (N, I) VALUES (11, -2.5);", "INSERT INTO T (N, B) VALUES (12, -123456789012345678);",
      "INSERT INTO T (N, I) VALUES (13, 1 + 2);", "INSERT INTO T (N, D) VALUES (14, 12345678901234.5678);",
      "INSERT INTO T (N, D) VALUES (15, 0.00001);", "INSERT INTO T (N, M) VALUES (16, 32768);",
      "INSERT INTO T (N, M) VALUES (17, 007);"},
     "select n, s, i, b, d, m from t order by n",
     13},
    // Values the engine converts to another kind of type run as text, and the whole statement with them.
    {"OtherKindsRunAsText",
     {"CREATE TABLE T (N INTEGER, S VARCHAR(10), D DATE, F DOUBLE PRECISION, B BLOB SUB_TYPE TEXT, L BOOLEAN);"},
     {"INSERT INTO T (N, S) VALUES ('12', 34);", "INSERT INTO T (N, S) VALUES ('x', 'y');",
      "INSERT INTO T (N, D) VALUES (3, '2024-01-31');", "INSERT INTO T (N, D) VALUES (4, '2024-02-30');",
      "INSERT INTO T (N, F) VALUES (5, 1.5);", "INSERT INTO T (N, B) VALUES (6, 'long text');",
      "INSERT INTO T (N, L) VALUES (7, 'true');", "INSERT INTO T (N, S) VALUES (8, 'ok');"},
     "select n, s, cast(d as varchar(10)), f, cast(b as varchar(20)), l from t order by n",
     1},
    // Failures of the engine's own while the row is written: the prepared statement meets them in the
    // same words.
    {"FailuresWhileWriting",
     {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(10) NOT NULL, Q INTEGER CHECK (Q > 0));",
      "CREATE EXCEPTION E_NO 'no: not this one';", "SET TERM ^ ;",
      "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN IF (NEW.S = 'refused') THEN EXCEPTION E_NO; END^",
      "SET TERM ; ^"},
     {"INSERT INTO T (ID, S, Q) VALUES (1, 'a', 1);", "INSERT INTO T (ID, S, Q) VALUES (1, 'b', 2);",
      "INSERT INTO T (ID, S, Q) VALUES (2, NULL, 3);", "INSERT INTO T (ID, S, Q) VALUES (3, 'c', 0);",
      "INSERT INTO T (ID, S, Q) VALUES (4, 'refused', 4);", "INSERT INTO T (ID, S, Q) VALUES (5, 'e', 5);"},
     "select id, s, q from t order by id",
     6},
    // The key comes from a sequence in the trigger; a taken key costs the sequence a value in both. The row
    // of the setup counts among the prepared ones.
    {"KeyTakingTrigger",
     {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));", "CREATE SEQUENCE G;",
      "INSERT INTO T VALUES (2, 'taken');", "SET TERM ^ ;",
      "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G, 1); END^",
      "SET TERM ; ^"},
     {"INSERT INTO T (S) VALUES ('a');", "INSERT INTO T (S) VALUES ('b');", "INSERT INTO T (S) VALUES ('c');",
      "INSERT INTO T (ID, S) VALUES (NULL, 'd');"},
     "select id, s from t order by id",
     5},
    // Texts the engine does not prepare run as text and fail in their own words; a view takes its rows.
    {"RefusedTextsAndAView",
     {"CREATE TABLE T (ID INTEGER, S VARCHAR(5));", "CREATE VIEW V AS SELECT ID, S FROM T;"},
     {"INSERT INTO T VALUES (1);", "INSERT INTO T (ID, NOPE) VALUES (2, 'b');", "INSERT INTO MISSING VALUES (3);",
      "INSERT INTO V VALUES (4, 'd');", "INSERT INTO V (ID) VALUES (5);", "INSERT INTO T VALUES (6, 'f', 7);"},
     "select id, s from t order by id",
     2},
};

INSTANTIATE_TEST_SUITE_P(Scripts, PreparedInsertsAgreeWithIsql,
                         testing::Combine(testing::ValuesIn(kCases), testing::Values(kEmbedded, kServer, kFirebird4)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace akt::test
