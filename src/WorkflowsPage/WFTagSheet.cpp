/*
 * Lays out the tag editor with its buttons and connects them to the save callback. Edits stay in
 * the editor until Save hands them over, so Cancel simply drops them. The event filter decides
 * whether Return adds a tag or goes on to the default button.
 */
#include "WFTagSheet.h"

#include "Shared/OutsideText.h"
#include "Workflows/WFTagViews.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

WFTagSheet::WFTagSheet(const WorkflowItem &item, const QList<Outside> &suggestions,
    std::function<QCoro::Task<std::optional<ShownText>>(QStringList tags)> onSave, QWidget *parent)
    : EditSheet(parent)
    , m_editor(new WFTagEditor)
    , m_save(new QPushButton(tr("Save")))
    , m_cancel(new QPushButton(tr("Cancel")))
{
    setWindowTitle(tr("Edit Tags"));
    setFixedWidth(420);
    auto *title = new QLabel(OutsideText::sentence(tr("Tags for %1"), item.name));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    m_editor->setTags(item.tags);
    m_editor->setSuggestions(suggestions);
    // The editor's changed list is fed straight back into it, so what it shows and what tags()
    // returns at saving follow each edit.
    connect(
        m_editor, &WFTagEditor::tagsChanged, m_editor, qOverload<const QStringList &>(&WFTagEditor::setTags));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    m_save->setDefault(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(title);
    column->addWidget(m_editor);
    column->addLayout(buttons);

    // Key presses go to the focused field first, so the filter has to sit there to act before the
    // dialog's default button does.
    m_editor->field()->installEventFilter(this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this, onSave = std::move(onSave)] {
        // Unsubmitted text in the field is not a tag.
        submit([onSave, tags = m_editor->tags()] { return onSave(tags); });
    });
}

bool WFTagSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Return adds the typed tag; only with an empty field does it reach Save.
    if (watched == m_editor->field() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && !m_editor->field()->text().trimmed().isEmpty()) {
            // The key press is swallowed here, so the line edit won't emit this signal by itself.
            // Returning true also keeps the same key from triggering Save with the tag half
            // entered.
            Q_EMIT m_editor->field()->returnPressed();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Pelorin

#include "moc_WFTagSheet.cpp"
