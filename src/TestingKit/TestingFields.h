#pragma once
// The form pieces the testing editors and start sheets share. Each edits a value its host form
// owns: the host sets it, listens for the change signal and reads it back; none talks to the runner.
#include "Shared/Outside.h"
#include "TestingKit/TestingViewport.h"
#include "Widgets/EnvVarsEditor.h"

#include <QFrame>
#include <QWidget>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

// The small secondary line under a testing form's field (a hint, a count, a note), plain text.
QLabel *testingCaption(const QString &text = {});

// Forms stacked in one column (split by a rule, a section or a part that hides) start their
// fields at one edge: every title takes the widest title's width, with the same gap after it
// (a form's gap otherwise comes from the layout it sits in). Call once their rows are added.
void testingAlignForms(std::initializer_list<QFormLayout *> forms);

// The variables of a project or run: the shared editor in its testing mode. Validate with
// TestingEnvVars::validate, send TestingEnvVars::payload.
class TestingEnvVarsEditor : public EnvVarsEditor
{
    Q_OBJECT
public:
    explicit TestingEnvVarsEditor(QWidget *parent = nullptr);
};

// The browser viewports of a run or project: a toggle per preset and per custom selected viewport,
// and a line that adds a custom size (320–3840 by 240–2160, up to ten selected).
class TestingViewportPicker : public QWidget
{
    Q_OBJECT
public:
    explicit TestingViewportPicker(QWidget *parent = nullptr);

    const QList<TestingViewport> &selection() const { return m_selection; }
    void setSelection(QList<TestingViewport> selection);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *widthField() const { return m_width; }
    QLineEdit *heightField() const { return m_height; }
    QPushButton *addButton() const { return m_add; }
    QList<QCheckBox *> toggles() const;

Q_SIGNALS:
    void selectionChanged();

private:
    void rebuild();
    void updateAdd();
    void add();
    void change(QList<TestingViewport> selection);

    QList<TestingViewport> m_selection;
    QVBoxLayout *m_options;
    QLineEdit *m_name;
    QLineEdit *m_width;
    QLineEdit *m_height;
    QPushButton *m_add;
};

// A cron schedule: the expression in a monospaced field, a menu of presets, and the one-line
// description under it.
class TestingCronField : public QWidget
{
    Q_OBJECT
public:
    explicit TestingCronField(QWidget *parent = nullptr);

    QString cron() const;
    void setCron(const QString &cron);
    QLineEdit *field() const { return m_field; }
    QToolButton *presetsButton() const { return m_presets; }
    QLabel *descriptionLabel() const { return m_description; }

Q_SIGNALS:
    void cronChanged();

private:
    void describe();

    QLineEdit *m_field;
    QToolButton *m_presets;
    QLabel *m_description;
};

// A newly generated inbound-webhook secret and its URL, shown once with their copy buttons. The
// secret is copied as a secret (clipboard histories skip it) and never logged.
class TestingWebhookSecretView : public QFrame
{
    Q_OBJECT
public:
    // Both are the runner's: shown as their bounded start, copied whole.
    TestingWebhookSecretView(const Outside &secret, const Outside &url, QWidget *parent = nullptr);

    QPushButton *copyURLButton() const { return m_copyURL; }
    QPushButton *copySecretButton() const { return m_copySecret; }

private:
    QPushButton *m_copyURL;
    QPushButton *m_copySecret;
};

} // namespace Pelorin
