#include "insight/textpool.h"

#include <QTest>

#include <type_traits>

using namespace Quilor;

class TestTextPool : public QObject
{
    Q_OBJECT

private slots:
    void textsComeBack_data();
    void textsComeBack();
    void manyTexts();
    void apartTextsAreNotFound();
};

void TestTextPool::textsComeBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ascii");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("ascii") << QStringLiteral("unsigned char") << true;
    QTest::newRow("latin-1") << QStringLiteral("caf\u00e9") << false;
    QTest::newRow("wide") << QStringLiteral("\u540d\u524d") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false;
    QTest::newRow("long") << QString(5000, u'x') << true;
}

void TestTextPool::textsComeBack()
{
    QFETCH(QString, text);
    QFETCH(bool, ascii);
    TTextPool pool;
    pool.Add(QStringLiteral("other"));
    const quint32 id = pool.Add(text);
    QCOMPARE(pool.Text(id), text);
    QCOMPARE(pool.Add(QString(text)), id);
    QCOMPARE(pool.Find(text), qint64(id));
    QVERIFY(pool.Equals(id, text));
    // Read in place, after a text of odd length: two-byte text is aligned for UTF-16.
    const QAnyStringView view = pool.View(id);
    QCOMPARE(view.toString(), text);
    view.visit([](auto chars) {
        if constexpr (std::is_same_v<decltype(chars), QStringView>)
            QCOMPARE(quintptr(chars.data()) % alignof(char16_t), quintptr(0));
    });
    // Equal but for the last character, or one character longer.
    if (!text.isEmpty())
        QVERIFY(!pool.Equals(id, QString(text.chopped(1) + QChar(text.back().unicode() ^ 1))));
    QVERIFY(!pool.Equals(id, QString(text + u'x')));
    QCOMPARE(pool.Ascii(id).has_value(), ascii);
    if (ascii)
        QCOMPARE(pool.Ascii(id)->toByteArray(), text.toLatin1());
    // The same characters as Latin-1 and as two-byte text are one text.
    if (!text.isEmpty() && text.front().unicode() <= 0xFF)
        QCOMPARE(pool.Add(QString::fromLatin1(text.toLatin1())), id);
}

// Enough texts to grow the table many times: each keeps its number and its characters.
void TestTextPool::manyTexts()
{
    TTextPool pool;
    QList<quint32> ids;
    for (int i = 0; i < 100000; ++i)
        ids << pool.Add(QString::number(i * 7919));
    for (int i = 0; i < 100000; i += 997) {
        QCOMPARE(pool.Find(QString::number(i * 7919)), qint64(ids[i]));
        QCOMPARE(pool.Text(ids[i]), QString::number(i * 7919));
    }
    QCOMPARE(pool.Find(QStringLiteral("-1")), -1);
    pool.Clear();
    QCOMPARE(pool.Find(QStringLiteral("0")), -1);
}

void TestTextPool::apartTextsAreNotFound()
{
    TTextPool pool;
    const quint32 apart = pool.AddAsciiApart("name");
    QCOMPARE(pool.Text(apart), QStringLiteral("name"));
    QCOMPARE(pool.Find(u"name"), -1);
    // Compared in place, a text kept apart is still the text it is.
    QVERIFY(pool.Equals(apart, u"name"));
    const quint32 listed = pool.AddAscii("name");
    QVERIFY(listed != apart);
    QCOMPARE(pool.Add(u"name"), listed);
    QVERIFY(pool.AddAsciiApart("name") != apart);
}

QTEST_APPLESS_MAIN(TestTextPool)
#include "tst_textpool.moc"
