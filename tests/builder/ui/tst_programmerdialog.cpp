/*
 * Checks ProgrammerDialog against the catalogue of the installed avrdude, which is read once and
 * shared by all tests. A dialog is given settings, the catalogue and the known ports; the tests
 * then type into its fields and read the outcome from Result, or from the Problem label when
 * accept is refused.
 */
#include "builder/ui/programmerdialog.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace Quilor;

namespace {

// A search hides rows instead of removing them, so topLevelItemCount stays constant and only the
// hidden flag tells which programmers match.
QStringList shownIds(const QTreeWidget &list)
{
    QStringList ids;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        if (!list.topLevelItem(row)->isHidden())
            ids << list.topLevelItem(row)->text(0);
    }
    return ids;
}

} // namespace

class TestProgrammerDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Test::requireProgram(QStringLiteral("avrdude"));
        m_programmers = ReadAvrdudeCatalog().Programmers;
        // A failure in initTestCase stops the whole run, so a catalogue that was not parsed is
        // reported here rather than as many puzzling failures later.
        QVERIFY(m_programmers.size() > 50);
    }

    void showsTheSettingsAndGivesThemBack()
    {
        // The port is deliberately absent from the list of known ports: the box keeps its 2
        // entries, yet Result must still return /dev/ttyACM0. The option with a space has to be
        // quoted in the edit field and come back as one argument.
        const ProgrammerSettings settings{"arduino", "/dev/ttyACM0", 57600, {"-x", "a b", "-V"}};
        ProgrammerDialog dialog(settings, m_programmers, {"/dev/ttyS0", "/dev/ttyUSB0"});
        QCOMPARE(dialog.ProgrammerList->currentItem()->text(0), QStringLiteral("arduino"));
        QCOMPARE(dialog.ProgrammerList->topLevelItemCount(), m_programmers.size());
        QCOMPARE(dialog.PortBox->count(), 2);
        QCOMPARE(dialog.OptionsEdit->text(), QStringLiteral(R"(-x "a b" -V)"));
        QCOMPARE(dialog.Result(), settings);

        // What is typed picks the first match; the arrow keys move through the matches while
        // the search keeps the focus.
        dialog.show();
        // Keyboard focus is only reported in an active window, and the hasFocus check below
        // depends on it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.SearchEdit->setFocus();
        QTest::keyClicks(dialog.SearchEdit, QStringLiteral("usbasp"));
        QCOMPARE(shownIds(*dialog.ProgrammerList), (QStringList{"usbasp", "usbasp-clone"}));
        QCOMPARE(dialog.Result().Id, QStringLiteral("usbasp"));
        QTest::keyClick(dialog.SearchEdit, Qt::Key_Down);
        QCOMPARE(dialog.Result().Id, QStringLiteral("usbasp-clone"));
        QTest::keyClick(dialog.SearchEdit, Qt::Key_Up);
        QCOMPARE(dialog.Result().Id, QStringLiteral("usbasp"));
        QVERIFY(dialog.SearchEdit->hasFocus());
        dialog.SearchEdit->clear();
        // This text is not part of the id usbasp, so the match proves that the search looks at
        // more than the id.
        QTest::keyClicks(dialog.SearchEdit, QStringLiteral("fischl"));
        QCOMPARE(shownIds(*dialog.ProgrammerList), QStringList{"usbasp"});
        dialog.PortBox->setCurrentText(QString());
        // An empty baud box stands for 0 in the settings.
        dialog.BaudBox->setCurrentText(QString());
        dialog.OptionsEdit->setText(QStringLiteral("-B 10"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Result(), (ProgrammerSettings{"usbasp", "", 0, {"-B", "10"}}));
    }

    void refusesWhatCannotBeRun_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("problem");
        QTest::newRow("memory operation") << ""
                                          << "-U lfuse:w:0xff:m" << CheckProgrammerOptions({"-U"});
        QTest::newRow("chosen programmer filtered away") << "no programmer is called this"
                                                         << ""
                                                         << "Choose a programmer from the list.";
    }

    void refusesWhatCannotBeRun()
    {
        QFETCH(QString, search);
        QFETCH(QString, options);
        QFETCH(QString, problem);
        ProgrammerDialog dialog({"arduino", "", 0, {}}, m_programmers, {});
        dialog.SearchEdit->setText(search);
        dialog.OptionsEdit->setText(options);
        // The dialog must be shown first, since isVisible is what tells a refused accept from one
        // that closed it, and the label is only visible inside a shown dialog.
        dialog.show();
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.Problem->text(), problem);
        QVERIFY(dialog.Problem->isVisible());
    }

    void keepsAnIdAvrdudeDoesNotList()
    {
        // An id missing from the catalogue gets a row of its own with a note, so that opening and
        // accepting the dialog does not silently replace the saved choice.
        ProgrammerDialog dialog({"myisp", "", 0, {}}, m_programmers, {});
        QCOMPARE(dialog.ProgrammerList->currentItem()->text(0), QStringLiteral("myisp"));
        QCOMPARE(dialog.ProgrammerList->currentItem()->text(1),
                 QStringLiteral("(not known to this avrdude)"));
        QCOMPARE(dialog.Result().Id, QStringLiteral("myisp"));
    }

private:
    QList<AvrdudeEntry> m_programmers;
};

QTEST_MAIN(TestProgrammerDialog)
#include "tst_programmerdialog.moc"
