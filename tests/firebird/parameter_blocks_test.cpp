/*
 * Tests how name=value lines become an attachment's parameter block, and check the fixed
 * transaction block and the database-creation lines and statement. Each block case lists input
 * lines and the bytes expected before the common tail that `bound` adds, so the table shows only
 * what the lines themselves produce. The cases show a version byte of 1 first, then, for each
 * recognised line, a code byte, a one-byte length and the value's bytes. Unknown names raise a
 * DatabaseError instead of building a block.
 */
#include "update/firebird/parameter_blocks.h"

#include "support/error_text.h"
#include "tests/common/case_name.h"
#include "update/firebird/database_error.h"

#include <gtest/gtest.h>

namespace akt {
namespace {

using test::CaseName;
using test::NamedCase;

// Each int is cut to one char, so a case can mix codes, lengths and letters in one list.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int value : values)
        result += char(value);
    return result;
}

// Every block ends with the connect timeout (isc_dpb_connect_timeout, four bytes) and the request for the
// binding of Firebird 4's types.
QByteArray bound(const QByteArray& block) {
    // The timeout is four bytes, kConnectTimeoutSeconds and then three zeros, so these cases match
    // only while that constant fits in one byte; the binding text follows its own one-byte length.
    return block + bytes({57, 4, kConnectTimeoutSeconds, 0, 0, 0}) + char(93) + char(kLegacyBinding.size()) +
           kLegacyBinding;
}

struct BlockCase : NamedCase {
    QStringList lines;
    QByteArray expected;
};

class AttachmentParameters : public testing::TestWithParam<BlockCase> {};

TEST_P(AttachmentParameters, BuildsTheBlock) {
    // Every expected block goes through `bound`, so even a block holding only the version byte
    // must carry the timeout and the binding.
    EXPECT_EQ(attachmentParameters(GetParam().lines), bound(GetParam().expected));
}

// Empty lines and lines without '=' add nothing. Repeated names are written again rather than
// merged, and "password=" gives a zero length. The value keeps its blanks and later '=' signs: "
// a=b " has length 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachmentParameters,
    testing::Values(
        BlockCase{"VersionOnlyForLinesWithoutEquals", {"", "USER 'SYSDBA'", "PAGE_SIZE 4096"}, bytes({1})},
        BlockCase{"UserAndPassword", {"", "user_name=ab", "password=x"}, bytes({1, 28, 2, 'a', 'b', 29, 1, 'x'})},
        BlockCase{"RepeatedLinesWrittenAgain",
                  {"user_name=a", "password=", "user_name=a"},
                  bytes({1, 28, 1, 'a', 29, 0, 28, 1, 'a'})},
        BlockCase{"NameCaseAndPrefixIgnored", {"ISC_DPB_User_Name=u"}, bytes({1, 28, 1, 'u'})},
        BlockCase{
            "ValueIsEverythingAfterTheFirstEquals", {"password= a=b "}, bytes({1, 29, 5, ' ', 'a', '=', 'b', ' '})},
        // As Firebird's own tools pass them on Linux: the system's encoding, UTF-8.
        BlockCase{"PolishLettersAsTheSystemWritesThem",
                  {QStringLiteral("user_name=ŻÓŁW"), QStringLiteral("password=zaż ółć")},
                  QByteArray(1, 1) + char(28) + char(QStringLiteral("ŻÓŁW").toLocal8Bit().size()) +
                      QStringLiteral("ŻÓŁW").toLocal8Bit() + char(29) +
                      char(QStringLiteral("zaż ółć").toLocal8Bit().size()) + QStringLiteral("zaż ółć").toLocal8Bit()}),
    CaseName{});

// The unknown line comes after a valid one, and the error quotes its name in its original case.
TEST(AttachmentParametersRefuse, UnknownNameAsWritten) {
    try {
        attachmentParameters({"user_name=a", "Lc_Ctype=WIN1250"});
        FAIL() << "no error raised";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(errorText(error), "DPB Constant (Lc_Ctype) is unknown");
    }
}

TEST(TransactionParameters, ReadCommittedRecordVersionNoWait) {
    EXPECT_EQ(defaultTransactionParameters(), bytes({3, 15, 17, 7}));
}

// Every single quote in the user, the password and the path is doubled. The first line goes on the
// CREATE DATABASE line, and each line ends with CR LF.
TEST(CreationStatement, FourLinesWithQuotesDoubled) {
    const QStringList lines = creationLines("O'Brien", "it's");
    EXPECT_EQ(lines,
              QStringList({"USER 'O''Brien'", "PASSWORD 'it''s'", "PAGE_SIZE 4096", "DEFAULT CHARACTER SET WIN1250"}));
    EXPECT_EQ(creationStatement("srv:/data/o'k.fdb", lines), "CREATE DATABASE 'srv:/data/o''k.fdb' USER 'O''Brien'\r\n"
                                                             "PASSWORD 'it''s'\r\n"
                                                             "PAGE_SIZE 4096\r\n"
                                                             "DEFAULT CHARACTER SET WIN1250\r\n");
}

} // namespace
} // namespace akt
