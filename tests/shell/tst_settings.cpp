/*
 * Checks how Settings are turned into XML and back, both in memory through SettingsText and
 * ParseSettings and on disk through WriteSettingsFile and ReadSettingsFile. The tests build on
 * changedSettings, a set without default values, and on compareAll, which looks at two sets field
 * by field. They cover the defaults, the order of the keys, files without the newer keys, and
 * single bad values that leave the rest usable. Files that cannot be read as a whole must give
 * plain defaults, a notice and a copy set aside under the name with .damaged added.
 */
#include "shell/settings.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <random>

#include <sys/stat.h>

using namespace Quilor;

namespace {

// Every known key with a value that differs from its default.
Settings changedSettings()
{
    Settings s;
    // The second path holds &, < and >, which survive the round trip only if the writer escapes
    // them.
    s.RecentProjects = {QStringLiteral("/home/me/blink/blink.qlr"),
                        QStringLiteral("/home/me/a & b/<odd>.qlr")};
    s.RecentFiles = {QStringLiteral("/home/me/blink/main.c")};
    s.WinAVRDir = QStringLiteral("/opt/avr");
    s.ScanAvrLibc = false;
    s.HighlightInlineAsm = false;
    s.JumpToLineColor = 1;
    s.ErrorLineColor = 2;
    s.WarningLineColor = 3;
    s.MarAttr.children = {{QStringLiteral("Background"), QStringLiteral("255"), {}}};
    // Gutter has no text but a child of its own, so that nesting below the first level is tested
    // as well.
    s.EditOptions.children = {
        {QStringLiteral("TabWidth"), QStringLiteral("4"), {}},
        {QStringLiteral("Gutter"), {}, {{QStringLiteral("Visible"), QStringLiteral("TRUE"), {}}}}};
    s.AvrC.children = {{QStringLiteral("Comment"), QStringLiteral("green"), {}}};
    s.AvrAsm.children = {{QStringLiteral("Register"), QStringLiteral("navy"), {}}};
    s.PrintHeader = QStringLiteral(R"(Header\.1/$TITLE$)");
    s.PrintHeaderFrames = FrameKind::Line | FrameKind::Shaded;
    s.PrintHeaderLineColor = 255;
    s.PrintHeaderShadedColor = 4;
    s.PrintHeaderMirrorPosition = true;
    s.PrintFooter = QStringLiteral("Footer");
    s.PrintFooterFrames = FrameKind::Box;
    s.PrintFooterLineColor = 5;
    s.PrintFooterShadedColor = 6;
    s.PrintFooterMirrorPosition = true;
    // Changes one element of the default tree in place, so the default must have at least two
    // children; the other margins keep their values.
    s.PrintMargins.children[1].text = QStringLiteral("1.5");
    s.PrintLineNumbers = true;
    s.PrintLineNumbersInMargin = true;
    s.PrintHighlight = false;
    s.PrintColors = true;
    s.PrintWrap = false;
    s.PrintFont.children[0].text = QStringLiteral("DejaVu Sans Mono");
    s.ProgrammerId = QStringLiteral("usbasp");
    s.ProgrammerPort = QStringLiteral("/dev/ttyACM0");
    s.ProgrammerBaudRate = 57600;
    // The blank inside "10 us" shows that an option is stored as one item and not split at blanks.
    s.ProgrammerOptions = {QStringLiteral("-B"), QStringLiteral("10 us"), QStringLiteral("-V")};
    s.BuildJobs = 3;
    return s;
}

// Compares name, text and children recursively. The order of children counts: the same children in
// another order make the trees differ. The sizes are compared first, so the index is valid in both
// lists.
bool sameTree(const SettingsElement &a, const SettingsElement &b)
{
    if (a.name != b.name || a.text != b.text || a.children.size() != b.children.size())
        return false;
    for (qsizetype i = 0; i < a.children.size(); ++i) {
        if (!sameTree(a.children[i], b.children[i]))
            return false;
    }
    return true;
}

// A failed QCOMPARE or QVERIFY returns from this function only. The test is marked as failed, but
// the caller goes on with its next line. A new setting needs a line here and a changed value in
// changedSettings, or its loss in a round trip would go unnoticed.
void compareAll(const Settings &a, const Settings &b)
{
    QCOMPARE(a.RecentProjects, b.RecentProjects);
    QCOMPARE(a.RecentFiles, b.RecentFiles);
    QCOMPARE(a.WinAVRDir, b.WinAVRDir);
    QCOMPARE(a.ScanAvrLibc, b.ScanAvrLibc);
    QCOMPARE(a.HighlightInlineAsm, b.HighlightInlineAsm);
    QCOMPARE(a.JumpToLineColor, b.JumpToLineColor);
    QCOMPARE(a.ErrorLineColor, b.ErrorLineColor);
    QCOMPARE(a.WarningLineColor, b.WarningLineColor);
    QVERIFY(sameTree(a.MarAttr, b.MarAttr));
    QVERIFY(sameTree(a.EditOptions, b.EditOptions));
    QVERIFY(sameTree(a.AvrC, b.AvrC));
    QVERIFY(sameTree(a.AvrAsm, b.AvrAsm));
    QCOMPARE(a.PrintHeader, b.PrintHeader);
    QCOMPARE(a.PrintHeaderFrames, b.PrintHeaderFrames);
    QCOMPARE(a.PrintHeaderLineColor, b.PrintHeaderLineColor);
    QCOMPARE(a.PrintHeaderShadedColor, b.PrintHeaderShadedColor);
    QCOMPARE(a.PrintHeaderMirrorPosition, b.PrintHeaderMirrorPosition);
    QCOMPARE(a.PrintFooter, b.PrintFooter);
    QCOMPARE(a.PrintFooterFrames, b.PrintFooterFrames);
    QCOMPARE(a.PrintFooterLineColor, b.PrintFooterLineColor);
    QCOMPARE(a.PrintFooterShadedColor, b.PrintFooterShadedColor);
    QCOMPARE(a.PrintFooterMirrorPosition, b.PrintFooterMirrorPosition);
    QVERIFY(sameTree(a.PrintMargins, b.PrintMargins));
    QCOMPARE(a.PrintLineNumbers, b.PrintLineNumbers);
    QCOMPARE(a.PrintLineNumbersInMargin, b.PrintLineNumbersInMargin);
    QCOMPARE(a.PrintHighlight, b.PrintHighlight);
    QCOMPARE(a.PrintColors, b.PrintColors);
    QCOMPARE(a.PrintWrap, b.PrintWrap);
    QVERIFY(sameTree(a.PrintFont, b.PrintFont));
    QCOMPARE(a.ProgrammerId, b.ProgrammerId);
    QCOMPARE(a.ProgrammerPort, b.ProgrammerPort);
    QCOMPARE(a.ProgrammerBaudRate, b.ProgrammerBaudRate);
    QCOMPARE(a.ProgrammerOptions, b.ProgrammerOptions);
    QCOMPARE(a.BuildJobs, b.BuildJobs);
    // Must come before the loop, which uses the index of a for b as well.
    QCOMPARE(a.Unknown.size(), b.Unknown.size());
    for (qsizetype i = 0; i < a.Unknown.size(); ++i)
        QVERIFY(sameTree(a.Unknown[i], b.Unknown[i]));
}

// Collects the names of the root's direct children in file order, by counting the depth. In
// <R><A><B/></A><C/></R>, R is at depth 1, A at 2 and B at 3; after the closing tags C is at 2
// again, so the result is A, C. The reader is also at its end after an XML error, so broken text
// ends the loop.
QStringList topLevelNames(const QByteArray &text)
{
    QXmlStreamReader reader(text);
    QStringList names;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        // The depth goes up only for a start element, since && skips the right side otherwise.
        if (reader.isStartElement() && ++depth == 2)
            names << reader.name().toString();
        if (reader.isEndElement())
            --depth;
    }
    return names;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutFile()
    {
        QTemporaryDir dir;
        const Settings s = ReadSettingsFile(dir.filePath(QStringLiteral("Quilor.xml")));
        QVERIFY(s.RecentProjects.isEmpty());
        QVERIFY(s.RecentFiles.isEmpty());
        QVERIFY(s.WinAVRDir.isEmpty());
        QVERIFY(s.ScanAvrLibc);
        QVERIFY(s.HighlightInlineAsm);
        // Colours are numbers with three bytes, lowest first: 235 + 255 * 256 + 215 * 65536 =
        // 14155755, the number badValuesKeepDefaults expects.
        QCOMPARE(s.JumpToLineColor, 235 | 255 << 8 | 215 << 16);
        QCOMPARE(s.ErrorLineColor, 255 | 225 << 8 | 225 << 16);
        QCOMPARE(s.WarningLineColor, 255 | 241 << 8 | 191 << 16);
        QCOMPARE(s.PrintHeaderFrames, FrameSet());
        QCOMPARE(s.PrintFooterFrames, FrameSet());
        QCOMPARE(s.PrintHeaderShadedColor, 12632256);
        QVERIFY(s.PrintHighlight && s.PrintWrap && !s.PrintColors && !s.PrintLineNumbers);
        QVERIFY(s.PrintHeader.startsWith(
            QLatin1StringView(R"(This is the first line in the header\.1\.0\.-13\.Arial)")));
        QVERIFY(s.PrintFooter.startsWith(QLatin1StringView(R"($PAGENUM$\\.$PAGECOUNT$\.1)")));
        QCOMPARE(s.PrintFont.child(QStringLiteral("Name"))->text, QStringLiteral("Courier New"));
        QCOMPARE(s.PrintMargins.child(QStringLiteral("HFInternalMargin"))->text,
                 QStringLiteral("0.02"));
        QCOMPARE(s.ProgrammerId, QStringLiteral("arduino"));
        QVERIFY(s.ProgrammerPort.isEmpty());
        QCOMPARE(s.ProgrammerBaudRate, 0);
        QVERIFY(s.ProgrammerOptions.isEmpty());
        QCOMPARE(s.BuildJobs, 0);
    }

