/*
 * Checks the table model that shows build messages, one row each, followed by an empty last row.
 * cells reads a fixed list through the model, and listChanges follows one model from its empty
 * start through setting, appending and clearing. Both read the displayed text with rowText, which
 * joins the cells of a row.
 */
#include "builder/messagemodel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Quilor;

namespace {

const QList<BuildMessage> kTwo{
    {MessageKind::Error, 12, "main.c", "'x' undeclared (first use in this function)"},
    {MessageKind::Warning, std::nullopt, "link", "cannot find entry symbol _start"},
};

// A row as "KIND|LINE|FILE|MESSAGE", read through the model.
QString rowText(const MessageModel &model, int row)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells << model.index(row, column).data().toString();
    return cells.join(u'|');
}

} // namespace

class TestMessageModel : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void listChanges();
};

void TestMessageModel::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("error with a line")
        << 0 << "E|12|main.c|'x' undeclared (first use in this function)";
    // A message without a line number shows n/a, unlike the empty last row, whose cells are all
    // blank.
    QTest::newRow("link warning") << 1 << "W|n/a|link|cannot find entry symbol _start";
    QTest::newRow("empty last row") << 2 << "|||";
}

void TestMessageModel::cells()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    MessageModel model;
    model.SetMessages(kTwo);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(rowText(model, row), text);
    // For row 2 the index is past the end of kTwo, and value() then gives a default BuildMessage,
    // which is what the empty row must return.
    QCOMPARE(model.MessageAt(row), kTwo.value(row));
    QVERIFY(model.flags(model.index(row, 2)).testFlag(Qt::ItemIsSelectable));
    QVERIFY(!model.flags(model.index(row, 2)).testFlag(Qt::ItemIsEditable));
    QStringList titles;
    for (int column = 0; column < 4; ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({" ", "Line", "File", "Message  "}));
}

void TestMessageModel::listChanges()
{
    MessageModel model;
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(rowText(model, 0), QStringLiteral("|||"));

    // The build's list is shown as it is, not copied.
    model.SetMessages(kTwo);
    // Equal data pointers prove that the model shares the list's storage; equal contents alone
    // would not.
    QCOMPARE(model.Messages().constData(), kTwo.constData());

    // A new message goes before the empty last row.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.Append({MessageKind::Found, 7, "drivers/uart.h", "void uart_putc(char c);"});
    QCOMPARE(inserted.count(), 1);
    // First and last inserted row are both 2: the new message takes the place of the empty row,
    // which moves to 3.
    QCOMPARE(inserted[0][1].toInt(), 2);
    QCOMPARE(inserted[0][2].toInt(), 2);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(rowText(model, 2), QStringLiteral("F|7|drivers/uart.h|void uart_putc(char c);"));
    QCOMPARE(rowText(model, 3), QStringLiteral("|||"));
    // Appending has to detach the model's list from the shared storage, so the caller's list keeps
    // its two messages.
    QCOMPARE(kTwo.size(), 2);

    model.Clear();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.MessageAt(0), BuildMessage{});
    // Row 1 no longer exists, so the index is invalid and its data is an invalid QVariant rather
    // than an empty text.
    QVERIFY(!model.index(1, 0).data().isValid());
}

QTEST_APPLESS_MAIN(TestMessageModel)

#include "tst_messagemodel.moc"
