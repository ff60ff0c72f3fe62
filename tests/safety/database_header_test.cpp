// The header of a database file and the lock the engines take on it, against files the engine made.
#include "update/safety/database_header.h"

#include "support/exclusive_file_lock.h"
#include "tests/common/firebird_test_support.h"
#include "tests/common/qstring_printer.h"
#include "update/database/database_facts.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace akt::test {
namespace {

TEST(DatabaseHeaderTest, RefusesWhatIsNoDatabasePage) {
    EXPECT_FALSE(parseDatabaseHeader(QByteArray()));
    EXPECT_FALSE(parseDatabaseHeader(QByteArray(128, '\0')));
    EXPECT_FALSE(parseDatabaseHeader(QByteArray(128, 'x')));
    QTemporaryDir folder;
    QFile text(folder.path() + "/tekst.fdb");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(8192, 'a'));
    text.close();
    QString reason;
    EXPECT_FALSE(readDatabaseHeader(text.fileName(), reason));
    EXPECT_EQ(reason, "plik nie jest bazą danych Firebird");
    EXPECT_FALSE(readDatabaseHeader(folder.path() + "/brak.fdb", reason));
    EXPECT_FALSE(reason.isEmpty());
}

// A database made by the embedded engine: its header says what the engine says, and while the engine has
// the file open nobody else can lock it; while it is locked, no engine opens it.
class EngineFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        file = folder.path() + "/naglowek.fdb";
        database.setTarget(file);
        database.parameterLines() = {"USER 'SYSDBA'", "PASSWORD 'masterkey'", "PAGE_SIZE 8192"};
        database.createDatabase();
    }
    void reattach() {
        database.parameterLines() = {"user_name=SYSDBA", "password=masterkey"};
        database.connect();
    }

    QTemporaryDir folder;
    QString file;
    Connection database{testClientLibrary()};
};

TEST_F(EngineFile, HeaderAgreesWithTheEngine) {
    const DatabaseFacts facts = readHeaderFacts(database);
    database.disconnect();
    QString reason;
    const std::optional<DatabaseHeader> header = readDatabaseHeader(file, reason);
    ASSERT_TRUE(header) << reason.toStdString();
    EXPECT_EQ(header->pageSize, 8192);
    EXPECT_EQ(header->pageSize, facts.pageSize);
    EXPECT_GE(header->odsMajor, 12);
    EXPECT_EQ(header->creationDay, facts.creationDay);
    EXPECT_EQ(header->creationTime, facts.creationTime);
    // Once the engine has closed the file, its counter is the engine's.
    reattach();
    const std::uint32_t next = readHeaderFacts(database).nextTransaction;
    database.disconnect();
    EXPECT_EQ(readDatabaseHeader(file, reason)->nextTransaction, next);
}

TEST_F(EngineFile, TheLockAndTheEngineKeepEachOtherOut) {
    ExclusiveFileLock lock;
    EXPECT_EQ(lock.tryLock(file), ExclusiveFileLock::Result::Busy) << "the engine has the file open";
    database.disconnect();
    ASSERT_EQ(lock.tryLock(file), ExclusiveFileLock::Result::Locked);
    EXPECT_THROW(reattach(), DatabaseError);
    lock.release();
    reattach();
    EXPECT_TRUE(database.connected());
    database.disconnect();
    EXPECT_EQ(lock.tryLock(folder.path() + "/brak.fdb"), ExclusiveFileLock::Result::Failed);
    EXPECT_FALSE(lock.reason().isEmpty());
}

} // namespace
} // namespace akt::test
