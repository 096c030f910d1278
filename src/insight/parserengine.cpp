/*
 * Relays calls and events between the rest of the program and one parser. Calls go straight
 * through to m_parser, while the parser reports back through six handlers that the constructor
 * installs, each emitting one signal. Files are handed over with QueueFile and parsed by
 * ParseQueue.
 */
#include "insight/parserengine.h"

namespace Quilor {

ParserEngine::ParserEngine(QObject *parent) : QObject(parent)
{
    // The parser gets the address of a member. m_tokenizer is declared before m_parser, so it is
    // built first and destroyed last, and the pointer holds for the parser's whole life.
    m_parser.Tokenizer = &m_tokenizer;
    m_parser.LogStatements = true;
    // With a direct connection the slots run inside the parser's own call, so the parser goes on
    // only when they return.
    m_parser.OnBusy = [this] {
        emit busy();
    };
    m_parser.OnUpdate = [this] {
        emit updated();
    };
    m_parser.OnStartParsing = [this] {
        emit startParsing();
    };
    m_parser.OnEndParsing = [this] {
        emit endParsing();
    };
    m_parser.OnTotalProgress = [this](const QString &fileName, int total, int current) {
        emit totalProgress(fileName, total, current);
    };
    m_parser.OnFileSkipped = [this](const QString &fileName, const QString &reason) {
        emit fileSkipped(fileName, reason);
    };
}

// This body runs before the members are destroyed, so the handlers are gone by the time m_parser
// is.
ParserEngine::~ParserEngine()
{
    // The handlers name this object; the parser outlives the signals by a few members.
    m_parser.OnBusy = nullptr;
    m_parser.OnUpdate = nullptr;
    m_parser.OnStartParsing = nullptr;
    m_parser.OnEndParsing = nullptr;
    m_parser.OnTotalProgress = nullptr;
    m_parser.OnFileSkipped = nullptr;
}

bool ParserEngine::SaveCacheFile(const QString &path)
{
    return m_parser.SaveCacheFile(path);
}

void ParserEngine::ClearStatements(bool keepCache)
{
    m_parser.ClearStatements(keepCache);
}

void ParserEngine::LoadCacheFile(const QString &path)
{
    m_parser.LoadCacheFile(path);
}

void ParserEngine::QueueFile(const QString &path, bool isProjectFile)
{
    m_parser.QueueFile(path, isProjectFile);
}

void ParserEngine::ParseQueue()
{
    m_parser.ParseQueue();
}

void ParserEngine::RefreshFile(const QString &path, bool isProjectFile, bool onlyIfChanged,
                               bool updateView)
{
    m_parser.RefreshFile(path, isProjectFile, onlyIfChanged, updateView);
}

bool ParserEngine::IsFileScanned(const QString &path) const
{
    return m_parser.IsFileScanned(path);
}

} // namespace Quilor
