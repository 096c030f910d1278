#pragma once

#include "support/testsupport.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace Quilor::Test {

// Links tests/data/<source> for `cpu` into `folder`/<output> with avr-gcc; `options` are added to
// the command line (-D settings, linker options). Returns the image's path, or an empty string
// with the compiler's messages in `messages`.
inline QString linkFirmware(const QString &folder, const QString &source, const QString &cpu,
                            const QString &output, const QStringList &options = {},
                            QByteArray *messages = nullptr)
{
    const QString elf = QDir(folder).filePath(output);
    const ProcessResult run =
        runProgram(QStringList{QStringLiteral("avr-gcc"), u"-mmcu=" + cpu, QStringLiteral("-Os")} +
                   options + QStringList{dataPath(source), QStringLiteral("-o"), elf});
    if (messages)
        *messages = run.out + run.err;
    return run.exitCode == 0 ? elf : QString();
}

// tests/data/simulator/<name>.c: a test firmware for the simulator.
inline QByteArray SimulatorSource(const char *name)
{
    return readBytes(dataPath(QStringLiteral("simulator/%1.c").arg(QLatin1StringView(name))));
}

// The simulator's test project (an atmega328p at 16 MHz) in a folder of its own, with `source`
// as its one file, firmware.c, and, when given, another processor.
class FirmwareProject
{
public:
    explicit FirmwareProject(const QByteArray &source, const QByteArray &cpu = {})
    {
        QByteArray project = readBytes(dataPath(QStringLiteral("simulator/firmware.qlr")));
        if (!cpu.isEmpty())
            project.replace("<type>atmega328p</type>", QByteArray("<type>" + cpu + "</type>"));
        writeBytes(path(QStringLiteral("firmware.qlr")), project);
        writeBytes(path(QStringLiteral("firmware.c")), source);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString project() const { return path(QStringLiteral("firmware.qlr")); }
    QString elf() const { return path(QStringLiteral("firmware.elf")); }

    QTemporaryDir dir;
};

} // namespace Quilor::Test
