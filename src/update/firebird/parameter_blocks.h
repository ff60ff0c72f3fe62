#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace akt {

// The longest value an attachment parameter can carry behind its one length byte.
constexpr qsizetype kLongestParameterValue = 255;

// isc_dpb_set_bind, which this client's ibase.h predates, and what every attachment asks of it: results of
// the types Firebird 4 added come back in types a Firebird 3 client reads. The time zone types become TIME
// and TIMESTAMP; INT128 (and the NUMERIC and DECIMAL of more than 18 digits it holds) and DECFLOAT become
// text, which holds every value of theirs where BIGINT and DOUBLE PRECISION would overflow. A Firebird 3
// engine skips the item.
constexpr char kDpbSetBind = 93;
extern const QByteArray kLegacyBinding;

// How long an attachment waits for the server to answer before it gives up, rather than the client
// library's three minutes: a server that takes the connection and never answers holds nobody for long.
constexpr int kConnectTimeoutSeconds = 15;
// That bound as an item of an attachment's block, a database's or a service manager's (isc_dpb_connect_timeout and
// isc_spb_connect_timeout are the same number): the code, length 4, the seconds low byte first.
QByteArray connectTimeoutItem();

// The attachment parameter block built from the connection's parameter lines ("name=value"): version 1,
// then user name (28) and password (29) entries as code, length byte and value, then the connect timeout
// and the binding above. The values are in the encoding the client library takes them in, the system's
// (UTF-8 on Linux, the ANSI code page on Windows), as Firebird's own tools pass them. Lines without "="
// are skipped; a name is matched lower-cased and without a leading "isc_dpb_". Raises DatabaseError for a
// name that is not an attachment parameter, or for a value longer than the block's length byte can say.
QByteArray attachmentParameters(const QStringList& lines);

// The block of the default transaction: version 3, read committed, record version, no wait.
QByteArray defaultTransactionParameters();

// The parameter lines of a new database. Quotes inside user and password are doubled so that the values
// stay string literals of the creation statement whatever they contain.
QStringList creationLines(const QString& user, const QString& password);

// "CREATE DATABASE '<target>' " followed by every line and CR LF. Quotes inside the target are doubled for
// the same reason as above. The target is in the file system's encoding; the lines, whose user and password
// the client library takes as it takes them in an attachment, in the system's.
QByteArray creationStatement(const QString& target, const QStringList& lines);

// The SQL string literal body of a value: every single quote doubled.
QString quotedLiteralBody(const QString& value);

} // namespace akt
