#pragma once

#include <QString>

namespace Quilor {

class TProject;

// What the project and the editors ask of the C parser. The code-insight side implements it;
// until then NullParserLink answers.
class ParserLink
{
public:
    virtual ~ParserLink() = default;

    // Drops the parsed statements; with `keepCache` false the header cache's statements too.
    virtual void ClearStatements(bool keepCache) = 0;
    virtual void LoadCacheFile(const QString &path) = 0;
    virtual void QueueFile(const QString &path, bool isProjectFile) = 0;
    virtual void ParseQueue() = 0;
    virtual void RefreshFile(const QString &path, bool isProjectFile, bool onlyIfChanged,
                             bool updateView) = 0;
    virtual bool IsFileScanned(const QString &path) const = 0;
};

class NullParserLink final : public ParserLink
{
public:
    void ClearStatements(bool) override {}
    void LoadCacheFile(const QString &) override {}
    void QueueFile(const QString &, bool) override {}
    void ParseQueue() override {}
    void RefreshFile(const QString &, bool, bool, bool) override {}
    bool IsFileScanned(const QString &) const override { return false; }
};

// Hands one file to the parser: queued and parsed when the parser has not seen it, refreshed
// otherwise. Project files are parsed as such.
void UpdateParserForFile(const TProject &project, ParserLink &parser, const QString &path);

} // namespace Quilor