    void fileFromBeforeAddedKeys_data()
    {
        QTest::addColumn<QStringList>("added");
        // Each list must be the tail of the write order, as the test cuts the text from the first
        // name in it to the end.
        QTest::newRow("before the programmer keys")
            << QStringList{"ProgrammerId", "ProgrammerPort", "ProgrammerBaudRate",
                           "ProgrammerOptions", "BuildJobs"};
        QTest::newRow("before the build jobs key") << QStringList{"BuildJobs"};
    }

    void fileFromBeforeAddedKeys()
    {
        // A file as versions without the added keys wrote it: every older key, in its place,
        // and nothing after. It reads whole, with the added keys at their defaults; the new keys
        // follow every older one, so such a version finds them only among the unknown.
        QFETCH(QStringList, added);
        // Takes as many names from the end as were added: with 35 keys and five added, mid(30)
        // gives the last five. A key written after these makes the check fail, and then the lists
        // need it too.
        QCOMPARE(SettingsWriteOrder().mid(SettingsWriteOrder().size() - added.size()), added);

        const Settings changed = changedSettings();
        QByteArray older = SettingsText(changed);
        // The search includes the two blanks of indentation, so the cut starts at the beginning of
        // the line and depends on the layout SettingsText writes. It ends before the closing root
        // tag, which leaves a complete document.
        const qsizetype from = older.indexOf(QByteArray("  <" + added.first().toLatin1() + ">"));
        const qsizetype to = older.indexOf("</Configuration>");
        QVERIFY(from > 0 && to > from);
        older.remove(from, to - from);
        QCOMPARE(topLevelNames(older).size(), SettingsWriteOrder().size() - added.size());

        Settings read;
        QVERIFY(ParseSettings(older, read));
        Settings expected = changed;
        const Settings defaults;
        if (added.contains(u"ProgrammerId")) {
            expected.ProgrammerId = defaults.ProgrammerId;
            expected.ProgrammerPort = defaults.ProgrammerPort;
            expected.ProgrammerBaudRate = defaults.ProgrammerBaudRate;
            expected.ProgrammerOptions = defaults.ProgrammerOptions;
        }
        // BuildJobs is in both rows, so it is reset without a condition.
        expected.BuildJobs = defaults.BuildJobs;
        compareAll(read, expected);
    }

