#pragma once
// What stands in front of every view of the user's cloud data: the view itself while the cloud
// session has a signed-in user, else the sign-in prompt. The gate follows the session alone (never
// the runner), so cloud pages open while the runner is stopped.
//
// Built from a factory, the content exists only while a user is signed in: a sign-out drops it at
// once and the next sign-in builds it afresh. Built from a widget, the content is kept and only
// hidden. Main thread only.
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace Pelorin {

class AppModel;
class BusyIndicator;
class CloudSession;
class ErrorBanner;
class KeptPage;

// The centred prompt: the mark, "Sign in to Pelorin Cloud", the description, the keyring note when
// no secret store can keep the sign-in (a warning, as the banner that says it after signing in),
// the last attempt's error in red, and "Sign In with Browser"
// (a spinner and disabled while any sign-in runs, with a "Cancel" beside it, since a browser cannot
// tell us the user gave up).
class CloudSignInView : public QWidget
{
    Q_OBJECT
public:
    explicit CloudSignInView(AppModel &app, QWidget *parent = nullptr);

    QPushButton *signInButton() const { return m_signIn; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *errorLabel() const { return m_error; }
    ErrorBanner *keyringNote() const { return m_keyring; }
    bool isSpinning() const;
    // Only the mark and the heading, for a gate beside another one's whole prompt.
    void setHeadingOnly(bool headingOnly);

private:
    void sync();

    CloudSession &m_cloud;
    bool m_headingOnly = false;
    bool m_keyringAvailable;
    QLabel *m_description = nullptr;
    QPushButton *m_signIn;
    BusyIndicator *m_spinner;
    QPushButton *m_cancel;
    ErrorBanner *m_keyring;
    QLabel *m_error;
};

class CloudGate : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    CloudGate(AppModel &app, Factory content, QWidget *parent = nullptr);
    CloudGate(AppModel &app, QWidget *content, QWidget *parent = nullptr);

    // The guarded view while it is shown; none while the prompt is.
    QWidget *content() const;
    // The factory's content, shown or hidden; none before the first sign-in or after it went.
    QWidget *keptContent() const;
    CloudSignInView *prompt() const { return m_prompt; }
    // Above the view while the signed-in session could not be kept in the keyring.
    ErrorBanner *notKeptBanner() const { return m_notKept; }
    // Another gate of the window shows the whole prompt (its page beside this agent): this one
    // shows only the heading, so the window asks once.
    void setPromptElsewhere(bool elsewhere) { m_prompt->setHeadingOnly(elsewhere); }

private:
    void sync();

    CloudSession &m_cloud;
    Factory m_factory;
    QStackedLayout *m_stack;
    CloudSignInView *m_prompt;
    ErrorBanner *m_notKept;
    KeptPage *m_kept; // the factory's content, shown or hidden
    QWidget *m_content = nullptr; // the widget given
};

} // namespace Pelorin
