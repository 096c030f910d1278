/*
 * Checks that a recovery journal entry survives encoding and decoding, and that damaged or
 * malformed bytes are refused with a reason. An entry is a signature line, header lines of the
 * form "key: value", and then the text. The refusal rows start from one valid encoded sample and
 * mostly spoil a single thing in it, so the expected reason belongs to that one change. The test
 * functions share no state; everything comes from the sample and the data rows.
 */
#include "recovery/journalentry.h"

#include <QTest>

using namespace Quilor;

Q_DECLARE_METATYPE(Quilor::JournalEntry)

namespace {

JournalEntry sample()
{
    JournalEntry entry;
    entry.Name = QStringLiteral("/work/blink/main.c");
    entry.Text = "int main(void)\r\n{\r\n}\r\n";
    // The two flags are the byte-order mark and CR LF, in that order.
    entry.Format = {TextFormat::Encoding::Utf8, false, true};
    entry.BasedOn = QByteArray(32, '\x5a');
    // The milliseconds are set so that the round trip shows they are not lost.
    entry.Changed = QDateTime(QDate(2027, 1, 4), QTime(10, 20, 30, 456), Qt::UTC);
    entry.Project = QStringLiteral("/work/blink/blink.qlr");
    return entry;
}

// The entry's bytes with the header line starting with `key` replaced by `line`.
QByteArray withHeaderLine(const QByteArray &key, const QByteArray &line)
{
    QByteArray bytes = EncodeJournalEntry(sample());
    // Searching for the line break before the key keeps a match inside another line out. The key
    // must be one that the sample's header has.
    const qsizetype start = bytes.indexOf(QByteArray("\n" + key + ": ")) + 1;
    const qsizetype end = bytes.indexOf('\n', start);
    // The line break at the end stays, so the replacement carries none of its own; one inside it
    // adds a further header line.
    return bytes.replace(start, end - start, line);
}

} // namespace

class TestJournalEntry : public QObject
{
    Q_OBJECT

private slots:
    void readsBackWhatWasWritten_data()
    {
        QTest::addColumn<JournalEntry>("entry");
        QTest::newRow("a project file, CR LF") << sample();
        JournalEntry latin1 = sample();
        // A raw line break would end the header line early, so the name has to be escaped, and
        // then the percent sign as well.
        latin1.Name = QStringLiteral("/tmp/caf\u00e9 50%: a\nb.c");
        // The entry's text is UTF-8 even here; Latin-1 in the format describes the file, not the
        // entry.
        latin1.Text = QStringLiteral("char c = '\u00e9';\n").toUtf8();
        latin1.Format = {TextFormat::Encoding::Latin1, false, false};
        latin1.BasedOn.clear();
        latin1.Project.clear();
        QTest::newRow("Latin-1, a name with a line break, percent and colon") << latin1;
        JournalEntry unnamed = sample();
        unnamed.Name = UnnamedEntryName(QStringLiteral("file12"));
        unnamed.Text.clear();
        unnamed.Format = {TextFormat::Encoding::Utf8, true, false};
        unnamed.BasedOn.clear();
        QTest::newRow("never saved, empty, with a byte-order mark") << unnamed;
    }
    void readsBackWhatWasWritten()
    {
        QFETCH(JournalEntry, entry);
        QString error;
        const std::optional<JournalEntry> back =
            DecodeJournalEntry(EncodeJournalEntry(entry), &error);
        // The reason is printed if decoding fails, and the check also guards the dereferences
        // below.
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(back->Name, entry.Name);
        QCOMPARE(back->Text, entry.Text);
        QCOMPARE(back->Format.encoding, entry.Format.encoding);
        QCOMPARE(back->Format.byteOrderMark, entry.Format.byteOrderMark);
        QCOMPARE(back->Format.crlf, entry.Format.crlf);
        QCOMPARE(back->BasedOn, entry.BasedOn);
        QCOMPARE(back->Changed, entry.Changed);
        QCOMPARE(back->Project, entry.Project);
    }

