/*
 * Checks the highlight attribute dialog through its own widgets. One test places it near a word
 * and compares its position and title strip; the other loads an attribute, clicks through the
 * colour chooser and reads the edited attribute back. Load comes first in both, since it supplies
 * the title and the starting look.
 */
#include "shell/colorvalue.h"
#include "tools/ui/colorchooser.h"
#include "tools/ui/highlightattributeeditor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Quilor;

class TstHlAtr : public QObject
{
    Q_OBJECT

private slots:
    void goesAboveTheWordWhenThereIsRoom()
    {
        THlAtr dialog;
        dialog.Load(
            HighlightAttributes::defaults(HighlightLanguage::AvrAsm).at(AsmAttr::Registers));
        QCOMPARE(dialog.Title()->text(), QStringLiteral("AVR Processor Register"));

        // The second argument is the edge the dialog rests on: a dialog 200 high would get its top
        // at 300. At 20 it doesn't fit above, so its top becomes 20.
        dialog.PlaceAt(100, 500);
        dialog.show();
        QVERIFY(dialog.TitleAtTop());
        QCOMPARE(dialog.geometry().top(), 500 - dialog.height());
        QCOMPARE(dialog.x(), 100);
        QVERIFY(dialog.Title()->mapTo(&dialog, QPoint()).y() <
                dialog.OkButton()->mapTo(&dialog, QPoint()).y());

        // No room above: below the word, the title strip at the bottom.
        dialog.PlaceAt(100, 20);
        QVERIFY(!dialog.TitleAtTop());
        QCOMPARE(dialog.y(), 20);
        QVERIFY(dialog.Title()->mapTo(&dialog, QPoint()).y() >
                dialog.OkButton()->mapTo(&dialog, QPoint()).y());
    }

    void showsAndGivesTheLook()
    {
        THlAtr dialog;
        HighlightAttribute a =
            HighlightAttributes::defaults(HighlightLanguage::AvrC).at(AvrCAttr::Key);
        dialog.Load(a);
        QCOMPARE(dialog.Bold()->isChecked(), a.bold);
        dialog.show();
        dialog.Underline()->setChecked(true);
        dialog.BackgroundButton()->click();
        QTRY_VERIFY(dialog.Chooser()->isVisible());
        QCOMPARE(dialog.Chooser()->NoneEntry()->text(), QStringLiteral("Automatic"));
        QCOMPARE(dialog.Chooser()->MoreEntry()->text(), QStringLiteral("Other Colors..."));
        // The chooser acts for the button clicked last, so white goes to the background and the
        // next choice, Automatic, clears only the foreground.
        dialog.Chooser()->Swatch(39)->click();
        dialog.ForegroundButton()->click();
        dialog.Chooser()->NoneEntry()->click();
        const HighlightAttribute b = dialog.Attribute();
        QVERIFY(b.underline);
        QCOMPARE(b.background, std::optional(ColorValue(255, 255, 255)));
        QVERIFY(!b.foreground);
        QCOMPARE(b.property, a.property);
        QCOMPARE(b.bold, a.bold);
    }
};

QTEST_MAIN(TstHlAtr)
#include "tst_highlightattributeeditor.moc"