    void roundTripOverEveryKey()
    {
        QTemporaryDir dir;
        // The folder sub does not exist yet, so writing must create it.
        const QString path = dir.filePath(QStringLiteral("sub/Quilor.xml"));
        Settings written = changedSettings();
        // A key the program does not know must survive with its children, and it is written after
        // all the known ones.
        written.Unknown = {{QStringLiteral("FutureKey"),
                            {},
                            {{QStringLiteral("Item"), QStringLiteral("kept"), {}}}}};
        QVERIFY(WriteSettingsFile(path, written));

        const QByteArray text = Test::readBytes(path);
        QStringList expected = SettingsWriteOrder();
        expected << QStringLiteral("FutureKey");
        QCOMPARE(topLevelNames(text), expected);
        // Backups is not in the read order, so comparing the settings read back says nothing about
        // it; the text itself is checked.
        QVERIFY(text.contains("<Backups>FALSE</Backups>"));
        QVERIFY(text.contains("<Configuration>"));

        compareAll(ReadSettingsFile(path), written);
    }

    void everyKeyIsReadAndWritten()
    {
        // The read order names every written key but Backups, each once.
        QStringList read = SettingsReadOrder();
        QStringList write = SettingsWriteOrder();
        // Checks that Backups comes first and takes it out, so that the remaining names can match
        // the read order. Both lists are then sorted, because only their content has to agree and
        // not their order.
        QCOMPARE(write.takeFirst(), QStringLiteral("Backups"));
        read.sort();
        write.sort();
        QCOMPARE(read, write);
        // Adding or removing a key means changing this number. The order is fetched again because
        // the local list has lost its first name.
        QCOMPARE(SettingsWriteOrder().size(), 35);
    }

