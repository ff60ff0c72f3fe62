/*
 * Builds the byte blocks and statement text that the connection hands the client library: the
 * attachment block from "name=value" lines, the connect timeout item shared with the service
 * manager, the default transaction block, and CREATE DATABASE text with single quotes doubled.
 * Unknown names and overlong values raise a DatabaseError before any engine call.
 */
#include "update/firebird/parameter_blocks.h"

#include "update/firebird/database_error.h"

#include <ibase.h>

#include <QFile>

namespace akt {

// Sent with every attachment so that time zone types come back as legacy types and INT128 and
// DECFLOAT come back as text; its length must fit the one length byte written before it.
const QByteArray kLegacyBinding = "TIME ZONE TO LEGACY; INT128 TO VARCHAR(64); DECFLOAT TO VARCHAR(64)";

namespace {

// Case is ignored and the isc_dpb_ prefix is optional, so "User_Name" and "ISC_DPB_USER_NAME" both
// map to the user item; only the user name and the password are known, and any other name raises
// with the name as written.
char attachmentCode(const QString& nameAsWritten) {
    QString name = nameAsWritten.toLower();
    const QString prefix = QStringLiteral("isc_dpb_");
    if (name.startsWith(prefix))
        name.remove(0, prefix.size());
    if (name == QLatin1String("user_name"))
        return isc_dpb_user_name;
    if (name == QLatin1String("password"))
        return isc_dpb_password;
    throw DatabaseError::unknownDpbConstant(nameAsWritten);
}

} // namespace

QByteArray connectTimeoutItem() {
    // One item serves both blocks only because the two codes are equal; the assert stops the build
    // if they differ.
    static_assert(isc_dpb_connect_timeout == isc_spb_connect_timeout);
    QByteArray item(1, char(isc_dpb_connect_timeout));
    // The length byte is 4, followed by the timeout as four bytes, least significant first.
    item += char(4);
    for (int shift = 0; shift < 32; shift += 8)
        item += char((kConnectTimeoutSeconds >> shift) & 0xff);
    return item;
}

QByteArray attachmentParameters(const QStringList& lines) {
    QByteArray block(1, char(isc_dpb_version1));
    for (const QString& line : lines) {
        const int equals = line.indexOf(QLatin1Char('='));
        // Lines without "=", such as the empty line a connection starts with, add nothing.
        if (equals < 0)
            continue;
        const char code = attachmentCode(line.left(equals));
        // The length is checked in local 8-bit bytes, not characters, because the block stores it
        // in a single byte.
        const QByteArray value = line.mid(equals + 1).toLocal8Bit();
        if (value.size() > kLongestParameterValue)
            throw DatabaseError::dpbValueTooLong(line.left(equals));
        block += code;
        block += char(value.size());
        block += value;
    }
    // The timeout and the binding go after the caller's lines, on every attach.
    block += connectTimeoutItem();
    block += kDpbSetBind;
    block += char(kLegacyBinding.size());
    block += kLegacyBinding;
    return block;
}

QByteArray defaultTransactionParameters() {
    // Read committed at the latest committed record version, failing at once on a lock conflict
    // instead of waiting.
    const char block[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    return QByteArray(block, sizeof block);
}

QString quotedLiteralBody(const QString& value) {
    QString doubled = value;
    // Doubling single quotes keeps a value inside its SQL literal: it's becomes it''s.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return doubled;
}

QStringList creationLines(const QString& user, const QString& password) {
    return {QStringLiteral("USER '") + quotedLiteralBody(user) + QLatin1Char('\''),
            QStringLiteral("PASSWORD '") + quotedLiteralBody(password) + QLatin1Char('\''),
            QStringLiteral("PAGE_SIZE 4096"), QStringLiteral("DEFAULT CHARACTER SET WIN1250")};
}

QByteArray creationStatement(const QString& target, const QStringList& lines) {
    // The quoted target is turned into file-name bytes, and each clause line follows it on its own
    // line ending in CR LF.
    QByteArray statement = "CREATE DATABASE '" + QFile::encodeName(quotedLiteralBody(target)) + "' ";
    for (const QString& line : lines)
        statement += line.toLocal8Bit() + "\r\n";
    return statement;
}

} // namespace akt
