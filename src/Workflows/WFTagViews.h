#pragma once
// The small views the workflow and run pages share for tags: a tag capsule, the wrapping layout
// that holds capsules, and the tag editor. Main thread.
#include <QColor>
#include <QLayout>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace Pelorin {

// One tag on a capsule tinted with its colour; with a remove action, a small "xmark" button that
// runs it. Always at its ideal size.
class WFTagPill : public QWidget
{
    Q_OBJECT
public:
    WFTagPill(const QString &name, const QColor &color, std::function<void()> onRemove = {},
        QWidget *parent = nullptr);
    QString name() const { return m_name; }
    QToolButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
    QColor m_color;
    QToolButton *m_remove = nullptr;
};

// Children left to right at their ideal sizes, wrapping onto new rows, each placed at the top-left
// of its slot; a child wider than the layout sits alone on its row. Keeps no cache.
class WFFlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit WFFlowLayout(QWidget *parent = nullptr, int spacing = 6);
    ~WFFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSizeF> sizes() const;
    QList<QLayoutItem *> m_items;
    int m_spacing;
};

// An editable list of tags: the tags as removable capsules, an "Add tag" field (Return adds the
// trimmed draft) and a "Suggestions" menu of the suggestions that match the draft. The caller owns
// the list: the editor shows setTags() and reports every change it makes through tagsChanged().
class WFTagEditor : public QWidget
{
    Q_OBJECT
public:
    explicit WFTagEditor(QWidget *parent = nullptr);
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList &tags);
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
    WFFlowLayout *m_flow = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_suggestions = nullptr;
};

} // namespace Pelorin
