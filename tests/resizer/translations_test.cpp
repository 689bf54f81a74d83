/*
 * Checks that the resizer window takes its texts from the locale set by a resizer::Translations
 * object. For each row it builds a window and compares the title and the split button's caption.
 * It then types the range 5 to 9 to see the size hint, clicks the add button, and checks the part
 * list entry and the status line. The C row expects the program's own untranslated texts exactly
 * as they stand. A second test shows the window in French and checks that every command button is
 * at least as wide as its caption.
 */
#include "resizer/window/resizerwindow.h"
#include "resizer/window/translations.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One expected row per locale; translated is what programTranslated() must report for it.
struct ResizerLanguage {
    const char* locale;
    bool translated;
    const char* title;
    const char* splitButton;
    const char* sizeHint; // after the range 5 to 9
    const char* part;     // the part list's entry for it
    const char* status;   // after the part is added, without a file
};

const ResizerLanguage kResizerLanguages[] = {
    {"de_DE", true, "Teil einer Datei kopieren", "Aufteilen starten", "Teilgröße: 5", "von 5 bis 9, Größe 5",
     "keine Datei   1 Teil"},
    {"fr_FR", true, "Copier une partie du fichier", "Lancer le découpage", "Taille de la partie : 5",
     "de 5 à 9, taille 5", "aucun fichier   1 partie"},
    {"C", false, "Copy Part of file", "Start Spltting", "Part size: 5", "from 5 to 9 with size 5",
     "no file   1 parts"},
};

TEST(ResizerTranslations, TheWindowSpeaksTheLanguageOfTheLocale) {
    for (const ResizerLanguage& c : kResizerLanguages) {
        SCOPED_TRACE(c.locale);
        // Built before the window, so the window is made while this locale's translation is in
        // place; it goes out of scope at the end of each pass.
        const resizer::Translations translations{QLocale(QLatin1String(c.locale))};
        EXPECT_EQ(translations.programTranslated(), c.translated);
        // An empty path means no file is open, which is why every status row says there is no
        // file.
        resizer::ResizerWindow window{QString()};
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window.findChild<QPushButton*>("Command2")->text(), QString::fromUtf8(c.splitButton));
        // The texts the window makes from numbers as the user types.
        window.findChild<QLineEdit*>("tent0")->setText(QStringLiteral("5"));
        // Both ends are counted, so 5 to 9 gives a size of 9 - 5 + 1 = 5, the number every size
        // hint shows.
        window.findChild<QLineEdit*>("tent1")->setText(QStringLiteral("9"));
        EXPECT_EQ(window.findChild<QLabel*>("Label6")->text(), QString::fromUtf8(c.sizeHint));
        // Command3 adds the current range as a part. The ASSERT below ends the pass before item(0)
        // is read if nothing was added.
        QTest::mouseClick(window.findChild<QPushButton*>("Command3"), Qt::LeftButton);
        const QListWidget* parts = window.findChild<QListWidget*>("List1");
        ASSERT_EQ(parts->count(), 1);
        EXPECT_EQ(parts->item(0)->text(), QString::fromUtf8(c.part));
        EXPECT_EQ(window.findChild<QLabel*>("Label1")->text(), QString::fromUtf8(c.status));
    }
}

// The panel is as wide as its longest text: a longer translation widens it instead of being cut.
TEST(ResizerTranslations, TheLongestTranslatedCaptionFitsItsButton) {
    // The assert below makes sure a translation really loaded; otherwise the widths measured would
    // be those of the untranslated captions.
    const resizer::Translations translations{QLocale(QStringLiteral("fr_FR"))};
    ASSERT_TRUE(translations.programTranslated());
    resizer::ResizerWindow window{QString()};
    window.show();
    // Button widths come from layout, which is only settled once the window is shown and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* name : {"Command1", "Command2", "Command3", "Command4"}) {
        const QPushButton* button = window.findChild<QPushButton*>(name);
        // Only the text's advance is compared, not the button's margins, so this is a lower bound
        // on the room needed.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << name;
    }
}

} // namespace
