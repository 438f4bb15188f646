#pragma once
// What the desktop agent's message views share: the link-coloured button, the reply's avatar, the
// caption and the clipboard, and the actions a row reports its intent through.
#include "AppModel/SidebarItem.h"
#include "Shared/Outside.h"

#include <QPushButton>
#include <functional>

class QLabel;

namespace Pelorin {

// A borderless button drawn in the link colour, with the pointing hand.
class RunnerLinkButton : public QPushButton
{
    Q_OBJECT
public:
    explicit RunnerLinkButton(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

struct RunnerRowActions
{
    std::function<void()> retry; // the reply's Retry
    std::function<void(SidebarItem)> open; // a tool card's Open row
    std::function<void(const QString &href)> openLink; // a link in a reply
    std::function<void(const Outside &messageId, bool expanded)> expandedChanged;
};

namespace RunnerRows {
// The reply's avatar: the agent's symbol in white on an accent gradient.
QWidget *avatar(int size);
// A borderless button in the link colour with the pointing hand.
QPushButton *linkButton(const QString &text, QWidget *parent = nullptr);
// Puts `text` on the clipboard in place of whatever was there.
void copy(const QString &text);
// Secondary, plain text at `scale` of the body font.
QLabel *caption(const ShownText &text, double scale = 0.85);
} // namespace RunnerRows

} // namespace Pelorin
