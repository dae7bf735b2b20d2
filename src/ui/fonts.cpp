#include "ui/fonts.h"

#include <QFont>
#include <QStringList>

#include "ui/widgets.h"

namespace kyotei::app {

void installFontSubstitutions() {
    QFont::insertSubstitutions(QString::fromUtf16(kGothic),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(QString::fromUtf16(kMincho),
                               {QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"),
                                QStringLiteral("Noto Serif CJK JP")});
}

}  // namespace kyotei::app
