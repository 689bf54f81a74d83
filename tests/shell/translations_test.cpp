#include "gui/copylist/copylistmodel.h"
#include "shell/translations.h"
#include "tests/shell/shellfixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>

#include <optional>

namespace vxn::shell {

namespace {

// The main window started with the program's translation for a language installed, as main() does
// with the system's language.
class TranslatedWindowTest : public ShellTest {
  public:
    gui::MainWindow& startIn(const QLocale& locale) {
        m_translations.emplace(locale);
        notFirstRun();
        return *start().window();
    }

    ~TranslatedWindowTest() override {
        // The window goes before the texts it was built with.
        m_shell.reset();
        m_translations.reset();
    }

    std::optional<Translations> m_translations;
};

struct LanguageCase {
    const char* locale;
    bool translated;
    const char* fileMenu;
    const char* optionsMenu;
    const char* copyButton;
    const char* addButton;
    const char* cancel; // Qt's own standard button
    const char* dockMode;
};

const LanguageCase kLanguages[] = {
    {"de_DE", true, "&Datei", "&Optionen", "Kopieren", "Zur Liste hinzufügen", "Abbrechen",
     "Zum Dock-Modus wechseln"},
    {"de_AT", true, "&Datei", "&Optionen", "Kopieren", "Zur Liste hinzufügen", "Abbrechen",
     "Zum Dock-Modus wechseln"},
    {"fr_FR", true, "&Fichier", "&Options", "Copier", "Ajouter à la liste", "Annuler", "Passer en mode Dock"},
    {"fr_CA", true, "&Fichier", "&Options", "Copier", "Ajouter à la liste", "Annuler", "Passer en mode Dock"},
    {"C", false, "&File", "&Options", "Copy", "Add files to list", "Cancel", "Switch to Dock Mode"},
    {"en_GB", false, "&File", "&Options", "Copy", "Add files to list", "Cancel", "Switch to Dock Mode"},
    // A language without a translation stays English throughout, Qt's buttons included.
    {"es_ES", false, "&File", "&Options", "Copy", "Add files to list", "Cancel", "Switch to Dock Mode"},
};

TEST_F(TranslatedWindowTest, TheWindowSpeaksTheLanguageOfTheLocale) {
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.locale);
        gui::MainWindow& window = startIn(QLocale(QLatin1String(c.locale)));
        EXPECT_EQ(m_translations->programTranslated(), c.translated);
        EXPECT_EQ(m_translations->qtTranslated(), c.translated);
        EXPECT_EQ(window.menus().fileMenu->title(), QString::fromUtf8(c.fileMenu));
        EXPECT_EQ(window.menus().optionsMenu->title(), QString::fromUtf8(c.optionsMenu));
        EXPECT_EQ(window.copyButton()->text(), QString::fromUtf8(c.copyButton));
        EXPECT_EQ(window.addButton()->text(), QString::fromUtf8(c.addButton));
        // A caption the window sets again later comes from the translation too.
        window.setDockMode(true);
        window.setDockMode(false);
        EXPECT_EQ(window.menus().switchDockMode->text(), QString::fromUtf8(c.dockMode));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
        m_shell.reset();
        m_translations.reset();
    }
}

TEST_F(TranslatedWindowTest, RemovingTheTranslationBringsEnglishBack) {
    startIn(QLocale(QStringLiteral("de_DE")));
    ASSERT_EQ(m_shell->window()->copyButton()->text(), QStringLiteral("Kopieren"));
    m_shell.reset();
    m_translations.reset();
    start();
    EXPECT_EQ(m_shell->window()->copyButton()->text(), QStringLiteral("Copy"));
    EXPECT_EQ(m_shell->window()->menus().fileMenu->title(), QStringLiteral("&File"));
}

// Each menu's access keys, "&" and the letter after it; a doubled "&" is a literal one.
QStringList AccessKeys(const QList<QAction*>& actions) {
    QStringList keys;
    for (const QAction* action : actions) {
        QString text = action->text();
        text.replace(QStringLiteral("&&"), QString());
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size())
            keys.append(text.mid(amp + 1, 1).toLower());
    }
    return keys;
}

void ExpectUniqueKeys(const QString& where, const QList<QAction*>& actions) {
    const QStringList keys = AccessKeys(actions);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
        << where.toStdString() << ": " << keys.join(QLatin1Char(' ')).toStdString();
    for (const QAction* action : actions)
        if (action->menu())
            ExpectUniqueKeys(where + QStringLiteral(" > ") + action->text(), action->menu()->actions());
}

// The English captions keep the keys they always had, a few of them shared ("&Rewrite", "&Resume");
// a translation gives every entry of a menu a key of its own.
TEST_F(TranslatedWindowTest, AccessKeysAreUniqueInEveryTranslatedMenu) {
    for (const char* locale : {"de_DE", "fr_FR"}) {
        SCOPED_TRACE(locale);
        gui::MainWindow& window = startIn(QLocale(QLatin1String(locale)));
        ExpectUniqueKeys(QStringLiteral("menu bar"), window.menuBar()->actions());
        m_shell.reset();
        m_translations.reset();
    }
}

TEST_F(TranslatedWindowTest, CountsTakeTheLanguagesOwnPluralForms) {
    struct Case {
        const char* locale;
        qint64 count;
        const char* word;
    };
    // French takes the singular for 0 too; English and German only for 1.
    const Case cases[] = {{"C", 0, "files"},       {"C", 1, "file"},        {"C", 2, "files"},
                          {"de_DE", 0, "Dateien"}, {"de_DE", 1, "Datei"},   {"de_DE", 2, "Dateien"},
                          {"fr_FR", 0, "fichier"}, {"fr_FR", 1, "fichier"}, {"fr_FR", 2, "fichiers"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.count));
        const Translations translations{QLocale(QLatin1String(c.locale))};
        EXPECT_EQ(gui::CopyListModel::fileWord(c.count), QString::fromUtf8(c.word));
    }
}

} // namespace

} // namespace vxn::shell
