// Character counts from the start of the text, answered from the control's line index.
//
// QScintilla's Qt layer turns byte positions into character offsets for the accessibility
// interface with SCI_COUNTCHARACTERS from position 0, and offsets back into positions with
// SCI_POSITIONRELATIVE from position 0. It does so on every insertion and deletion (whether or
// not an assistive tool listens), on every caret or selection change once a reader has asked for
// the editor, and for every query a reader makes. Scintilla answers both messages by walking the
// text from the start, so deep in a large file each typed key walked megabytes.
//
// The Qt layer sends every message through the exported QsciScintillaBase::SendScintilla, so the
// definition below takes those calls (the program's own definition comes first in the dynamic
// linker's search) and hands everything to the library's own, except those two counts from 0
// past the first lines: they are split at the line start, where Scintilla's line character index
// (kept current by Scintilla on every edit) gives the count before the line, and only the rest
// of the line is walked. The answers are the library's own, character for character, so the
// accessibility interface reads text, caret and selection as before.

#include "editor/ui/characterindex.h"

#include <Qsci/qsciscintillabase.h>

#include <QtGlobal>

#include <dlfcn.h>

namespace {

using SendFunction = long (*)(const QsciScintillaBase *, unsigned int, unsigned long, long);

SendFunction librarySend()
{
    static const SendFunction send = [] {
        auto found = reinterpret_cast<SendFunction>(
            dlsym(RTLD_NEXT, "_ZNK17QsciScintillaBase13SendScintillaEjml"));
        if (!found)
            qFatal("QScintilla's SendScintilla(unsigned int, unsigned long, long) is missing");
        return found;
    }();
    return send;
}

// Counting this many lines from the start costs less than keeping an index for the text.
constexpr long kLinesCountedFromStart = 100;

constexpr unsigned long kCharacters = QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32;

// Scintilla keeps the index only for UTF-8 text; it is made at the first deep count and kept
// for the document's life.
bool hasCharacterIndex(const QsciScintillaBase *control, SendFunction send)
{
    if (send(control, QsciScintillaBase::SCI_GETLINECHARACTERINDEX, 0, 0) & kCharacters)
        return true;
    send(control, QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, kCharacters, 0);
    return send(control, QsciScintillaBase::SCI_GETLINECHARACTERINDEX, 0, 0) & kCharacters;
}

long charactersBefore(const QsciScintillaBase *control, SendFunction send, long position)
{
    const long line = send(control, QsciScintillaBase::SCI_LINEFROMPOSITION,
                           static_cast<unsigned long>(position), 0);
    if (line < kLinesCountedFromStart || !hasCharacterIndex(control, send))
        return send(control, QsciScintillaBase::SCI_COUNTCHARACTERS, 0, position);
    const long lineStart =
        send(control, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line), 0);
    return send(control, QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
                static_cast<unsigned long>(line), kCharacters) +
           send(control, QsciScintillaBase::SCI_COUNTCHARACTERS,
                static_cast<unsigned long>(lineStart), position);
}

// Past the end the library's answer is 0, and walking the last line gives that too.
long positionOfCharacter(const QsciScintillaBase *control, SendFunction send, long offset)
{
    if (offset <= 0 ||
        send(control, QsciScintillaBase::SCI_GETLINECOUNT, 0, 0) <= kLinesCountedFromStart ||
        !hasCharacterIndex(control, send))
        return send(control, QsciScintillaBase::SCI_POSITIONRELATIVE, 0, offset);
    const long line = send(control, QsciScintillaBase::SCI_LINEFROMINDEXPOSITION,
                           static_cast<unsigned long>(offset), kCharacters);
    const long lineStart =
        send(control, QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line), 0);
    const long lineOffset = send(control, QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
                                 static_cast<unsigned long>(line), kCharacters);
    return send(control, QsciScintillaBase::SCI_POSITIONRELATIVE,
                static_cast<unsigned long>(lineStart), offset - lineOffset);
}

} // namespace

void Quilor::MakeCharacterIndex(QsciScintillaBase *control)
{
    const SendFunction send = librarySend();
    if (send(control, QsciScintillaBase::SCI_GETLINECOUNT, 0, 0) > kLinesCountedFromStart)
        hasCharacterIndex(control, send);
}

long QsciScintillaBase::SendScintilla(unsigned int msg, unsigned long wParam, long lParam) const
{
    const SendFunction send = librarySend();
    if (wParam == 0 && msg == SCI_COUNTCHARACTERS)
        return charactersBefore(this, send, lParam);
    if (wParam == 0 && msg == SCI_POSITIONRELATIVE)
        return positionOfCharacter(this, send, lParam);
    return send(this, msg, wParam, lParam);
}
