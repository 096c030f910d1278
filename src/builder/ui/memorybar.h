#pragma once

#include "builder/memoryreport.h"

#include <QColor>
#include <QWidget>

namespace Quilor {

// The colour a memory's bar is filled with: blue, amber above 85 %, red above 100 %.
QColor MemoryLevelColor(MemoryLevel level);

// A small flat bar showing how full one memory is; a full or overfull memory fills it.
class MemoryBar : public QWidget
{
    Q_OBJECT

public:
    explicit MemoryBar(QWidget *parent = nullptr);

    // Needs a capacity; without one the bar has nothing to show.
    void SetUsage(const MemoryUsage &usage);
    // The filled part, 0 to 1.
    double Fraction() const { return m_fraction; }
    QColor FillColor() const { return m_fill; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
    QColor m_fill;
};

} // namespace Quilor
