#pragma once
// The editor of the scenario library's draft: the form of the scenario's own fields over the step
// list, which sits beside the inspector of the selected step. Every control writes straight into
// the page model's draft; a change of the draft from elsewhere (a revert, a save, another row)
// refreshes the controls without moving the cursor of the one being typed in.
#include "TestingKit/AppTestScenarios.h"

#include "Shared/ShownText.h"
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace Pelorin {

class AppTestScenariosModel;
class EmptyState;
class AppTestStepsModel;
class SegmentedControl;

// A text box that grows with its lines between one and `maxLines`, then scrolls.
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit GrowingTextEdit(int maxLines, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // As high as its lines, and as narrow as a field may be, so a narrow window keeps the form in sight.
    QSize minimumSizeHint() const override
    {
        return { QPlainTextEdit::minimumSizeHint().width(), sizeHint().height() };
    }
    // Puts a stored text back only when the box does not show it already (keepStoredText), so
    // the cursor stays while the user types; the caller reads the box back only while it is not
    // read-only.
    void keepText(const Outside &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    int m_maxLines;
};

// A content-unavailable placeholder: a large symbol, a title and an optional line.
EmptyState *unavailableView(const QString &symbol, const ShownText &title, const ShownText &description = {});

class StepInspector : public QWidget
{
    Q_OBJECT
public:
    explicit StepInspector(AppTestStepsModel &steps, QWidget *parent = nullptr);

    QComboBox *actionPicker() const { return m_action; }
    GrowingTextEdit *descriptionField() const { return m_description; }
    QLineEdit *selectorField() const { return m_selector; }
    GrowingTextEdit *valueField() const { return m_value; }
    QLineEdit *expectedField() const { return m_expected; }
    QLabel *otherFields() const { return m_other; }
    // The labels of the rows shown, in order ("Action", "Description", …).
    QStringList shownRows() const;

private:
    void sync();
    void edit(const std::function<void(AppTestStepDraft &)> &change);

    AppTestStepsModel &m_steps;
    QFormLayout *m_form;
    QComboBox *m_action;
    GrowingTextEdit *m_description;
    QLineEdit *m_selector;
    GrowingTextEdit *m_value;
    QLineEdit *m_expected;
    QLabel *m_other;
};

class StepListEditor : public QWidget
{
    Q_OBJECT
public:
    explicit StepListEditor(AppTestStepsModel &steps, QWidget *parent = nullptr);

    void add(const QString &action);
    void remove(const QUuid &id);
    static QString symbol(const QString &action);

    QListView *list() const { return m_list; }
    QToolButton *addButton() const { return m_add; }
    QLabel *header() const { return m_header; }
    StepInspector *inspector() const { return m_inspector; }
    bool showsInspector() const;
    bool showsEmpty() const;
    // The row menu, as the context menu shows it.
    void fillMenu(QMenu &menu, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void syncSelection();

    AppTestStepsModel &m_steps;
    QLabel *m_header;
    QToolButton *m_add;
    QListView *m_list;
    QWidget *m_empty;
    QStackedWidget *m_right;
    StepInspector *m_inspector;
};

class ScenarioEditor : public QWidget
{
    Q_OBJECT
public:
    explicit ScenarioEditor(AppTestScenariosModel &page, QWidget *parent = nullptr);

    AppTestStepsModel &steps() const { return *m_steps; }
    StepListEditor *stepList() const { return m_stepList; }
    QLineEdit *nameField() const { return m_name; }
    GrowingTextEdit *descriptionField() const { return m_description; }
    QLineEdit *routeField() const { return m_route; }
    SegmentedControl *priorityPicker() const { return m_priority; }
    QLineEdit *suiteField() const { return m_suite; }
    QToolButton *suiteMenu() const { return m_suiteMenu; }
    QLineEdit *tagsField() const { return m_tags; }
    QCheckBox *enabledBox() const { return m_enabled; }
    QCheckBox *templateBox() const { return m_template; }

    // Tags as the field edits them, and as typed text gives them.
    static Outside tagsText(const QList<Outside> &tags);
    static QList<Outside> tagsOf(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void syncSuites();
    void edit(const std::function<void(AppTestSavedScenario &)> &change);

    AppTestScenariosModel &m_page;
    AppTestStepsModel *m_steps;
    QLineEdit *m_name;
    GrowingTextEdit *m_description;
    QLineEdit *m_route;
    SegmentedControl *m_priority;
    QLineEdit *m_suite;
    QToolButton *m_suiteMenu;
    QLineEdit *m_tags;
    QCheckBox *m_enabled;
    QCheckBox *m_template;
    StepListEditor *m_stepList;
};

} // namespace Pelorin
