#pragma once
// What a page shows while it has nothing to show yet: a spinner while loading, "Couldn't load" with
// Try Again after a failure, the page's empty view after an empty load; nothing otherwise. The
// detail form (DetailLoadingView) shows the spinner for every state but a failure.
#include "Shared/LoadState.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace Pelorin {

class BusyIndicator;

class LoadingOverlay : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Overlay, Detail };
    LoadingOverlay(
        Mode mode, std::function<void()> retry, QWidget *empty = nullptr, QWidget *parent = nullptr);

    void setState(const LoadState &state, bool isEmpty);
    // setState() for an overlay laid over a list: hidden while it shows nothing, so it takes none
    // of the list's clicks.
    void setListState(const LoadState &state, bool isEmpty);
    enum class Showing { Nothing, Spinner, Failure, Empty };
    Showing showing() const { return m_showing; }
    QString failureMessage() const;
    QPushButton *tryAgainButton() const { return m_tryAgain; }

private:
    Mode m_mode;
    Showing m_showing = Showing::Nothing;
    QStackedLayout *m_stack;
    BusyIndicator *m_spinner;
    QWidget *m_failure;
    QLabel *m_message;
    QPushButton *m_tryAgain;
    QWidget *m_empty;
};

// A turning arc, standing in for the platform's progress spinner.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_size;
    int m_angle = 0;
    int m_timer = 0;
};

// `overlay` laid over `under` in one box that both fill: a table with its loading overlay, a list with
// its empty view.
QWidget *overlaid(QWidget *under, QWidget *overlay);

} // namespace Pelorin
