/*
 * Builds a live page's widgets once, in the constructor, and installs them as the page's layout;
 * after that sync() only switches visibility and texts. The page owns the widgets and is the
 * context of the connections made here, while the frame keeps plain pointers, so sync() may run
 * only while the page lives. Refresh button, overlay and banner share one refresh callback.
 */
#include "TestingKit/TestingLiveFrame.h"

#include "Shared/LoadState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace Pelorin {

TestingLiveFrame::TestingLiveFrame(QWidget *page, const QString &source, const ShownText &title,
    Qt::Orientation split, QWidget *first, QWidget *second, std::function<void()> refresh,
    std::function<void()> stop, QWidget *above)
{
    // Side by side, the panes stack where they do not fit.
    QSplitter *panes = split == Qt::Horizontal ? new FitSplitter : new QSplitter(split);
    panes->addWidget(first);
    panes->addWidget(second);
    // Stretch factors share out the room gained or lost in a later resize; the sizes set below
    // decide only the start.
    panes->setStretchFactor(0, 3);
    panes->setStretchFactor(1, 2);
    // A handle dragged to the edge stops at a pane's minimum size instead of hiding the pane.
    panes->setChildrenCollapsible(false);
    // Both panes start with their shares of the room, whatever each asks for.
    panes->setSizes({ 3, 2 });
    // sync() hides and shows m_content as a whole. With a part above, it becomes the column
    // holding both, so that part disappears with the panes while the overlay shows.
    m_content = panes;
    if (above) {
        m_content = new QWidget;
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(above);
        column->addWidget(panes, 1);
    }
    auto *refreshButton = new RefreshButton;
    // Copied, not moved: the overlay and the banner below need the callback too.
    QObject::connect(refreshButton, &QToolButton::clicked, page, refresh);
    m_stop = new QPushButton(Icons::get(QStringLiteral("stop.fill")), QObject::tr("Stop"));
    m_stop->setToolTip(QObject::tr("Stop (Ctrl+.)"));
    QObject::connect(m_stop, &QPushButton::clicked, page, stop);
    QHBoxLayout *header = pageHeader(title, m_subtitle, { m_stop, refreshButton }, &m_title);

    m_loading = new LoadingOverlay(LoadingOverlay::Mode::Detail, refresh);
    m_loadError = ErrorBanner::forReload(source, refresh);
    auto *body = overlaid(m_content, m_loading);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addLayout(header);
    layout->addWidget(m_loadError);
    layout->addWidget(body, 1);

    // Active only while focus is inside the page, so another page in the same window can use the
    // same keys without making them ambiguous.
    const auto shortcut = [page](QKeyCombination keys, std::function<void()> run) {
        auto *key = new QShortcut(QKeySequence(keys), page);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(key, &QShortcut::activated, page, std::move(run));
    };
    // Captures the button rather than the frame, so the shortcut does not depend on the frame's
    // lifetime.
    shortcut(Qt::CTRL | Qt::Key_Period, [button = m_stop] {
        if (button->isVisible())
            button->click(); // does nothing while disabled
    });
}

void TestingLiveFrame::sync(
    const LoadState &state, bool loaded, const ShownText &title, const ShownText &subtitle, bool stoppable)
{
    // The overlay and the content are shown in turn, by `loaded` alone; a failure after loading
    // therefore leaves the content up and reaches the user through the banner.
    m_loading->setState(state, true);
    m_loading->setVisible(!loaded);
    m_content->setVisible(loaded);
    m_loadError->showReload(state, loaded);
    setHeaderText(m_title, title);
    setHeaderText(m_subtitle, subtitle);
    m_stop->setVisible(stoppable);
}

} // namespace Pelorin
