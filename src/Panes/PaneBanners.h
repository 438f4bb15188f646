#pragma once
// The banners over a runner-backed pane: the error (warning symbol, the text, a dismiss button, on
// orange; with Retry when a load failed, which asks the pane's gate to load again) above the notice
// (check symbol, green). They follow the pane's state, each fading in as
// it appears and out before it goes, timed by the state's clock. The error takes room at the top
// of the pane (it stays until dismissed); the notice, which comes and goes by itself a few seconds
// after an action, floats over the top of the pane (the banners' parent) so that nothing under the
// pointer moves. Without an error the banners take no space.
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace Pelorin {

class PaneState;

class PaneBanners : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds fadeDuration { 250 };

    explicit PaneBanners(PaneState &state, QWidget *parent = nullptr);
    ~PaneBanners() override;

    QWidget *errorBanner() const { return m_errorBox; }
    QWidget *noticeBanner() const { return m_noticeBox; }
    QLabel *errorText() const { return m_errorText; }
    QLabel *noticeText() const { return m_noticeText; }
    QToolButton *dismissButton() const { return m_dismiss; }
    QPushButton *retryButton() const { return m_retry; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Fade;
    void refresh();
    void settle();
    void floatOver(QWidget *parent);
    void placeNotice();

    PaneState &m_state;
    QWidget *m_errorBox;
    QLabel *m_errorText;
    QPushButton *m_retry;
    QToolButton *m_dismiss;
    QPointer<QWidget> m_noticeBox; // a child of the pane while it floats over it
    QLabel *m_noticeText;
    QWidget *m_floatsOver = nullptr; // the parent the notice floats over
    std::unique_ptr<Fade> m_errorFade;
    std::unique_ptr<Fade> m_noticeFade;
};

} // namespace Pelorin
