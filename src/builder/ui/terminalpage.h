#pragma once

#include <QColor>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace Quilor {

// The bottom panel's "Terminal" page: text a device sends, as it arrives, between lines of the
// tool that talks to it, with a Stop button for whatever runs. Everything is shown as plain
// text, so nothing a device or a tool writes can become markup.
class TerminalPage : public QWidget
{
    Q_OBJECT

public:
    explicit TerminalPage(QWidget *parent = nullptr);

    // The device's text, continuing its last line; "\n" ends a line, a CR is dropped.
    void AppendText(const QString &text);
    // A line of the tool's own, in grey, on a line of its own.
    void AppendStatus(const QString &line);
    // A line saying why something could not run, in maroon, on a line of its own.
    void AppendError(const QString &line);
    void Clear();
    // The Stop button can be pressed while something runs.
    void SetRunning(bool running);

    QString Text() const;
    QPlainTextEdit *TextView() const { return m_text; }
    QPushButton *StopButton() const { return m_stop; }

    // Lines beyond this are dropped from the top, so a chatty device cannot fill the memory.
    static constexpr int MaximumLines = 20000;

signals:
    void stopRequested();

private:
    void append(const QString &text, const QColor &colour, bool ownLine);

    QPlainTextEdit *m_text;
    QPushButton *m_stop;
};

} // namespace Quilor
