#include "editor/ui/avrlexer.h"
#include "editor/ui/editcontrol.h"
#include "support/pdftext.h"
#include "support/testsupport.h"
#include "tools/ui/sourceprinter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Quilor;
using namespace Quilor::Test;

class TestSourcePrinter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir{QStringLiteral("/tmp/pp/x")};
    bool m_keep = [this] { m_dir.setAutoRemove(false); return true; }();

    QString printToPdf(const EditControl &edit, const PrintSettings &settings,
                       const PrintRequest &request, int *pages = nullptr)
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("out%1.pdf").arg(++n));
        SourcePrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const int count = printer.PrintText(edit, settings, request);
        if (pages)
            *pages = count;
        return path;
    }

private slots:
    void blink()
    {
        EditControl edit;
        QVERIFY(edit.LoadFromFile(QStringLiteral(QUILOR_SOURCE_DIR "/examples/blink/main.c")));
        PrintSettings settings;
        int count = 0;
        const QStringList pages = pdfPages(printToPdf(edit, settings, {QStringLiteral("/x/main.c")}, &count));
        qDebug().noquote() << pages;
        QCOMPARE(count, 1);
    }
};

QTEST_MAIN(TestSourcePrinter)
#include "tst_sourceprinter.moc"
