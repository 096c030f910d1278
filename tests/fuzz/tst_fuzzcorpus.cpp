// Replays the fuzz targets' seed corpora, so the normal suite runs every target without clang.

#include "fuzztargets.h"

#include <QDir>
#include <QTest>

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestFuzzCorpus::replay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("file");
    const QDir corpus(QStringLiteral(QUILOR_SOURCE_DIR "/tests/fuzz/corpus"));
    for (const QString &target : {QStringLiteral("cache"), QStringLiteral("tokenizer"),
                                  QStringLiteral("parser"), QStringLiteral("elf")}) {
        const QDir dir(corpus.filePath(target));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        // A folder that is absent or empty lists no files and would add no rows, so its target
        // would go unrun unnoticed. This turns that into a failure.
        QVERIFY2(!files.isEmpty(), qPrintable(target));
        for (const QString &file : files)
            QTest::addRow("%s/%s", qPrintable(target), qPrintable(file))
                << target << dir.filePath(file);
    }
}

void TestFuzzCorpus::replay()
{
    QFETCH(QString, target);
    QFETCH(QString, file);
    QFile input(file);
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QByteArray bytes = input.readAll();
    // Points into `bytes`, which has to stay alive until the target returns.
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    // The names are those listed in replay_data(). Whatever is not cache, tokenizer or elf goes to
    // the parser, so a new target needs its own branch here as well as its name there.
    if (target == QLatin1String("cache"))
        QVERIFY(Quilor::Fuzz::Cache(data, size));
    else if (target == QLatin1String("tokenizer"))
        QVERIFY(Quilor::Fuzz::Tokenizer(data, size));
    else if (target == QLatin1String("elf"))
        QVERIFY(Quilor::Fuzz::Elf(data, size));
    else
        QVERIFY(Quilor::Fuzz::Parser(data, size));
}

QTEST_APPLESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
