#pragma once
// The frame of a live testing page, a run's or a session's: the page header (title, subtitle, Stop
// and Refresh) over an optional part that keeps its height (a run's status and tiles) and the two
// panes split 3 : 2, which the loading overlay stands in for until the record is there. Side by side,
// the panes stack where they do not fit. Once the record is there, a failed reload keeps it and says
// so in the error banner under the header, whose Retry refreshes.
// Ctrl+R refreshes and Ctrl+. stops while Stop shows; both are the page's own shortcuts.
#include "Shared/ShownText.h"

#include <QString>
#include <Qt>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace Pelorin {

class ErrorBanner;
class LoadingOverlay;
struct LoadState;

class TestingLiveFrame
{
public:
    // Lays `page` out around `first` and `second`, side by side or one above the other, under
    // `above` when there is one. `source` names the page's file for the banner's log
    // ("Module/File.cpp").
    TestingLiveFrame(QWidget *page, const QString &source, const ShownText &title, Qt::Orientation split,
        QWidget *first, QWidget *second, std::function<void()> refresh, std::function<void()> stop,
        QWidget *above = nullptr);

    QPushButton *stopButton() const { return m_stop; }
    ErrorBanner *loadError() const { return m_loadError; }

    // The overlay shows `state` until `loaded`, then the content shows; Stop shows while `stoppable`.
    void sync(const LoadState &state, bool loaded, const ShownText &title, const ShownText &subtitle,
        bool stoppable);

private:
    QWidget *m_content;
    LoadingOverlay *m_loading = nullptr;
    ErrorBanner *m_loadError = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_stop = nullptr;
};

} // namespace Pelorin