    void truthValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 not a truth value
        QTest::newRow("TRUE") << "TRUE" << 1;
        QTest::newRow("YES") << "YES" << 1;
        QTest::newRow("Y") << "Y" << 1;
        QTest::newRow("lower true") << "true" << 1;
        QTest::newRow("FALSE") << "FALSE" << 0;
        QTest::newRow("NO") << "NO" << 0;
        QTest::newRow("N") << "N" << 0;
        QTest::newRow("blanks around") << "  no " << 0;
        QTest::newRow("number") << "1" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void truthValues()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const std::optional<bool> truth = ParseTruth(text);
        // Folds the optional into the numbers of the table: no value gives -1, false gives 0 and
        // true gives 1.
        QCOMPARE(truth ? int(*truth) : -1, expected);

        // A value that is not a truth value keeps the default.
        Settings s;
        QVERIFY(ParseSettings(
            "<Configuration><ScanAvrLibc>" + text.toUtf8() + "</ScanAvrLibc></Configuration>", s));
        // The default is true, so the rows with 0 prove that the text was used, and the rows with
        // -1 that it was ignored.
        QCOMPARE(s.ScanAvrLibc, expected == -1 ? true : bool(expected));
    }

    void badValuesKeepDefaults()
    {
        Settings s;
        // Parsing succeeds although single values are bad. One unknown name, Cloud, discards the
        // whole set and Line with it, while brackets, blanks and lower case are accepted in the
        // footer's set. In the list, elements not called Item are passed over and the order of the
        // rest is kept.
        QVERIFY(ParseSettings("<Configuration><JumpToLineColor>green</JumpToLineColor>"
                              "<PrintHeaderFrames>Line,Cloud</PrintHeaderFrames>"
                              "<PrintFooterFrames>[Box, shaded]</PrintFooterFrames>"
                              "<RecentFiles><Item>/a.c</Item><Other>x</Other><Item>/b.c</Item>"
                              "</RecentFiles></Configuration>",
                              s));
        QCOMPARE(s.JumpToLineColor, 14155755);
        QCOMPARE(s.PrintHeaderFrames, FrameSet());
        QCOMPARE(s.PrintFooterFrames, FrameKind::Box | FrameKind::Shaded);
        QCOMPARE(s.RecentFiles, QStringList({"/a.c", "/b.c"}));
    }

    void objectsKeepTheDefaultsOfPropertiesNotInTheFile()
    {
        Settings s;
        // The object in the file is laid over the default one. Left replaces its default, Right is
        // not mentioned and stays at 0.6, and the unknown Gap is appended, which makes one child
        // more than the default has.
        QVERIFY(ParseSettings("<Configuration><PrintMargins><Left>2</Left><Gap>3</Gap>"
                              "</PrintMargins><PrintFont><Name>Mono</Name></PrintFont>"
                              "<MarAttr><Background>255</Background></MarAttr></Configuration>",
                              s));
        const Settings defaults;
        QCOMPARE(s.PrintMargins.child(QStringLiteral("Left"))->text, QStringLiteral("2"));
        QCOMPARE(s.PrintMargins.child(QStringLiteral("Right"))->text, QStringLiteral("0.6"));
        QCOMPARE(s.PrintMargins.children.size(), defaults.PrintMargins.children.size() + 1);
        QCOMPARE(s.PrintMargins.children.last().name, QStringLiteral("Gap"));
        QCOMPARE(s.PrintFont.child(QStringLiteral("Name"))->text, QStringLiteral("Mono"));
        QCOMPARE(s.PrintFont.child(QStringLiteral("Height"))->text, QStringLiteral("-13"));
        QCOMPARE(s.MarAttr.child(QStringLiteral("Background"))->text, QStringLiteral("255"));
    }

    void brokenFilesGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random(4096, '\0');
        // The fixed seed gives the same bytes in every run, so a failure can be repeated.
        std::mt19937 generator(4);
        for (char &c : random)
            c = char(generator());
        const QByteArray whole = SettingsText(changedSettings());
        QTest::newRow("random bytes") << random;
        QTest::newRow("cut in half") << whole.left(whole.size() / 2);
        QTest::newRow("other root") << QByteArray("<Settings><iah>FALSE</iah></Settings>");
        // The first root is complete in itself and the fault comes after it, so what was gathered
        // up to there must be dropped again.
        QTest::newRow("two roots")
            << QByteArray("<Configuration><iah>FALSE</iah></Configuration><Configuration/>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one stray <") << whole.left(40) + '<' + whole.mid(40);
        // Replacing each x builds 100000 opening tags that are never closed. The next row closes
        // its 50000 levels properly and must be refused all the same, for its depth alone. Code
        // that went down one call per level could run out of stack on either.
        QTest::newRow("deep nesting") << QByteArray("<Configuration><iah>FALSE</iah>") +
                                             QByteArray(100000, 'x').replace("x", "<a>");
        QTest::newRow("deep well-formed nesting")
            << QByteArray("<Configuration><iah>FALSE</iah>") +
                   QByteArray(50000, 'x').replace("x", "<a>") +
                   QByteArray(50000, 'x').replace("x", "</a>") + "</Configuration>";
    }
    void brokenFilesGiveDefaults()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quilor.xml"));
        Test::writeBytes(path, bytes);
        // With this name already taken, the test also shows that the newly damaged file replaces
        // the older one.
        Test::writeBytes(path + QStringLiteral(".damaged"), "an older damaged file");
        QString notice;
        const Settings s = ReadSettingsFile(path, &notice);
        // The whole set must equal the defaults, unknown keys included, so nothing read before the
        // fault may remain.
        compareAll(s, Settings());
        // The damaged file is kept aside before anything could replace it, and the user is told
        // where; the next start finds no file and reads the defaults without a word.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(Test::readBytes(path + QStringLiteral(".damaged")), bytes);
        QVERIFY(notice.contains(QStringLiteral("could not be read")));
        QVERIFY(notice.contains(QStringLiteral("Quilor.xml.damaged")));
        // The first read moved the file away, so the second finds none and must leave the notice
        // empty.
        QString again;
        ReadSettingsFile(path, &again);
        QVERIFY(again.isEmpty());
    }

    void filesThatAreNoRegularFiles_data()
    {
        QTest::addColumn<QString>("target"); // what Quilor.xml is a link to
        QTest::newRow("a device that never ends") << "/dev/zero";
        QTest::newRow("a FIFO") << "fifo";
    }
    void filesThatAreNoRegularFiles()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        if (target == u"fifo") {
            // The name becomes a full path in the temporary folder, since a link to a bare name
            // would be resolved from the link's own folder and the FIFO is made by path. The
            // device is already absolute.
            target = dir.filePath(target);
            QCOMPARE(::mkfifo(target.toLocal8Bit().constData(), 0600), 0);
        }
        const QString path = dir.filePath(QStringLiteral("Quilor.xml"));
        QVERIFY(QFile::link(target, path));
        QString notice;
        // Merely returning is part of the test: reading the device to its end, or waiting for a
        // writer on the FIFO, would hang here.
        compareAll(ReadSettingsFile(path, &notice), Settings());
        QVERIFY(!notice.isEmpty());
        // The link itself is moved aside under the new name; copying what it points to could not
        // end.
        QVERIFY(QFileInfo(path + QStringLiteral(".damaged")).isSymLink());
    }

    void recentListsKeepTheirLength()
    {
        QByteArray many = "<Configuration><RecentFiles>";
        for (int i = 0; i < 1000000; ++i)
            many += "<Item>/p/f" + QByteArray::number(i) + ".c</Item>";
        many += "</RecentFiles></Configuration>";
        Settings s;
        QVERIFY(ParseSettings(many, s));
        // A million entries are cut to the limit while reading. The last one kept is f9, so it is
        // the first entries of the file that stay, f0 to f9, and not the last.
        QCOMPARE(s.RecentFiles.size(), kRecentListLimit);
        QCOMPARE(s.RecentFiles.last(), QStringLiteral("/p/f9.c"));
    }
};

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
