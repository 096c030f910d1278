#pragma once

#include "insight/cppparser.h"
#include "insight/cpptokenizer.h"
#include "project/parserlink.h"

#include <QObject>

namespace Quilor {

// The program's one C parser with its tokenizer, as the project and the editors reach it. The
// parser calls one handler per event; here each event is a signal, so the browsers, the header
// scan and the code hints can all follow the same parser.
class ParserEngine : public QObject, public ParserLink
{
    Q_OBJECT

public:
    explicit ParserEngine(QObject *parent = nullptr);
    ~ParserEngine() override;

    TCppParser &Parser() { return m_parser; }
    const TCppParser &Parser() const { return m_parser; }
    TCppTokenizer &Tokenizer() { return m_tokenizer; }
    // The statements in list order; valid until the next parse, refresh, clear or load.
    const TStatementList &Statements() const { return m_parser.Statements(); }

    // Writes every statement to the cache file; from then on they all count as cached.
    bool SaveCacheFile(const QString &path);

    void ClearStatements(bool keepCache) override;
    void LoadCacheFile(const QString &path) override;
    void QueueFile(const QString &path, bool isProjectFile) override;
    void ParseQueue() override;
    void RefreshFile(const QString &path, bool isProjectFile, bool onlyIfChanged,
                     bool updateView) override;
    bool IsFileScanned(const QString &path) const override;

signals:
    // The statement list is about to change; views must not read it until `updated`.
    void busy();
    void updated();
    void startParsing();
    void endParsing();
    // A file of the queue is about to be parsed: `total` files are still queued. ("", 0, 0) at
    // the end of a batch.
    void totalProgress(const QString &fileName, int total, int current);
    // A file that is there was not parsed; `reason` says why ("larger than 256 MB").
    void fileSkipped(const QString &fileName, const QString &reason);

private:
    TCppTokenizer m_tokenizer;
    TCppParser m_parser;
};

} // namespace Quilor
