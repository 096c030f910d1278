#pragma once

#include "insight/headerscan.h"

#include <QDir>
#include <QEvent>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <vector>

// The headers the header scan queues for an include folder: its own `*.h`, then those of each of
// its immediate sub-folders, in name order.
inline QStringList IncludeFolderHeaders(const QString &includeDir)
{
    QStringList folders{includeDir};
    const QDir root(includeDir);
    for (const QString &sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders << root.filePath(sub);
    return Quilor::HeadersToScan(folders);
}

// The middle of the values, the mean of the two middle ones for an even count; 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Timings in milliseconds, for their median and worst.
struct Figures
{
    std::vector<double> ms;
    double median() const { return Median(ms); }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
