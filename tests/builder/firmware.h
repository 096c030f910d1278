#pragma once

#include "support/testsupport.h"

#include <QDir>
#include <QStringList>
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

} // namespace Quilor::Test
