#pragma once

namespace akt {

class Connection;

// The version of a database file's on-disk structure (ODS): what decides which engine, and so which
// gbak, can open the file. Firebird 3 writes 12.0, Firebird 4 13.0, Firebird 5 13.1.
struct OdsVersion {
    int major = 0;
    int minor = 0;

    friend bool operator==(const OdsVersion& a, const OdsVersion& b) {
        return a.major == b.major && a.minor == b.minor;
    }
    friend bool operator<(const OdsVersion& a, const OdsVersion& b) {
        return a.major != b.major ? a.major < b.major : a.minor < b.minor;
    }
};

// The on-disk structure of the attached database, as the engine that holds it reports it. Throws
// DatabaseError when the connection is not attached or the engine does not answer.
OdsVersion odsVersion(Connection& database);

} // namespace akt
