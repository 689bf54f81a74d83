#pragma once

#include <QLocale>
#include <QTranslator>

namespace vxn::shell {

// The window's texts in the user's language: the program's own translation, built into the program
// under :/i18n, and Qt's (the standard buttons and dialogs) from the system's Qt translations, both
// chosen by `locale` (the system's follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG). A language the
// program has no translation for keeps every text English, Qt's included, so a window never mixes
// two languages. Installed on the application for as long as the object lives. resizer has a loader
// of its own: it shares no code with vxn.
class Translations {
  public:
    explicit Translations(const QLocale& locale = QLocale::system());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether the program's own texts are translated, and Qt's.
    bool programTranslated() const { return m_programInstalled; }
    bool qtTranslated() const { return m_qtInstalled; }

  private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_programInstalled = false;
    bool m_qtInstalled = false;
};

} // namespace vxn::shell
