#pragma once
// The live view of a beta run's page: the "Live" row with the frame's age and the DevTools and
// webapp links the runner reports, over the newest frame or the sentence of the run's live view
// mode. A thin view over the page's BetaRunDetailModel, which fits each frame into the room this
// view tells it, off the main thread.
#include <QWidget>

class QDateTime;
class QLabel;
class QPushButton;

namespace Pelorin {

class AppModel;
class BetaRunDetailModel;

namespace BetaRunDetail {
// The live view's sentence for a mode without a frame.
QString liveSentence(const QString &mode);
// "Streaming" up to 5 s after the frame, else "Last frame <whole seconds>s ago".
QString frameAge(double seconds);
} // namespace BetaRunDetail

class BetaRunLiveView : public QWidget
{
    Q_OBJECT
public:
    BetaRunLiveView(AppModel &app, BetaRunDetailModel &model, QWidget *parent = nullptr);

    QLabel *frameLabel() const { return m_frame; }
    QLabel *sentenceLabel() const { return m_sentence; }
    QLabel *frameAgeLabel() const { return m_frameAge; }
    QPushButton *devToolsButton() const { return m_devTools; }
    QPushButton *webappButton() const { return m_webapp; }

    // The links the runner reports, and the frame or the mode's sentence.
    void sync();
    // The frame the model fitted last, then as sync().
    void syncFrame();
    // The frame's age at `now`.
    void tick(const QDateTime &now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppModel &m_app;
    BetaRunDetailModel &m_model;
    QLabel *m_frame = nullptr;
    QLabel *m_sentence = nullptr;
    QLabel *m_frameAge = nullptr;
    QPushButton *m_devTools = nullptr;
    QPushButton *m_webapp = nullptr;
};

} // namespace Pelorin
