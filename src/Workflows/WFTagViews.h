#pragma once
// The small views the workflow and run pages share for tags: a tag capsule and the tag editor.
// Main thread.
#include "Shared/Outside.h"
#include "Widgets/FlowArrange.h"

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace Pelorin {

class FlowLayout;

// One tag on a capsule tinted with its colour; with a remove action, a small "xmark" button that
// runs it. A long name shows its start, the whole as the tooltip; `prefix` (ours: "+ ") goes before
// the name, which is isolated from it. Always at its ideal size.
class WFTagPill : public QWidget
{
    Q_OBJECT
public:
    WFTagPill(const Outside &name, const QColor &color, std::function<void()> onRemove = {},
        QWidget *parent = nullptr, const QString &prefix = {});
    // The prefix and the start of the name the pill shows, as a test lists what a pane holds.
    QString name() const { return m_prefix + m_shown; }
    QToolButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_shown;
    QString m_prefix;
    QColor m_color;
    QToolButton *m_remove = nullptr;
};

// An editable list of tags: the tags as removable capsules, an "Add tag" field (Return, or leaving
// the field, adds the trimmed draft) and a "Suggestions" menu of the suggestions that match the draft. The
// caller owns the list: the editor shows setTags() and reports every change it makes through tagsChanged().
class WFTagEditor : public QWidget
{
    Q_OBJECT
public:
    // How the capsules wrap: 6 apart, each at the top of its row, 400 wide when nothing is proposed.
    static constexpr Flow::Style PillFlow { .spacing = 6, .align = Flow::RowAlign::Top, .openWidth = 400 };

    explicit WFTagEditor(QWidget *parent = nullptr);
    // The field loses its focus as the editor goes: what it says then is no tag of an editor gone.
    ~WFTagEditor() override;
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList &tags);
    // The tags and suggestions as they came (a library's, a document's); edited as sent.
    void setTags(const QList<Outside> &tags);
    void setSuggestions(const QList<Outside> &suggestions);
    void setSuggestions(const QStringList &suggestions);
    QLineEdit *field() const { return m_field; }
    QToolButton *suggestionsButton() const { return m_suggestions; }

Q_SIGNALS:
    void tagsChanged(const QStringList &tags);

private:
    void change(const QStringList &tags);
    void rebuildPills();
    void rebuildMenu();

    QStringList m_tags;
    QStringList m_suggestionList;
    QWidget *m_pills = nullptr;
    FlowLayout *m_flow = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_suggestions = nullptr;
};

} // namespace Pelorin
