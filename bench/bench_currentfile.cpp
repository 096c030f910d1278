// The progress window's current-file lookup on many files and many lines: every piece of output
// is matched against the project's file names. Prints the time per 1 000 lines and the total.
//
// usage: bench_currentfile [FILES] [LINES]   (default 40000 each)

#include "builder/filenamematcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 40000;
    const int lines = argc > 2 ? QByteArray(argv[2]).toInt() : 40000;
    QStringList names;
    for (int i = 0; i < files; ++i)
        names << QStringLiteral("module%1.c").arg(i);
    QStringList output;
    for (int i = 0; i < lines; ++i)
        output << QStringLiteral("avr-gcc -mmcu=atmega328p -Os -c src/module%1.c -o src/module%1.o")
                      .arg((i * 7919) % (2 * files));

    QElapsedTimer clock;
    clock.start();
    const Quilor::FileNameMatcher matcher(names);
    const qint64 prepared = clock.nsecsElapsed();
    int found = 0;
    for (const QString &line : std::as_const(output))
        found += matcher.FirstIn(line).isEmpty() ? 0 : 1;
    const qint64 total = clock.nsecsElapsed();
    QTextStream(stdout) << files << " files, " << lines << " lines (" << found
                        << " naming a file): prepared in " << prepared / 1000000 << " ms, "
                        << "all lines in " << total / 1000000 << " ms\n";
    return 0;
}
