#include "update/firebird/client_library.h"

#include "tests/common/case_name.h"
#include "tests/common/firebird_test_support.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>

namespace akt {
namespace {

// Sets AKT_FBCLIENT for one test and restores the previous state afterwards.
class ClientLibraryOverride {
public:
    explicit ClientLibraryOverride(const QByteArray& fileName) : previous_(qgetenv("AKT_FBCLIENT")) {
        had_ = qEnvironmentVariableIsSet("AKT_FBCLIENT");
        qputenv("AKT_FBCLIENT", fileName);
    }
    ~ClientLibraryOverride() {
        if (had_)
            qputenv("AKT_FBCLIENT", previous_);
        else
            qunsetenv("AKT_FBCLIENT");
    }

private:
    QByteArray previous_;
    bool had_ = false;
};

// A file the loader refuses, and the words of its reason the text must carry on its second line.
struct RefusedFile : test::NamedCase {
    QByteArray content; // empty: no file at all; "link:PATH": a link to a library of this machine
    QString reason;
};

class ClientLibraryRefused : public testing::TestWithParam<RefusedFile> {};

TEST_P(ClientLibraryRefused, GivesTheNotFoundTextThenTheLoadersReason) {
    QTemporaryDir folder;
    const QString file = folder.filePath("libfbclient-test.so.2");
    const QByteArray content = GetParam().content;
    if (content.startsWith("link:"))
        ASSERT_TRUE(QFile::link(QString::fromLatin1(content.mid(5)), file));
    else if (!content.isEmpty()) {
        QFile writer(file);
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        writer.write(content);
    }
    ClientLibraryOverride environment(file.toLocal8Bit());

    QString errorText;
    EXPECT_EQ(ClientLibrary::load(&errorText), nullptr);
    const QStringList lines = errorText.split("\r\n");
    ASSERT_EQ(lines.size(), 2) << errorText.toStdString();
    EXPECT_EQ(lines[0], "InterBase library " + file +
                            " not found in the path. Please install InterBase to use this functionality");
    EXPECT_TRUE(lines[1].contains(GetParam().reason)) << lines[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, ClientLibraryRefused,
                         testing::Values(RefusedFile{"Missing", "", "No such file or directory"},
                                         RefusedFile{"NotALibrary", "not a shared object\n", "file too short"},
                                         RefusedFile{"LibraryWithoutTheFunctions",
                                                     "link:/lib/x86_64-linux-gnu/libz.so.1", "isc_attach_database"}),
                         test::CaseName{});

// The Firebird 4 root's own client library is built for Debian 13's newer C library: the reason names the
// symbol version this machine lacks.
TEST(ClientLibrary, LibraryForANewerCLibraryNamesTheMissingVersion) {
    const QString newer = test::firebird4Root() + "/usr/lib/x86_64-linux-gnu/libfbclient.so.2";
    if (!QFileInfo::exists(newer))
        GTEST_SKIP() << "no Firebird 4 root; run scripts/start-firebird4-server.sh as root";
    ClientLibraryOverride environment(newer.toLocal8Bit());

    QString errorText;
    EXPECT_EQ(ClientLibrary::load(&errorText), nullptr);
    EXPECT_TRUE(errorText.contains(QRegularExpression("version .[A-Z]+_[\\d.]+' not found")))
        << errorText.toStdString();
}

TEST(ClientLibrary, DefaultFileLoadsAndResolvesEveryFunction) {
    ClientLibraryOverride environment{QByteArray()};
    EXPECT_EQ(ClientLibrary::fileNameToLoad(), "libfbclient.so.2");

    QString errorText;
    const auto library = ClientLibrary::load(&errorText);
    ASSERT_NE(library, nullptr) << errorText.toStdString();
    EXPECT_TRUE(errorText.isEmpty());
    EXPECT_NE(library->api().attach_database, nullptr);
    EXPECT_NE(library->api().vax_integer, nullptr);
}

} // namespace
} // namespace akt
