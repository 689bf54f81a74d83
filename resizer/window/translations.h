#pragma once

#include <QLocale>
#include <QTranslator>

namespace resizer {

// The window's texts in the user's language: resizer's own translation, built into the program under
// :/i18n, and Qt's from the system's Qt translations, both chosen by `locale` (the system's follows
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG). English, or a language without a translation, leaves
// every text English. Installed on the application for as long as the object lives.
class Translations {
  public:
    explicit Translations(const QLocale& locale = QLocale::system());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    bool programTranslated() const { return m_programInstalled; }

  private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_programInstalled = false;
    bool m_qtInstalled = false;
};

} // namespace resizer
