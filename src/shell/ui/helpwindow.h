#pragma once

#include <QWidget>

class QTextBrowser;

namespace Quilor {

constexpr int kContentsHelpContext = 1;
constexpr int kProjectTreeHelpContext = 100;

// The bundled manual. Help contexts are anchors of its page: 1 the contents, 100 the project
// tree.
class THelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit THelpWindow(QWidget *parent = nullptr);

    // Shows the window at the topic of a context number; an unknown number shows the contents.
    void ShowContext(int context);
    // The anchor of a context number.
    static QString AnchorOf(int context);

    QTextBrowser *Browser;
};

} // namespace Quilor
