#include "Settings/Connect/ConnRevealSheet.h"

#include "Panes/PaneStyle.h"
#include "Panes/SaveWithPanel.h"
#include "Widgets/Cards.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

QLabel *connValueLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(PaneStyle::monospaced());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    return label;
}

std::expected<std::optional<QString>, QString> connSaveText(
    QWidget *parent, const QByteArray &bytes, const QString &name)
{
    return saveWithPanel(parent, bytes, name, { QObject::tr("Plain text (*.txt)") }, FileAccess::OwnerOnly);
}

} // namespace

ConnRevealSheet::ConnRevealSheet(ConnReveal reveal, std::function<void()> done, QWidget *parent)
    : QDialog(parent)
    , m_reveal(std::move(reveal))
    , m_done(std::move(done))
    , m_saver(connSaveText)
    , m_copy(new QPushButton(tr("Copy")))
    , m_save(new QPushButton(tr("Save…")))
    , m_doneButton(new QPushButton(tr("Done")))
    , m_saveError(PaneStyle::plainLabel(ShownText()))
{
    setWindowTitle(m_reveal.title);

    auto *title = new QLabel;
    title->setText(m_reveal.title);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto *message = PaneStyle::secondaryLabel(m_reveal.message);
    message->setWordWrap(true);
    message->setMinimumWidth(480 - 2 * 24); // wrapped to the sheet's width, so its height follows

    // The values box: quaternary fill at half opacity, rounded 8.
    auto *box = new TintedPanel(
        [] {
            QColor fill = Theme::secondaryLabel();
            fill.setAlphaF(0.08);
            return fill;
        },
        8);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(6);
    if (m_reveal.values.size() < 2) {
        auto *label = connValueLabel(m_reveal.values.value(0).wrapped());
        label->setWordWrap(true);
        PaneStyle::limitLines(label, 3);
        m_values.append(label);
        grid->addWidget(label, 0, 0);
    } else {
        for (qsizetype i = 0; i < m_reveal.values.size(); ++i) {
            auto *label = connValueLabel(m_reveal.values.at(i).shown());
            m_values.append(label);
            grid->addWidget(label, int(i / 2), int(i % 2), Qt::AlignLeft);
        }
    }

    m_doneButton->setDefault(true);
    m_copy->setAutoDefault(false);
    m_save->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, &ConnRevealSheet::copy);
    connect(m_save, &QPushButton::clicked, this, &ConnRevealSheet::save);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setWordWrap(true);
    // In the error colour of the scheme shown, not the secondary grey.
    const auto tint = [label = m_saveError] {
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
        label->setPalette(red);
    };
    tint();
    connect(&Theme::instance(), &Theme::schemeChanged, m_saveError, tint);
    m_saveError->hide();
    connect(m_doneButton, &QPushButton::clicked, this, &ConnRevealSheet::finish);

    Column { Row { PaneStyle::symbolLabel(QStringLiteral("key.fill"), NamedColor::Accent, 18), title,
                 Stretch(), spacing(8) },
        message, box, m_saveError, Row { m_copy, m_save, Stretch(), m_doneButton }, spacing(14), margins(24) }
        .attachTo(this);
    // The sheet grows with its texts (an error line, a long message) instead of squeezing them.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

ConnRevealSheet *ConnRevealSheet::present(QWidget *window, ConnReveal reveal, std::function<void()> done)
{
    auto *sheet = new ConnRevealSheet(std::move(reveal), {}, window);
    sheet->m_done = [sheet, done = std::move(done)] {
        if (done)
            done();
        // Hidden rather than closed: Done may come from a close (Escape, the window's close button,
        // the presenter), whose close event then goes through, and a close inside it would not.
        sheet->hide();
        sheet->deleteLater();
    };
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    return sheet;
}

void ConnRevealSheet::reject()
{
    finish();
}

void ConnRevealSheet::finish()
{
    if (m_done)
        m_done();
}

// These values are shown once: a write that failed must say so while they are still here to copy.
void ConnRevealSheet::save()
{
    const auto saved = m_saver(this, m_reveal.fileBytes(), m_reveal.fileName);
    if (!saved) {
        m_saveError->setText(tr("Couldn't save the file: %1").arg(saved.error()));
        m_saveError->show();
    } else if (*saved) {
        m_saveError->hide();
    }
}

void ConnRevealSheet::copy()
{
    QGuiApplication::clipboard()->setText(m_reveal.copyText());
    m_copied = true;
    m_copy->setText(tr("Copied"));
}

} // namespace Pelorin

#include "moc_ConnRevealSheet.cpp"
