#include "shell/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace vxn::shell {

Translations::Translations(const QLocale& locale) {
    // The user's languages in the order of preference ("de-AT" finds vexanor_de.qm). English is the
    // texts' own language: a preference for it ends the search even when a later language has a
    // translation.
    for (QString language : locale.uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (language == QLatin1String("C") || language.startsWith(QLatin1String("en")))
            return;
        if (!m_program.load(QStringLiteral("vexanor_") + language, QStringLiteral(":/i18n")))
            continue;
        m_programInstalled = QCoreApplication::installTranslator(&m_program);
        if (m_qt.load(QStringLiteral("qtbase_") + language,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            m_qtInstalled = QCoreApplication::installTranslator(&m_qt);
        return;
    }
}

Translations::~Translations() {
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qt);
    if (m_programInstalled)
        QCoreApplication::removeTranslator(&m_program);
}

} // namespace vxn::shell
