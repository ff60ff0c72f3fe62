#include "window/polish_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace akt {

bool installPolishQtTexts(QCoreApplication& application) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (!translator->load(polish, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
            continue;
        // The application owns it from here and consults it for as long as it exists.
        translator->setParent(&application);
        return QCoreApplication::installTranslator(translator.release());
    }
    return false;
}

} // namespace akt
