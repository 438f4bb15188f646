/*
 * Shows the start of a generated text in a dialog, while Copy and Save work from the whole item.
 * The constructor lays out the sheet and connects its buttons; present() opens it without blocking
 * and leaves its deletion to closing.
 */
#include "TestingKit/TestingTextSheet.h"

#include "Charts/DashboardComponents.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A generated file is read here, not edited: its start, so a runner's megabyte of script opens in
// time; Copy and Save take the whole.
constexpr qsizetype shownLimit = 100'000;
// The second cap is for short lines: 100,000 characters could be 50,000 lines of one character and
// its line break.
constexpr qsizetype shownLines = 2'000;

} // namespace

TestingTextSheet::TestingTextSheet(
    const TestingTextItem &item, QWidget *parent, TestingDownload::SaveChooser choose)
    : QDialog(parent)
    , m_item(item)
    , m_choose(std::move(choose))
    , m_text(new QPlainTextEdit)
    , m_copy(new QPushButton(tr("Copy")))
    , m_save(new QPushButton(tr("Save\u2026")))
    , m_done(new QPushButton(tr("Done")))
{
    setWindowTitle(item.title);
    resize(640, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // A title naming a long scenario ends in "…" (the whole in its tooltip) instead of widening the
    // sheet past its window.
    auto *title = new ElidedLabel(item.title);
    QFont titleFont = title->font();
    // Scaled from the label's own font, so the title follows the system's size: 10 pt becomes 12.5
    // pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    setShownText(m_text, item.text.shown(shownLimit, shownLines));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->document()->setDocumentMargin(12);
    // Without the editable flag the text is read-only, yet it can still be selected with mouse and
    // keyboard.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : { m_copy, m_save }) {
        // Buttons in a dialog are auto-default, so a focused Copy or Save would take Enter from
        // Done.
        button->setAutoDefault(false);
        setPointer(button);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_done->setDefault(true);
    buttons->addWidget(m_done);
    column->addLayout(buttons);

    connect(m_copy, &QPushButton::clicked, this, [this] { copyText(m_item.text.wire()); });
    // The bytes come from the item, not from the editor, which may hold only the start.
    connect(m_save, &QPushButton::clicked, this, [this] {
        (void)TestingDownload::save(this, m_item.text.wire().toUtf8(), m_item.filename, m_choose);
    });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
}

TestingTextSheet *TestingTextSheet::present(const TestingTextItem &item, QWidget *parent)
{
    auto *sheet = new TestingTextSheet(item, parent);
    // The sheet deletes itself once closed, so a caller keeping the returned pointer must not use
    // it after that; a QPointer would turn null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Unlike exec(), open() returns at once and runs no nested event loop.
    sheet->open();
    return sheet;
}

} // namespace Pelorin

#include "moc_TestingTextSheet.cpp"
