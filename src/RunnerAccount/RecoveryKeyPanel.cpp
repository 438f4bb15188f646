/*
 * Shows a recovery key with ways to copy it or write it to a file, and holds back the closing
 * button until the user ticks that it is saved. The tick lives in the model, not in the widgets:
 * the checkbox writes it there, the model's change signal updates the button, and a panel built
 * later over the same model starts from it. Copying or saving does not set the tick. What closing
 * means is left to the `done` callback.
 */
#include "RunnerAccount/RecoveryKeyPanel.h"

#include "Panes/SaveWithPanel.h"
#include "RunnerAccount/AccountStandIns.h"
#include "RunnerAccount/RecoveryKeyPanelModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

// Keeps a reference to `model`, which the click handlers read later, so the model must still exist
// when a button is pressed.
RecoveryKeyPanel::RecoveryKeyPanel(RecoveryKeyPanelModel &model, std::function<void()> done, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *heading = new QLabel(u"Save your recovery key"_s, this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    auto *message = new QLabel(model.message(), this);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(message);

    auto *key = new QLabel(model.key(), this);
    // By default QLabel guesses whether its text is rich; plain text shows a key with markup
    // characters exactly as it is.
    key->setTextFormat(Qt::PlainText);
    key->setObjectName(u"key"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(mono.pointSizeF() * 1.4);
    key->setFont(mono);
    key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    key->setWordWrap(true);
    key->setMargin(14);
    key->setStyleSheet(u"QLabel { background: palette(alternate-base); border-radius: 8px; }"_s);
    column->addWidget(key);

    auto *buttons = new QHBoxLayout;
    auto *copy = sheetButton(u"Copy"_s, this);
    copy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    auto *save = sheetButton(u"Save to File\u2026"_s, this);
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch();
    column->addLayout(buttons);

    m_saved = new QCheckBox(u"I've saved my recovery key somewhere safe"_s, this);
    m_saved->setChecked(model.saved()); // a sheet built again after an interruption
    column->addWidget(m_saved);
    column->addStretch();

    auto *closing = new QHBoxLayout;
    closing->addStretch();
    m_continue = new QPushButton(model.continueTitle(), this);
    m_continue->setObjectName(u"continue"_s);
    m_continue->setDefault(true);
    // Needs its own starting value: the connections that update it are made below, after the
    // checkbox got its state.
    m_continue->setEnabled(model.saved());
    closing->addWidget(m_continue);
    column->addLayout(closing);

    connect(copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(m_model.key());
    });
    connect(save, &QPushButton::clicked, this, &RecoveryKeyPanel::saveToFile);
    connect(m_saved, &QCheckBox::toggled, &m_model, &RecoveryKeyPanelModel::setSaved);
    connect(
        &m_model, &RecoveryKeyPanelModel::changed, this, [this] { m_continue->setEnabled(m_model.saved()); });
    // The lambda takes over the callback and keeps it while the connection lasts. With an empty
    // callback a click does nothing.
    connect(m_continue, &QPushButton::clicked, this, [done = std::move(done)] {
        if (done)
            done();
    });
}

void RecoveryKeyPanel::saveToFile()
{
    // A cancelled panel or a failed write leaves the panel as it was: copying still works.
    (void)saveWithPanel(this, RecoveryKeyPanelModel::fileText(m_model.key()),
        RecoveryKeyPanelModel::suggestedFileName(), { u"Text files (*.txt)"_s }, FileAccess::OwnerOnly);
}

} // namespace Pelorin

#include "moc_RecoveryKeyPanel.cpp"
