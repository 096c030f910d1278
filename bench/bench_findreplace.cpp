// Replace All on a 50 000-line text with 100 000 matches (two per line), plain and with a regular
// expression and capture references, and single finds that cross the whole text (a forward find
// from the end that wraps, a backward regex find from the end). Prints milliseconds, median of 5.

#include "benchsupport.h"
#include "tools/searchreplace.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Quilor;

namespace {

// Runs the same work five times and takes the middle of the sorted times, index 5 / 2 = 2, so one
// slow run does not move the result. The work must leave its input unchanged, or later runs would
// measure something else.
double medianMs(const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main()
{
    const QString text = PortbLines();
    std::printf("text: %d lines, %.2f MB as UTF-16\n", 50'000, double(text.size()) * 2 / 1e6);

    struct Case
    {
        const char *label;
        SearchRequest request;
    };
    SearchOptions all;
    all.replaceAll = true;
    all.wholeText = true;
    SearchOptions allCase = all;
    allCase.matchCase = true;
    SearchOptions allWord = all;
    allWord.wholeWord = true;
    const std::vector<Case> replaceCases = {
        {"plain, case ignored", {"PORTB", "PORTD", SearchEngine::Plain, all}},
        {"plain, match case", {"PORTB", "PORTD", SearchEngine::Plain, allCase}},
        {"plain, whole word", {"PORTB", "PORTD", SearchEngine::Plain, allWord}},
        {"regex with \\1", {"PORT(\\w)\\b", "port_\\1", SearchEngine::RegularExpression, all}},
    };
    for (const Case &c : replaceCases) {
        int count = 0;
        const double ms = medianMs([&] { count = SearchReplace(text, {0, 0}, c.request).count; });
        std::printf("Replace All %-22s %6d matches  %7.1f ms%s\n", c.label, count, ms,
                    count == 100'000 && ms < 1000 ? "" : "  <-- target: 100000 in < 1000 ms");
    }

    SearchOptions forward;
    SearchOptions backwards;
    backwards.backwards = true;
    const TextSelection end{text.size(), text.size()};
    const std::vector<Case> findCases = {
        {"plain, wraps to the start", {"mask_0)", {}, SearchEngine::Plain, forward}},
        {"regex backwards, far", {"mask_0\\)", {}, SearchEngine::RegularExpression, backwards}},
        {"regex, not found", {"PORTX\\d", {}, SearchEngine::RegularExpression, forward}},
    };
    for (const Case &c : findCases) {
        int count = 0;
        const double ms = medianMs([&] { count = SearchWithWrap(text, end, c.request).count; });
        std::printf("Find %-29s %6d match    %7.1f ms\n", c.label, count, ms);
    }
    return 0;
}
