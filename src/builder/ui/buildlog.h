#pragma once

#include <QString>

class QsciScintilla;

namespace Quilor {

// The build log pane: a read-only editing control that shows a run's whole output.

// Replaces the log's text (the control stays read-only; its undo history is dropped). A text held
// nowhere else is freed as it goes in, so a run's output is not held twice over meanwhile.
void SetBuildLogText(QsciScintilla &log, QString text);
// Adds text at the end while a tool runs, keeping the end in view.
void AppendBuildLogText(QsciScintilla &log, const QString &text);
// Puts the caret at the start of `line` (from 1) and centres that line in view.
void ShowBuildLogLine(QsciScintilla &log, int line);

} // namespace Quilor
