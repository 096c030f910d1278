#pragma once

#include "shell/settingselement.h"

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Quilor {

// The frames a printed header or footer can have.
enum class FrameKind
{
    Line = 1,
    Box = 2,
    Shaded = 4,
};
Q_DECLARE_FLAGS(FrameSet, FrameKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(FrameSet)

// Every program-wide setting, with its default. Colours are 24-bit integers with red in the low
// byte. The object-valued keys are kept as element trees that their owners fill and read; an
// empty tree means "the owner's defaults".
struct Settings
{
    QStringList RecentProjects;
    QStringList RecentFiles;
    QString WinAVRDir;
    bool ScanAvrLibc = true;
    bool HighlightInlineAsm = true; // stored under the key "iah"
    int JumpToLineColor = 14155755;
    int ErrorLineColor = 14803455;
    int WarningLineColor = 12579327;
    SettingsElement MarAttr{QStringLiteral("MarAttr"), {}, {}};
    SettingsElement EditOptions{QStringLiteral("EditOptions"), {}, {}};
    SettingsElement AvrC{QStringLiteral("AvrC"), {}, {}};
    SettingsElement AvrAsm{QStringLiteral("AvrAsm"), {}, {}};
    QString PrintHeader = DefaultPrintHeader();
    FrameSet PrintHeaderFrames;
    int PrintHeaderLineColor = 0;
    int PrintHeaderShadedColor = 12632256;
    bool PrintHeaderMirrorPosition = false;
    QString PrintFooter = DefaultPrintFooter();
    FrameSet PrintFooterFrames;
    int PrintFooterLineColor = 0;
    int PrintFooterShadedColor = 12632256;
    bool PrintFooterMirrorPosition = false;
    SettingsElement PrintMargins = DefaultPrintMargins();
    bool PrintLineNumbers = false;
    bool PrintLineNumbersInMargin = false;
    bool PrintHighlight = true;
    bool PrintColors = false;
    bool PrintWrap = true;
    SettingsElement PrintFont = DefaultPrintFont();
    // The device programmer (avrdude): its id, the port (empty: avrdude's default for that
    // programmer), the baud rate (0: the programmer's own) and further options, one argument each.
    QString ProgrammerId = QStringLiteral("arduino");
    QString ProgrammerPort;
    int ProgrammerBaudRate = 0;
    QStringList ProgrammerOptions;
    // How many jobs a build runs at once (make's -j); 0 or less: one per processor core.
    int BuildJobs = 0;

    // Elements of the file that this version does not know, written back unchanged after the
    // known keys so that a later version's settings survive.
    QList<SettingsElement> Unknown;

    static QString DefaultPrintHeader();
    static QString DefaultPrintFooter();
    static SettingsElement DefaultPrintMargins();
    static SettingsElement DefaultPrintFont();
};

// The keys in the order the file is written, and in the order start-up reads them.
const QStringList &SettingsWriteOrder();
const QStringList &SettingsReadOrder();

// Truth values as the file holds them: "TRUE"/"YES"/"Y" and "FALSE"/"NO"/"N", any letter case.
// Anything else gives no value.
std::optional<bool> ParseTruth(const QString &text);

// Reads the settings from `bytes`. A value that cannot be read keeps its default; a file that is
// not well-formed XML, or whose root is not "Configuration", gives all defaults and false.
bool ParseSettings(const QByteArray &bytes, Settings &settings);
// The file's text: every key in write order, then the unknown elements.
QByteArray SettingsText(const Settings &settings);

// A settings file larger than this is not read.
constexpr qint64 kMaxSettingsFileBytes = qint64(64) * 1024 * 1024;
// The recent lists keep this many entries; a file holding more gives only the first ones.
constexpr int kRecentListLimit = 10;

// The settings in the file at `path`, read without touching it: the defaults when there is none,
// nothing (and in `why` the reason) when it cannot be read as settings: garbled, cut short, not a
// regular file, too large. Every reader of the settings file goes through here.
std::optional<Settings> LoadSettingsFile(const QString &path, QString *why = nullptr);
// The settings in the file at `path`, the defaults when there is none. A file that cannot be read
// as settings (garbled, cut short, not a regular file, too large) is kept aside before anything
// can replace it: it is renamed to `path` + ".damaged" (replacing an older one), and
// `noticeHtml` (when given) gets one line for the user saying so. No file at all is no damage.
Settings ReadSettingsFile(const QString &path, QString *noticeHtml = nullptr);
// Writes the file atomically; on failure the old file stays and `error` says why.
bool WriteSettingsFile(const QString &path, const Settings &settings, QString *error = nullptr);

} // namespace Quilor
