#pragma once
// The one-line failure of a page's load: a warning symbol, the message (selectable, up to three
// whole lines at its width, ending in "…" when cut, the whole in its tooltip and its Copy when
// longer) and an optional Retry, on an orange tint. Each time it comes on screen with a message, and
// each time its message changes while on screen, it logs "Error shown on <file>: <redacted message>" (ui,
// error); a long message is redacted and logged from a worker thread, a moment later.
//
// A page whose reload can fail with its rows or record on screen keeps them and says so in one:
//   m_loadError = ErrorBanner::forReload("Module/File.cpp", [this] { m_model->refresh(); });
//   ... m_loadError->showReload(m_model->loadState(), rowsShown);   // in the page's sync
#include "Shared/LoadState.h"
#include "Shared/ShownText.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace Pelorin {

class Outside;
class OutsideTextLabel;

class ErrorBanner : public QWidget
{
    Q_OBJECT
public:
    // `source` names the calling page's source file, "Module/File.cpp"; its last part is logged.
    ErrorBanner(QString source, QWidget *parent = nullptr);
    // The banner's look for a standing warning that is no failure (no keyring, say): never logged.
    static ErrorBanner *note(const ShownText &message, QWidget *parent = nullptr);

    void setMessage(const ShownText &message);
    // An outside text kept whole for the tooltip and Copy; shown bounded.
    void setMessage(const Outside &message);
    QString message() const;
    // No retry hides the button.
    void setRetry(std::function<void()> retry);
    QPushButton *retryButton() const { return m_retry; }
    // Runs what Retry runs; nothing without a retry.
    void retry();

    // Hidden until showReload() says otherwise; Retry runs `reload`.
    static ErrorBanner *forReload(QString source, std::function<void()> reload, QWidget *parent = nullptr);
    // A failed reload of what is on screen (`shown`): on with `state`'s message; off when the load
    // didn't fail, or when nothing is shown (the page's failure view says it then).
    void showReload(const LoadState &state, bool shown);

    // The source's last component after "/", empty parts skipped; the whole text without one.
    static QString sourceName(const QString &source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void log();
    void messageChanged();
    // Shows as many whole lines of the message as the banner holds at the label's width.
    void fitText();

    QString m_source;
    bool m_logged = true;
    QLabel *m_icon;
    OutsideTextLabel *m_text;
    QPushButton *m_retry;
    std::function<void()> m_retryAction;
};

} // namespace Pelorin
