// The public Firebird scripts of the regression corpus, for the test programs that run them. A test
// program that includes this defines AKT_PEER_CORPUS as the folder beside the checkout; the variable of
// the same name overrides it.
#pragma once

#include <QDir>
#include <QString>

#include <string>
#include <vector>

namespace akt::test {

inline QString corpusFolder() {
    const QString overridden = qEnvironmentVariable("AKT_PEER_CORPUS");
    return overridden.isEmpty() ? QStringLiteral(AKT_PEER_CORPUS) : overridden;
}

// The corpus's *.SQL files by name, sorted; none when the folder is missing.
inline std::vector<std::string> corpusFiles() {
    std::vector<std::string> names;
    for (const QString& name : QDir(corpusFolder()).entryList({"*.SQL"}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

} // namespace akt::test
