// EditControl: the debug margin with its breakpoints and the line where the firmware stopped.

#include "editor/ui/editcontrol.h"

#include <Qsci/qsciscintilla.h>

namespace Quilor {

namespace {

// Marker numbers beside the bookmarks' 0 to 9 and the line colour's 24.
constexpr int kBreakpointMarker = 20;
constexpr int kExecutionArrowMarker = 21;
constexpr int kExecutionLineMarker = 22;
constexpr int kDebugMarginPixels = 16;

} // namespace

// The margin starts with width 0, hidden until SetDebugMarginVisible(true) widens it.
void EditControl::setUpDebugMargin()
{
    m_sci->setMarginType(kDebugMargin, QsciScintilla::SymbolMargin);
    m_sci->setMarginWidth(kDebugMargin, 0);
    m_sci->setMarginSensitivity(kDebugMargin, false);
    // One bit per marker number: bits 20 and 21 let only the breakpoint and the arrow show in this
    // margin.
    m_sci->setMarginMarkerMask(kDebugMargin,
                               (1 << kBreakpointMarker) | (1 << kExecutionArrowMarker));
    m_sci->markerDefine(QsciScintilla::Circle, kBreakpointMarker);
    m_sci->setMarkerBackgroundColor(QColor(220, 0, 0), kBreakpointMarker);
    m_sci->setMarkerForegroundColor(QColor(128, 0, 0), kBreakpointMarker);
    m_sci->markerDefine(QsciScintilla::RightArrow, kExecutionArrowMarker);
    m_sci->setMarkerBackgroundColor(QColor(255, 200, 0), kExecutionArrowMarker);
    m_sci->setMarkerForegroundColor(QColor(0, 0, 0), kExecutionArrowMarker);
    // A Background marker that no margin shows paints the whole line.
    m_sci->markerDefine(QsciScintilla::Background, kExecutionLineMarker);
    m_sci->setMarkerBackgroundColor(QColor(255, 240, 150), kExecutionLineMarker);
}

void EditControl::SetDebugMarginVisible(bool visible)
{
    m_sci->setMarginWidth(kDebugMargin, visible ? kDebugMarginPixels : 0);
}

int EditControl::DebugMarginWidth() const
{
    return m_sci->marginWidth(kDebugMargin);
}

// Takes lines counted from 1, while the control counts from 0. The handles stay parallel to the
// given list: in a text of 10 lines, 3 and 99 give one real handle and one -1.
void EditControl::SetBreakpointLines(const QList<int> &lines)
{
    m_sci->markerDeleteAll(kBreakpointMarker);
    m_breakpointHandles.clear();
    for (int line : lines) {
        if (line >= 1 && line <= m_sci->lines())
            m_breakpointHandles.append(m_sci->markerAdd(line - 1, kBreakpointMarker));
        else
            m_breakpointHandles.append(-1);
    }
}

QList<int> EditControl::BreakpointLines() const
{
    QList<int> lines;
    for (int handle : m_breakpointHandles)
        lines.append(handle < 0 ? 0 : m_sci->markerLine(handle) + 1);
    return lines;
}

// A line outside the text, such as 0, only clears the old mark.
void EditControl::SetExecutionLine(int line)
{
    m_sci->markerDeleteAll(kExecutionArrowMarker);
    m_sci->markerDeleteAll(kExecutionLineMarker);
    m_executionHandle = -1;
    if (line >= 1 && line <= m_sci->lines()) {
        // The arrow's handle alone is kept, enough for ExecutionLine to find the line after edits.
        m_executionHandle = m_sci->markerAdd(line - 1, kExecutionArrowMarker);
        m_sci->markerAdd(line - 1, kExecutionLineMarker);
        scrollLineIntoView(line);
    }
    updateCaretLine();
}

int EditControl::ExecutionLine() const
{
    return m_executionHandle < 0 ? 0 : m_sci->markerLine(m_executionHandle) + 1;
}

void EditControl::scrollLineIntoView(int line)
{
    const int first = m_sci->firstVisibleLine();
    const int shown = std::max(1, int(m_sci->SendScintilla(QsciScintilla::SCI_LINESONSCREEN)));
    // Folding and wrapping make display lines differ from document lines, and the first visible
    // line is a display line.
    const int visible = int(m_sci->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, line - 1));
    if (visible < first || visible >= first + shown)
        m_sci->setFirstVisibleLine(std::max(0, visible - shown / 2));
}

} // namespace Quilor
