#pragma once
// The banners over a runner-backed pane: the error (warning symbol, the text, a dismiss button, on
// orange) above the notice (check symbol, green). They follow the pane's state, each fading in as
// it appears and out before it goes, timed by the state's clock; with neither shown they take no
// space.
#include <QWidget>
#include <chrono>
#include <memory>

class QLabel;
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

private:
    class Fade;
    void refresh();
    void settle();

    PaneState &m_state;
    QWidget *m_errorBox;
    QLabel *m_errorText;
    QToolButton *m_dismiss;
    QWidget *m_noticeBox;
    QLabel *m_noticeText;
    std::unique_ptr<Fade> m_errorFade;
    std::unique_ptr<Fade> m_noticeFade;
};

} // namespace Pelorin
