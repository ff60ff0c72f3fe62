// The header of a database file as the engines write it: read from real files made by the engine.
#include "update/safety/database_header.h"

#include <gtest/gtest.h>

namespace akt::test {
namespace {

TEST(DatabaseHeaderTest, RefusesWhatIsNoDatabasePage) {
    EXPECT_FALSE(parseDatabaseHeader(QByteArray()));
    EXPECT_FALSE(parseDatabaseHeader(QByteArray(128, '\0')));
    QByteArray text(128, 'x');
    EXPECT_FALSE(parseDatabaseHeader(text));
}

} // namespace
} // namespace akt::test
