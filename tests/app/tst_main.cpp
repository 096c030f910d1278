#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The program's own options, answered without a display: no window may be needed to read them.
class tst_Main : public QObject
{
    Q_OBJECT

private slots:
    void optionsWithoutDisplay_data();
    void optionsWithoutDisplay();
};

void tst_Main::optionsWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a pattern for the whole of stdout
    QTest::addColumn<QString>("err"); // and of stderr

    const QString usage = QStringLiteral("Usage: quilor \\[PROJECT\\.qlr\\]\n(.*\n)+");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << "";
    QTest::newRow("--help after a project")
        << QStringList{"blink.qlr", "--help"} << 0 << usage << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Quilor \\d+\\.\\d+\\.\\d+\n"
                               << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "quilor: unknown option --bogus\n" + usage;
    QTest::newRow("unknown option after a project")
        << QStringList{"blink.qlr", "--verbose"} << 2 << ""
        << "quilor: unknown option --verbose\n" + usage;
}

void tst_Main::optionsWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess quilor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    quilor.setProcessEnvironment(env);
    quilor.start(QStringLiteral(QUILOR_EXECUTABLE), args);
    QVERIFY(quilor.waitForFinished(30000));
    QCOMPARE(quilor.exitStatus(), QProcess::NormalExit);
    QTEST(quilor.exitCode(), "exitCode");
    const auto matches = [](const QString &pattern, const QByteArray &text) {
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
            .match(QString::fromUtf8(text))
            .hasMatch();
    };
    const QByteArray printed = quilor.readAllStandardOutput();
    const QByteArray complained = quilor.readAllStandardError();
    QVERIFY2(matches(out, printed), printed.constData());
    QVERIFY2(matches(err, complained), complained.constData());
}

QTEST_APPLESS_MAIN(tst_Main)

#include "tst_main.moc"
