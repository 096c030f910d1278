#include "builder/ui/buildlog.h"
#include "builder/ui/buildpanel.h"

#include <Qsci/qsciscintilla.h>

#include <QSplitter>
#include <QTest>

using namespace Quilor;

class TestBuildLog : public QObject
{
    Q_OBJECT

private slots:
    void setText_data();
    void setText();
};

void TestBuildLog::setText_data()
{
    QTest::addColumn<QString>("text");
    // The control takes a long text in slices of 2^20 characters, the last first: a pair of
    // surrogates and a line end (CR LF) across the edge of the last slice, and text in two,
    // three and four UTF-8 bytes.
    const qsizetype slice = 1024 * 1024;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString tail = QStringLiteral("\n 0");
    QTest::newRow("short") << QStringLiteral("make: Nothing to be done for 'all'.\n 0");
    QTest::newRow("pair across a slice's edge")
        << QStringLiteral("b") + emoji + QString(slice - 1 - tail.size(), u'a') + tail;
    QTest::newRow("CR LF across a slice's edge")
        << QString::fromUtf8("\u00e9\u2018\r\n") + emoji.repeated(slice / 2 - 2) + tail;
}

void TestBuildLog::setText()
{
    QFETCH(QString, text);
    QSplitter splitter;
    BuildPanel panel(&splitter);
    QsciScintilla &log = panel.Log();
    SetBuildLogText(log, QStringLiteral("the previous run\n 2"));
    SetBuildLogText(log, text);
    QCOMPARE(log.text().size(), text.size());
    QVERIFY(log.text() == text);
    QVERIFY(log.isReadOnly());
    QVERIFY(!log.isUndoAvailable());
    QVERIFY(!log.isModified());

    // A text held nowhere else is freed as it goes in; the log still gets all of it.
    QString own(text.constData(), text.size());
    SetBuildLogText(log, std::move(own));
    QCOMPARE(log.text().size(), text.size());
    QVERIFY(log.text() == text);
}

QTEST_MAIN(TestBuildLog)

#include "tst_buildlog.moc"
