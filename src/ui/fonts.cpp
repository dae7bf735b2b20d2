/*
 * Prepares the application for Japanese text. Font substitutions map the screens' family names to
 * installed fonts, and the toolkit's Japanese translation and default locale are installed.
 */
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include "ui/widgets.h"

namespace kyotei::app {

void installFontSubstitutions() {
    // When a family named by a screen is missing, these substitutes are tried in the listed order.
    QFont::insertSubstitutions(QString::fromUtf16(kGothic),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(QString::fromUtf16(kMincho),
                               {QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"),
                                QStringLiteral("Noto Serif CJK JP")});
}

bool installToolkitTranslations() {
    // Sizes and dates in the file dialog as Japanese writes them.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The application object owns the translator. It is deleted by hand only when loading fails,
    // because it was never installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace kyotei::app
