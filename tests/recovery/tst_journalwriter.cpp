#include "recovery/journalwriter.h"
#include "shell/regularfile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <thread>

using namespace Quilor;

namespace {

JournalEntry entryWith(char fill, qsizetype size)
{
    JournalEntry entry;
    entry.Name = QStringLiteral("/p/main.c");
    entry.Text = QByteArray(size, fill);
    entry.Changed = QDateTime::currentDateTimeUtc();
    return entry;
}

} // namespace

class TestJournalWriter : public QObject
{
    Q_OBJECT

private slots:
    // Jobs run in the order given, so a removal queued behind a write wins and the other way
    // round; Wait returns once all are done.
    void jobsRunInOrder()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("e1.entry"));
        JournalWriter writer;
        QSignalSpy done(&writer, &JournalWriter::batchDone);
        writer.Submit({{file, entryWith('a', 1 << 20)}});
        writer.Submit({{file, std::nullopt}});
        writer.Wait();
        QVERIFY(!writer.Busy());
        QVERIFY(!QFileInfo::exists(file));
        writer.Submit({{file, std::nullopt}, {file, entryWith('b', 10)}});
        writer.Wait();
        QCOMPARE(DecodeJournalEntry(Test::readBytes(file))->Text, QByteArray(10, 'b'));
        QTRY_COMPARE(done.size(), 3);
        for (const QList<QVariant> &batch : done)
            QCOMPARE(batch[0].toStringList(), QStringList());
    }

    void failureIsReported()
    {
        QTemporaryDir dir;
        const QStringList errors = JournalWriter::Run(
            {{dir.filePath(QStringLiteral("gone/e1.entry")), entryWith('a', 1)}});
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(dir.filePath(QStringLiteral("gone/e1.entry: "))),
                 qPrintable(errors[0]));
    }

    // A Quilor killed at any moment of its journal writes leaves the entry as it was before the
    // write or after it, never a mix: the writer's thread rewrites the entry in turn with two
    // texts until the child kills itself at a random moment.
    void killedAtRandomLeavesOldOrNewEntry()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("e1.entry"));
        constexpr qsizetype kSize = 2 << 20;
        QVERIFY(JournalWriter::Run({{file, entryWith('a', kSize)}}).isEmpty());
        QRandomGenerator random(33);
        QSet<char> survivors;
        for (int round = 0; round < 25; ++round) {
            const int killAfterUs = int(random.bounded(40000));
            const int result = Test::runInChild(
                [&] {
                    std::thread killer([killAfterUs] {
                        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs));
                        ::raise(SIGKILL);
                    });
                    JournalWriter writer;
                    for (int i = 0;; ++i) {
                        writer.Submit({{file, entryWith(i % 2 ? 'a' : 'b', kSize)}});
                        writer.Wait();
                    }
                    return 0;
                },
                {});
            QCOMPARE(result, -1);
            const FileBytes bytes = ReadRegularFile(file, kMaxJournalEntryBytes);
            QVERIFY(!bytes.Failure);
            QString error;
            const std::optional<JournalEntry> entry = DecodeJournalEntry(bytes.Bytes, &error);
            QVERIFY2(entry, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(error)));
            QVERIFY(entry->Text == QByteArray(kSize, 'a') || entry->Text == QByteArray(kSize, 'b'));
            survivors << entry->Text[0];
            // A temporary that a cut-off write may leave (where the system has no unnamed ones).
            for (const QString &name :
                 QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
                if (name != u"e1.entry")
                    QFile::remove(dir.filePath(name));
            }
        }
        // The kills fell at different points of the rewriting, not always before it began.
        QCOMPARE(survivors.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestJournalWriter)
#include "tst_journalwriter.moc"