    // What a torn write, a damaged disk or a planted file gives: no entry, and a reason.
    void refusesWhatIsNotAWholeEntry_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        const QByteArray whole = EncodeJournalEntry(sample());
        QTest::newRow("empty") << QByteArray() << "no complete header";
        QTest::newRow("cut in the header") << whole.left(40) << "no complete header";
        QTest::newRow("cut in the text") << whole.chopped(1) << "truncated";
        // The stated length must match exactly, so an extra byte gets the same reason as a missing
        // one.
        QTest::newRow("a byte too many") << whole + 'x' << "truncated";
        QByteArray flipped = whole;
        // This is the closing brace before the last CR LF. The length stays right, so the text's
        // digest has to catch the change.
        flipped[flipped.size() - 3] = 'X';
        QTest::newRow("a text byte changed") << flipped << "damaged";
        QTest::newRow("another signature")
            << "Quilor recovery entry 9" + whole.mid(whole.indexOf('\n')) << "does not start";
        QTest::newRow("a relative name")
            << withHeaderLine("Name", "Name: main.c") << "no usable file";
        // The path is absolute, yet a .. step alone is enough to refuse it.
        QTest::newRow("a name with a .. step")
            << withHeaderLine("Name", "Name: /work/blink/../../etc/passwd") << "no usable file";
        // Escapes are decoded before the name is judged: %00 becomes a NUL, and %FF below a byte
        // that UTF-8 does not allow.
        QTest::newRow("a name with a NUL")
            << withHeaderLine("Name", "Name: /work/a%00b.c") << "no usable file";
        QTest::newRow("a name not in UTF-8")
            << withHeaderLine("Name", "Name: /work/%FF.c") << "no known spelling";
        QTest::newRow("an unnamed text without a number")
            << withHeaderLine("Name", "Name: unnamed x") << "no usable file";
        QTest::newRow("a relative project")
            << withHeaderLine("Project", "Project: blink.qlr") << "no usable project";
        QTest::newRow("an unknown encoding")
            << withHeaderLine("Encoding", "Encoding: EBCDIC") << "encoding is unknown";
        QTest::newRow("an unknown line end")
            << withHeaderLine("LineEnd", "LineEnd: CR") << "text format";
        // 5a5a is two bytes in hex, while the sample's digest has 32.
        QTest::newRow("a short file digest")
            << withHeaderLine("BasedOn", "BasedOn: 5a5a") << "file digest";
        QTest::newRow("no time") << withHeaderLine("Changed", "Changed: yesterday")
                                 << "time is malformed";
        QTest::newRow("a negative length") << withHeaderLine("Length", "Length: -1") << "truncated";
        QTest::newRow("a key twice")
            << withHeaderLine("LineEnd", "LineEnd: LF\nLineEnd: LF") << "header is malformed";
        QTest::newRow("a key missing") << withHeaderLine("Project", "Other: x") << "lacks Project";
        JournalEntry notUtf8 = sample();
        // Encoding the bad text afresh gives it a matching length and digest, which leaves the
        // UTF-8 check to refuse it. The byte e9 would need continuation bytes, but a line break
        // follows.
        notUtf8.Text = "caf\xe9\n";
        QTest::newRow("a text that is not UTF-8, its digest right")
            << EncodeJournalEntry(notUtf8) << "not UTF-8";
    }
    void refusesWhatIsNotAWholeEntry()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QString error;
        QVERIFY(!DecodeJournalEntry(bytes, &error));
        // The column holds just a fragment of the reason, so the wording around it may change.
        QVERIFY2(error.contains(problem), qPrintable(error));
    }
};

// Encoding and decoding need no application object or event loop.
QTEST_APPLESS_MAIN(TestJournalEntry)
#include "tst_journalentry.moc"
