/*
 * Builds the token form and keeps a draft in step with it: signal handlers copy edits into
 * m_draft, and refresh() derives what is shown and enabled from the draft and the busy flag.
 * Create runs submit(), which passes the draft's values to the caller's action and gets the
 * outcome back through a callback. Starting values go into the widgets before their handlers are
 * connected, so filling the form does not write to the draft.
 */
#include "Settings/Connect/ConnNewTokenSheet.h"

#include "Panes/PaneStyle.h"
#include "Settings/Connect/ConnSheetSave.h"
#include "Widgets/Layout.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

ConnNewTokenSheet::ConnNewTokenSheet(Create create, const QDateTime &now, QWidget *parent)
    : EditSheet(parent)
    , m_create_action(std::move(create))
    , m_draft(now)
    , m_name(new QLineEdit)
    , m_expires(new QCheckBox(tr("Expires")))
    , m_expiry(new QDateEdit)
    , m_error(new QLabel)
    , m_create(new QPushButton(tr("Create Token")))
    , m_cancel(new QPushButton(tr("Cancel")))
{
    setWindowTitle(tr("New API token"));
    setFixedSize(480, 560);
    m_name->setPlaceholderText(u"CI pipeline"_s);
    m_name->setObjectName(u"name"_s);
    m_expiry->setObjectName(u"expiry"_s);
    m_expiry->setCalendarPopup(true);
    m_expiry->setMinimumDate(now.toLocalTime().date());
    m_expiry->setDate(m_draft.expiry.date());
    m_error->setObjectName(u"error"_s);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(u"color: #d70015;"_s);
    m_error->setContentsMargins(20, 0, 20, 0);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_create->setDefault(true);
    m_create->setAutoDefault(true);
    m_cancel->setAutoDefault(false);

    auto *scopes = new QVBoxLayout;
    scopes->setContentsMargins(0, 0, 0, 0);
    for (const ConnTokenScope &scope : ConnTokensModel::scopes()) {
        auto *toggle = new QCheckBox(scope.title);
        toggle->setObjectName(scope.id);
        toggle->setChecked(m_draft.scopes.contains(scope.id));
        // The id is captured by value because the handler outlives the loop's reference.
        connect(toggle, &QCheckBox::toggled, this, [this, id = scope.id](bool on) {
            if (on)
                m_draft.scopes.insert(id);
            else
                m_draft.scopes.remove(id);
            refresh();
        });
        m_scopes.append(toggle);
        scopes->addWidget(toggle);
        QLabel *detail = PaneStyle::secondaryLabel(ShownText::ours(scope.description));
        detail->setContentsMargins(24, 0, 0, 4);
        scopes->addWidget(detail);
    }
    m_expires->setChecked(true);

    auto *form = new QWidget;
    Column { Group { ShownText::ours(tr("New API token")),
                 Form { ShownText::ours(tr("Name")), m_name, br, m_expires, br,
                     ShownText::ours(tr("Expiry date")), m_expiry } },
        Group { ShownText::ours(tr("Scopes")), Column { scopes } }, margins(20, 20, 20, 0) }
        .attachTo(form);
    Column { form, m_error, Stretch {}, Row { Stretch {}, m_cancel, m_create, margins(20) }, spacing(0),
        margins(0) }
        .attachTo(this);

    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_draft.name = text;
        refresh();
    });
    connect(m_expires, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.expires = on;
        refresh();
    });
    connect(m_expiry, &QDateEdit::dateChanged, this, [this](QDate date) {
        // Only the date changes; the time of day is carried over. With an expiry of 3 May 14:30
        // local, picking 10 May gives 10 May 14:30 local.
        const QDateTime local = m_draft.expiry.toLocalTime();
        m_draft.expiry = QDateTime(date, local.time());
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, [this] {
        // Repeats the condition that enables the button in refresh(), so submit() is not entered
        // from here during a creation or with an incomplete draft.
        if (m_draft.canCreate() && !m_busy)
            submit();
    });
    // Sets the first state of the button, the error label and the expiry row, before any handler
    // has run.
    refresh();
}

void ConnNewTokenSheet::refresh()
{
    PaneStyle::setRowShown(m_expiry, m_draft.expires);
    // The label's own text decides its visibility, so clearing or setting the text must be
    // followed by refresh().
    m_error->setVisible(!m_error->text().isEmpty());
    m_create->setText(m_busy ? tr("Creating…") : tr("Create Token"));
    m_create->setEnabled(m_draft.canCreate() && !m_busy);
}

QCoro::Task<> ConnNewTokenSheet::submit()
{
    // Set before the first suspension, so a second click while the creation runs is turned away.
    m_busy = true;
    m_error->clear();
    refresh();
    // The creation outlives the sheet: the action is copied, the sheet guarded.
    Create create = m_create_action;
    co_await connFinishSave(this, create(m_draft.trimmedName(), m_draft.scopeList(), m_draft.expiryDate()),
        [this](const std::optional<ShownText> &failure) {
            // Cleared on failure too, so the user can correct the form and try again.
            m_busy = false;
            if (failure)
                m_error->setText(*failure);
            refresh();
        });
}

} // namespace Pelorin

#include "moc_ConnNewTokenSheet.cpp"
