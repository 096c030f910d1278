#pragma once

#include "shell/regularfile.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quilor {

// Turns one C file into the coarse token stream the statement parser reads: whole argument
// lists, preprocessor lines, qualified names and array declarators are single tokens; literals,
// initialisers and comments are dropped. Texts are bytes as the file holds them.
class TCppTokenizer
{
public:
    using TLogTokenEvent = std::function<void(const QString &Msg)>;
    using TProgressEvent = std::function<void(const QString &FileName, int Total, int Current)>;

    // A stored token text never exceeds this many bytes.
    static constexpr int kMaxTokenLength = 255;

    bool LogTokens = false;
    TLogTokenEvent OnLogToken;
    TProgressEvent OnProgress;

    // Why a file was not scanned.
    struct TReadRefusal
    {
        ReadFailure Failure;
        QString Reason;
    };
    // Loads, scans and releases a file. A missing, unreadable, empty or too large file (over
    // kMaxSourceFileBytes), or one that is no regular file, is logged and leaves the token list
    // as it was; all but the empty one give the reason.
    std::optional<TReadRefusal> ScanFile(const QString &FileName);
    // Scans a NUL-terminated text that the caller keeps; null does nothing.
    void ScanText(const char *Source);
    void ClearTokens();

    // After a scan the last token is the end marker, whose text is one NUL byte. Indices must be
    // within 0..Count()-1.
    int Count() const { return int(m_tokens.size()); }
    QByteArrayView Text(int Index) const
    {
        const Token &t = m_tokens[size_t(Index)];
        return {m_pool.get() + t.Offset, qsizetype(t.Length)};
    }
    int Line(int Index) const { return m_tokens[size_t(Index)].Line; }

    // The token list as text, one token per line with its line number, for dumps and tests.
    QString Dump() const;

private:
    struct Token
    {
        size_t Offset;
        quint32 Length;
        int Line;
    };

    void log(const QString &msg) const;
    void advance();
    void advanceOnto();
    void skipBlanks();
    void skipInitializer();
    void skipLiteral(char quote);
    void skipGroup(char open, char close);
    void skipBlockComment();
    void skipToLineEnd();
    void countLines();
    bool nextToken();
    void readWord(bool joinBrackets, bool skipBraces);
    void appendToken(const char *text, size_t length, int line, bool mayHoldBreaks);
    char *poolSpace(size_t bytes);
    void setToken(const char *text, size_t length, bool mayHoldBreaks = true)
    {
        m_tokenText = text;
        m_tokenLength = length;
        m_tokenMayHoldBreaks = mayHoldBreaks;
    }

    std::vector<Token> m_tokens;
    // The texts of all tokens, back to back.
    std::unique_ptr<char[]> m_pool;
    size_t m_poolSize = 0;
    size_t m_poolCapacity = 0;

    // Scanning state, valid during one scan.
    const char *m_text = nullptr;
    const char *m_pos = nullptr;
    const char *m_linePos = nullptr;
    int m_line = 1;
    // The raw text of the token just read: in the scanned text, or in m_raw when it was built.
    const char *m_tokenText = nullptr;
    size_t m_tokenLength = 0;
    bool m_tokenMayHoldBreaks = true;
    bool m_lineWasJoined = false;
    // The last template argument scan: from where, and the stop (or NUL) it ended on.
    const char *m_templateFrom = nullptr;
    const char *m_templateEnd = nullptr;
    std::string m_raw;
    std::string m_joined;
    static constexpr size_t kKeptBufferSize = size_t(4) << 20;
    std::unique_ptr<char[]> m_fileBuffer;
    size_t m_fileCapacity = 0;
};

// Token bytes as text: UTF-8 when they are valid UTF-8, else Latin-1, so no byte is lost.
QString TokenString(QByteArrayView bytes);

} // namespace Quilor
