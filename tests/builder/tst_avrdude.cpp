/*
 * Checks, against the avrdude installed on the machine and against text held in the tests, how the
 * builder reads avrdude's lists, builds its command line and judges its output. initTestCase()
 * reads the catalog once, and the tests of port needs and part names use it as their reference, so
 * their results depend on that program. The remaining tests work on strings and lists:
 * AvrdudeOutputWatch is fed output in pieces, as it would arrive during a run, while
 * ProgramOutcomeOf() judges a finished one.
 */
#include "builder/avrdude.h"
#include "builder/avrdudeoutput.h"
#include "support/testsupport.h"

#include <QTest>

using namespace Quilor;

// addColumn and QFETCH carry these types in a QVariant, and the macro has to stand outside all
// namespaces.
Q_DECLARE_METATYPE(Quilor::ProgrammerSettings)
Q_DECLARE_METATYPE(Quilor::ProgramImages)

class TestAvrdude : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once, before the other tests; when the catalog cannot be read, the failure here
        // makes Qt Test skip them.
        Test::requireProgram(QStringLiteral("avrdude"));
        m_catalog = ReadAvrdudeCatalog();
        QVERIFY2(m_catalog.Error.isEmpty(), qPrintable(m_catalog.Error));
    }

    void catalogOfTheInstalledAvrdude()
    {
        // Whole entries are compared, identifier and description, so another wording in avrdude's
        // list fails here even when the identifier is known.
        QVERIFY(m_catalog.Parts.contains(AvrdudeEntry{"m328p", "ATmega328P"}));
        QVERIFY(m_catalog.Programmers.contains(
            AvrdudeEntry{"arduino", "Arduino for bootloader using STK500 v1 protocol"}));
        QVERIFY(m_catalog.Programmers.contains(
            AvrdudeEntry{"usbasp", "USBasp, http://www.fischl.de/usbasp/"}));
        // Identifiers must come out without the padding of avrdude's columns, and entries marked
        // as deprecated must have been left out.
        for (const AvrdudeEntry &entry : m_catalog.Parts + m_catalog.Programmers) {
            QVERIFY2(!entry.Id.isEmpty() && !entry.Id.contains(u' '), qPrintable(entry.Id));
            QVERIFY2(!entry.Description.startsWith(u"deprecated"), qPrintable(entry.Id));
        }
    }

    // Which programmers need a port, after avrdude's own list of those on USB; and which take
    // the option that makes a silent boot loader fail at once.
    void portAndQuickFail_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("portMissing");
        QTest::addColumn<QStringList>("quickFail");
        const QStringList once{"-x", "attempts=1"};
        QTest::newRow("arduino without port") << "arduino"
                                              << "" << true << once;
        QTest::newRow("arduino with port") << "arduino"
                                           << "/dev/ttyACM0" << false << once;
        QTest::newRow("stk500v2 without port") << "stk500v2"
                                               << "" << true << QStringList();
        QTest::newRow("stk500v2 on usb") << "stk500v2"
                                         << "usb" << false << QStringList();
        QTest::newRow("wiring refuses attempts") << "wiring"
                                                 << "/dev/ttyACM0" << false << QStringList();
        for (const char *usb :
             {"usbasp", "usbtiny", "avrisp2", "dragon_isp", "atmelice_updi", "jtag3", "pickit2"})
            QTest::newRow(usb) << usb << "" << false << QStringList();
    }
    void portAndQuickFail()
    {
        QFETCH(QString, id);
        QFETCH(QString, port);
        QFETCH(bool, portMissing);
        QFETCH(QStringList, quickFail);
        // The 0 and the empty list stand for no baud rate and no extra options; command_data()
        // expects them to add nothing to the command line.
        const ProgrammerSettings programmer{id, port, 0, {}};
        QCOMPARE(PortMissing(programmer, m_catalog), portMissing);
        // USB programmers are not asked: the probe would look for a device.
        if (portMissing || !port.isEmpty())
            QCOMPARE(QuickFailOptions(programmer), quickFail);
    }

    void usbProgrammersFromTheDump()
    {
        // Fields are separated by tabs. The id line must not add usbasp a second time, the serial
        // programmer must not appear, and the carriage return in the last line must not spoil the
        // word usb.
        const QString dump = QStringLiteral(".prog\tusbasp\tid\t\"usbasp\"\n"
                                            ".prog\tusbasp\tconnection_type\tusb\n"
                                            ".prog\tarduino\tconnection_type\tserial\n"
                                            ".prog\tusbtiny\tconnection_type\tusb\r\n");
        QCOMPARE(ParseAvrdudeUsbProgrammers(dump), (QStringList{"usbasp", "usbtiny"}));
    }

    void listingAroundTheEntries()
    {
        // The error line and the heading are no entries, ucr2 is dropped as deprecated, and the
        // two entries that stay must lose the padding before the equals sign and the carriage
        // return at the end.
        const QString listing =
            QStringLiteral("avrdude error: no part given\r\n"
                           "Valid parts are:\r\n"
                           "  ucr2       = deprecated, use 'uc3a0512'\r\n"
                           "  m8         = ATmega8\r\n"
                           "  xplainedpro_pdi    = Atmel AVR XplainedPro in PDI mode\r\n"
                           "\r\n");
        QCOMPARE(ParseAvrdudeList(listing),
                 (QList<AvrdudeEntry>{{"m8", "ATmega8"},
                                      {"xplainedpro_pdi", "Atmel AVR XplainedPro in PDI mode"}}));
    }

    void partForProcessor_data()
    {
        QTest::addColumn<QString>("processor");
        QTest::addColumn<QString>("part");
        // The expected identifiers shorten the family names: atmega becomes m, attiny t, atxmega
        // x, and at90s falls away, while avr128da28 stays whole. An avrdude identifier is accepted
        // as it is, and a processor without a part gives an empty string.
        QTest::newRow("mega") << "atmega328p"
                              << "m328p";
        QTest::newRow("letter case") << "ATMEGA328P"
                                     << "m328p";
        QTest::newRow("tiny") << "attiny85"
                              << "t85";
        QTest::newRow("xmega") << "atxmega128a1"
                               << "x128a1";
        QTest::newRow("AVR Dx") << "avr128da28"
                                << "avr128da28";
        QTest::newRow("classic") << "at90s8515"
                                 << "8515";
        QTest::newRow("avrdude's own id") << "m328p"
                                          << "m328p";
        QTest::newRow("unknown to avrdude") << "atmega999"
                                            << "";
        QTest::newRow("none") << ""
                              << "";
    }

    void partForProcessor()
    {
        QFETCH(QString, processor);
        QFETCH(QString, part);
        QCOMPARE(AvrdudePartFor(processor, m_catalog.Parts), part);
    }

    void command_data()
    {
        QTest::addColumn<ProgrammerSettings>("programmer");
        QTest::addColumn<ProgramImages>("images");
        QTest::addColumn<QStringList>("command");
        // The common start of each expected command. A row adds the port, baud rate and extra
        // options when set, in that order, and the -U operations last.
        const QStringList head{"avrdude", "-p", "m328p", "-c", "arduino"};
        QTest::newRow("flash only, avrdude's port")
            << ProgrammerSettings{"arduino", "", 0, {}} << ProgramImages{"blink.hex", "", u'i'}
            << head + QStringList{"-U", "flash:w:blink.hex:i"};
        QTest::newRow("port, baud rate and options")
            << ProgrammerSettings{"arduino", "/dev/ttyACM0", 115200, {"-V", "-B", "10"}}
            << ProgramImages{"blink.hex", "", u'i'}
            << head + QStringList{"-P", "/dev/ttyACM0",       "-b", "115200", "-V", "-B", "10",
                                  "-U", "flash:w:blink.hex:i"};
        QTest::newRow("with EEPROM, S-records")
            << ProgrammerSettings{"arduino", "", 0, {}}
            << ProgramImages{"blink.hex", "blink_eeprom.hex", u's'}
            << head + QStringList{"-U", "flash:w:blink.hex:s", "-U", "eeprom:w:blink_eeprom.hex:s"};
        // The command is a list of arguments, not a shell line, so the space, the colon and the
        // leading dash need no quoting. The first -U is the value of -P, the second the real
        // option.
        QTest::newRow("names that look like options stay values")
            << ProgrammerSettings{"arduino", "-U", 0, {}} << ProgramImages{"a:b -e.hex", "", u'r'}
            << head + QStringList{"-P", "-U", "-U", "flash:w:a:b -e.hex:r"};
    }

    void command()
    {
        QFETCH(ProgrammerSettings, programmer);
        QFETCH(ProgramImages, images);
        QFETCH(QStringList, command);
        QCOMPARE(AvrdudeCommand(programmer, QStringLiteral("m328p"), images), command);
    }

    void extraOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("refusal"); // a part of the message; empty when accepted
        QTest::newRow("none") << QStringList{} << "";
        // -vvq is three flags in one argument, so the check has to go through it letter by letter.
        QTest::newRow("flags") << QStringList{"-V", "-e", "-F", "-vvq"} << "";
        QTest::newRow("values apart and attached")
            << QStringList{"-B", "10", "-B10", "-x", "attempts=3", "-C", "+my.conf"} << "";
        // -x takes the next argument as its value, whatever that looks like. In the group -vU
        // below, v takes none, so the U counts as an option and is refused.
        QTest::newRow("a value that looks like -U") << QStringList{"-x", "-Ueeprom"} << "";
        QTest::newRow("memory operation") << QStringList{"-U", "lfuse:w:0xff:m"} << "-U is not";
        QTest::newRow("memory operation attached")
            << QStringList{"-Ueeprom:w:x.hex:i"} << "-U is not";
        QTest::newRow("memory operation in a group")
            << QStringList{"-vU", "flash:r:/tmp/x:i"} << "-U is not";
        // The programmer and the port have settings of their own, from which command_data()
        // expects -c and -P; a second one among the extra options is refused.
        QTest::newRow("programmer twice") << QStringList{"-c", "usbasp"} << "-c is not";
        QTest::newRow("port twice") << QStringList{"-P/dev/ttyS0"} << "-P is not";
        QTest::newRow("terminal mode") << QStringList{"-t"} << "-t is not";
        QTest::newRow("log file") << QStringList{"-l", "/tmp/log"} << "-l is not";
        QTest::newRow("value missing") << QStringList{"-V", "-B"} << "-B needs a value";
        QTest::newRow("not an option")
            << QStringList{"flash:w:x.hex"} << "is not an avrdude option";
        QTest::newRow("end of options") << QStringList{"--"} << "is not an avrdude option";
        QTest::newRow("unknown letter") << QStringList{"-Z"} << "no option -Z";
    }

    void extraOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, refusal);
        const QString message = CheckProgrammerOptions(options);
        if (refusal.isEmpty())
            QCOMPARE(message, QString());
        else
            QVERIFY2(message.contains(refusal), qPrintable(message));
    }

    void optionsAsText_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringList{"-B", "10", "-V"} << "-B 10 -V";
        // A value with a space is put in quotes, and a quote inside it is written as three. The
        // four at the end are therefore three for the quote after hi and one that closes the
        // value.
        QTest::newRow("space and quote")
            << QStringList{"-x", "a b", "-C", "say \"hi\""} << R"(-x "a b" -C "say """hi"""")";
        QTest::newRow("none") << QStringList{} << "";
    }

    void optionsAsText()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QCOMPARE(ProgrammerOptionsText(options), text);
        QCOMPARE(ProgrammerOptionsFromText(text), options);
    }

    void progress_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("percent");
        // A full bar is 50 marks, so each mark is worth 2 percent: two pieces of 5 marks give 20,
        // and 3 marks give 6.
        const QString full(50, u'#');
        QTest::newRow("no bar yet")
            << QStringList{"avrdude: writing 454 bytes flash ...\n"} << "" << 0;
        QTest::newRow("bar growing on a pipe")
            << QStringList{"\nWriting | ", "#####", "#####"} << "Writing" << 20;
        QTest::newRow("bar split inside its name")
            << QStringList{"Rea", "ding | ###"} << "Reading" << 6;
        QTest::newRow("bar completed")
            << QStringList{"Writing | " + full, " | 100% 0.01s\n"} << "Writing" << 100;
        // 12 marks alone would make 24 percent; the expected 25 is the number printed after the
        // bar.
        QTest::newRow("bar cut short")
            << QStringList{"Writing | ############" + QString(38, u'-') + " | 25% 5.01s\n\n"}
            << "Writing" << 25;
        // On a terminal the bar is redrawn after a carriage return; the last drawing in the piece
        // counts, 40 and not 8.
        QTest::newRow("bar redrawn on a terminal")
            << QStringList{"Writing | ####      | 8% 0.01s\rWriting | ####################  "
                           "     | 40% 0.12s"}
            << "Writing" << 40;
        // The finished Writing bar must not leave its 100 behind: the new bar starts from its own
        // marks, and one of them gives 2.
        QTest::newRow("verify after write")
            << QStringList{"Writing | " + full + " | 100% 0.01s\n\n",
                           "avrdude: verifying flash\n\nReading | #"}
            << "Reading" << 2;
    }

    void progress()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, phase);
        QFETCH(int, percent);
        // One watch takes the pieces of a row in order, since a bar or its name may be cut in the
        // middle. None of these rows may pass for a silent device.
        AvrdudeOutputWatch watch;
        for (const QString &piece : pieces)
            watch.Feed(piece);
        QCOMPARE(watch.Phase(), phase);
        QCOMPARE(watch.Percent(), percent);
        QVERIFY(!watch.DeviceSilent());
    }

    void silentDevice_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<bool>("silent");
        const QString report = QStringLiteral("avrdude error: programmer is not responding\n");
        // Five copies of the same piece, but no bar has appeared yet, so the reports do not count
        // as silence.
        QTest::newRow("not yet in step: avrdude decides")
            << QStringList(5, "avrdude warning: attempt 1 of 10: not in sync\n" + report) << false;
        QTest::newRow("stopped in mid-write")
            << QStringList{"Writing | ######---- | 12% 5.01s\n", report, report, report} << true;
        // Four reports in all, but two before and two after the bar moved from 6 to 8 percent. A
        // move starts the count anew, and two in a row are not enough, while the three of the row
        // above are.
        QTest::newRow("the bar moved in between")
            << QStringList{"Writing | ### | 6% 1.00s\n",  report, report,
                           "Writing | #### | 8% 2.00s\n", report, report}
            << false;
    }

    void silentDevice()
    {
        QFETCH(QStringList, pieces);
        QFETCH(bool, silent);
        AvrdudeOutputWatch watch;
        for (const QString &piece : pieces)
            watch.Feed(piece);
        QCOMPARE(watch.DeviceSilent(), silent);
    }

    void outcome_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("deviceSilent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorLine");
        QTest::addColumn<int>("logLine");
        // This line looks like an error but also comes with a successful run, as the next row
        // shows, so it must not be picked as the cause of a failure.
        const QString modemLine = QStringLiteral(
            "avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device\n");
        QTest::newRow("written and verified")
            << modemLine + "\navrdude: 454 bytes of flash verified\n" + modemLine +
                   "\navrdude done.  Thank you.\n\n 0"
            << false << false << "Done."
            << "" << 0;
        QTest::newRow("no such port")
            << "avrdude OS error: cannot open port /dev/ttyNOPE: No such file or directory\n"
               "avrdude error: unable to open programmer arduino on port /dev/ttyNOPE\n\n"
               "avrdude done.  Thank you.\n\n 1"
            << false << false << "Programming failed."
            << "avrdude OS error: cannot open port /dev/ttyNOPE: No such file or directory" << 1;
        QTest::newRow("device never answered, past the modem lines")
            << modemLine + modemLine +
                   "avrdude error: programmer is not responding\n"
                   "avrdude warning: attempt 1 of 10: not in sync: resp=0x00\n 1"
            << false << false << "Programming failed."
            << "avrdude error: programmer is not responding" << 3;
        QTest::newRow("ended for a silent device")
            << "Writing | ### | 6% 5.01s\navrdude error: programmer is not responding\n 1" << false
            << true << "Programming failed."
            << "avrdude error: programmer is not responding" << 2;
        QTest::newRow("failed without an error line")
            << "avrdude: something odd\n\n 1" << false << false << "Programming failed."
            << "avrdude: something odd" << 1;
        // Cancelling wins over the exit code 1: the text is Aborted, and no error line is given.
        QTest::newRow("cancelled") << "Writing | ####\n 1" << true << false << "Aborted"
                                   << "" << 0;
    }

    void outcome()
    {
        QFETCH(QString, output);
        QFETCH(bool, cancelled);
        QFETCH(bool, deviceSilent);
        QFETCH(QString, text);
        QFETCH(QString, errorLine);
        QFETCH(int, logLine);
        // The rows hold the log's text: the output, then the exit code on a line of its own.
        const qsizetype cut = output.lastIndexOf(u'\n') + 1;
        // `cut` is the position after the last line break, so the output keeps its final newline,
        // and the rest, such as " 1", is trimmed and becomes the exit code 1.
        const CapturedRun run{output.left(cut), RunEnd::Exited, output.mid(cut).trimmed().toInt()};
        const ProgramOutcome result = ProgramOutcomeOf(run, cancelled, deviceSilent);
        QCOMPARE(result.Outcome.Text, text);
        // A cancelled run counts as failed too, since its text is Aborted.
        QCOMPARE(result.Outcome.Failed, text != u"Done.");
        QCOMPARE(result.ErrorLine, errorLine);
        // Line and page are checked for failed programming alone; the 0 in the other rows is a
        // filler.
        if (text == u"Programming failed.") {
            QCOMPARE(result.Outcome.LogLine, logLine);
            QCOMPARE(result.Outcome.Page, BottomPage::Log);
        }
    }

private:
    AvrdudeCatalog m_catalog;
};

// No application object is created, so the functions called here have to do their work without
// one.
QTEST_APPLESS_MAIN(TestAvrdude)
#include "tst_avrdude.moc"
