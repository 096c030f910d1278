#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Quilor {

// A file's text with changes that were never saved, in the bytes a save would write.
struct UnsavedText
{
    QString Name; // the file's full path, or a New File tab's caption
    QByteArray Bytes;
};

struct KeptText
{
    QString Name;
    QString KeptAs; // empty when it could not be written
    QString Error;  // why not
};

// Writes each text into `folder` as a file of its own, named after the file and the time (`main.c`
// becomes `main-20270104-102030.c`, with a number added when that name is taken). Nothing that
// exists is replaced, and the files the texts belong to are not touched: a text nobody chose to
// save is no reason to change them.
QList<KeptText> KeepUnsavedTexts(const QString &folder, const QList<UnsavedText> &texts,
                                 const QDateTime &when);

// The lines that tell the user where each text went (or that it was lost, and why).
QString KeptTextsNote(const QList<KeptText> &kept);

} // namespace Quilor
