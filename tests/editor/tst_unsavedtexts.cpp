/*
 * Checks the files written for texts with unsaved changes and the message about them.
 * KeepUnsavedTexts takes a folder, pairs of name and bytes, and a time, and gives back an entry
 * per text with either the path of its copy or an error; KeptTextsNote turns those entries into a
 * message. One test covers names that collide, the other a folder that cannot be made.
 */
#include "editor/unsavedtexts.h"

#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Quilor;

class TestUnsavedTexts : public QObject
{
    Q_OBJECT

private slots:
    void keptBesideNothing();
    void lostTextsAreSaid();
};

// Each text gets a file of its own, named after it and the time; nothing there is replaced, not
// even by two texts of one name.
void TestUnsavedTexts::keptBesideNothing()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("unsaved"));
    // A fixed time makes the names predictable: this one becomes 20270104-102030.
    const QDateTime when(QDate(2027, 1, 4), QTime(10, 20, 30));
    // This takes the first name /p/main.c would get, so the two texts called main.c end up with -2
    // and -3.
    Test::writeBytes(folder + QStringLiteral("/main-20270104-102030.c"), "older");
    const QList<KeptText> kept = KeepUnsavedTexts(folder,
                                                  {{QStringLiteral("/p/main.c"), "int a;\r\n"},
                                                   {QStringLiteral("/q/main.c"), "int b;\n"},
                                                   {QStringLiteral("file1"), "x"},
                                                   {QStringLiteral("/p/.hidden"), "y"},
                                                   {QStringLiteral("/p/blink.qlr"), "<Project/>"}},
                                                  when);
    QStringList names;
    for (const KeptText &k : kept) {
        QVERIFY2(k.Error.isEmpty(), qPrintable(k.Error));
        names << k.Name + u'>' + QFileInfo(k.KeptAs).fileName();
    }
    // The time goes before the extension; file1 has none, and the leading dot of .hidden does not
    // start one.
    QCOMPARE(names, QStringList(
                        {"/p/main.c>main-20270104-102030-2.c", "/q/main.c>main-20270104-102030-3.c",
                         "file1>file1-20270104-102030", "/p/.hidden>.hidden-20270104-102030",
                         "/p/blink.qlr>blink-20270104-102030.qlr"}));
    QCOMPARE(Test::readBytes(folder + QStringLiteral("/main-20270104-102030.c")), "older");
    QCOMPARE(Test::readBytes(kept[0].KeptAs), "int a;\r\n");
    QCOMPARE(Test::readBytes(kept[1].KeptAs), "int b;\n");
    QCOMPARE(KeptTextsNote(kept.mid(0, 1)),
             "quilor: unsaved changes to /p/main.c were kept in " + kept[0].KeptAs + u'\n');
}

void TestUnsavedTexts::lostTextsAreSaid()
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    // A plain file where a parent folder is needed makes creating the folder fail whatever the
    // user's rights.
    Test::writeBytes(notAFolder, "x");
    const QList<KeptText> kept =
        KeepUnsavedTexts(notAFolder + QStringLiteral("/unsaved"),
                         {{QStringLiteral("/p/main.c"), "int a;"}}, QDateTime::currentDateTime());
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].KeptAs.isEmpty());
    QCOMPARE(KeptTextsNote(kept), "quilor: unsaved changes to /p/main.c are lost: cannot create "
                                  "the folder " +
                                      notAFolder + "/unsaved\n");
}

QTEST_APPLESS_MAIN(TestUnsavedTexts)
#include "tst_unsavedtexts.moc"
