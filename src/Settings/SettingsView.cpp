/*
 * Lays a sidebar with a search field and pane list beside a detail column, and keeps both in step
 * with the view model. A chosen row passes the edit guard, then reaches the view model's select;
 * the change comes back as currentChanged, which moves the list selection and swaps the pane.
 * Search text takes another path: it becomes the query, and queryChanged rebuilds the rows while
 * the pane stays. Code that changes the list's rows or selection blocks the list's signals first,
 * so that it isn't taken for a user's choice.
 */
#include "Settings/SettingsView.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/RunnerAuth.h"
#include "Settings/SettingsPaneFactory.h"
#include "Settings/SettingsViewModel.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/RetireView.h"
#include "Widgets/Theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

namespace {

class Sidebar : public QWidget
{
public:
    Sidebar()
    {
        // Without this a child widget doesn't paint its Window colour, and the parent's background
        // would show through.
        setAutoFillBackground(true);
        applyPalette();
        // The palette holds copies of the theme's colours, so a change of scheme has to set them
        // again.
        connect(&Theme::instance(), &Theme::schemeChanged, this, [this] { applyPalette(); });
    }

private:
    void applyPalette()
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, Theme::sidebarBackground());
        // Child widgets inherit this palette. An item view fills its viewport with Base, so the
        // pane list blends into the sidebar.
        p.setColor(QPalette::Base, Theme::sidebarBackground());
        setPalette(p);
    }
};

} // namespace

SettingsView::SettingsView(AppModel &model, DiagnosticsExporter exportDiagnostics, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_exportDiagnostics(std::move(exportDiagnostics))
    , m_viewModel(new SettingsViewModel(model.defaults(), this))
    , m_search(new QLineEdit)
    , m_list(new QListWidget)
    , m_noMatches(new EmptyLine(ShownText::ours(tr("No matches"))))
    , m_detail(new QVBoxLayout)
{
    m_search->setPlaceholderText(tr("Search settings"));
    m_search->setAccessibleName(tr("Search"));
    m_search->setClearButtonEnabled(true);
    markNotAnEdit(m_search); // it finds a pane; nothing of it is saved
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    navRowPointer(m_list);
    m_noMatches->setForegroundRole(QPalette::PlaceholderText);
    // The label shares the list's grid cell and lies over it, so clicks have to pass through it to
    // the list.
    m_noMatches->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *listArea = new QGridLayout;
    listArea->setContentsMargins(0, 0, 0, 0);
    listArea->addWidget(m_list, 0, 0);
    listArea->addWidget(m_noMatches, 0, 0, Qt::AlignCenter);

    auto *sidebar = new Sidebar;
    sidebar->setFixedWidth(sidebarWidth);
    m_sidebar = sidebar;
    Column { spacing(0), Column { margins(10, 8, 10, 8), m_search }, Item(listArea) }.attachTo(sidebar);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    m_detail->setContentsMargins(0, 0, 0, 0);
    Row { spacing(0), sidebar, divider, Item(m_detail) }.attachTo(this);

    // A pane is built for one account: another account's sign-in, to the runner or the cloud, builds
    // it afresh, as the gates build their pages, so nothing the last account read stays on screen.
    const auto afresh = [this] {
        // An account change leaves the pane itself the same, and showPane returns early for a pane
        // already on screen. Clearing m_paneView first is what makes it build a new view.
        if (!m_paneView)
            return;
        QWidget *shown = m_paneView;
        m_paneView = nullptr;
        retireView(shown);
        showPane();
    };
    connect(&model.auth(), &RunnerAuth::accountChanged, this, afresh);
    connect(&model.cloud(), &CloudSession::accountChanged, this, afresh);
    connect(m_search, &QLineEdit::textChanged, m_viewModel, &SettingsViewModel::setQuery);
    connect(m_viewModel, &SettingsViewModel::queryChanged, this, &SettingsView::rebuildList);
    connect(m_viewModel, &SettingsViewModel::currentChanged, this, [this] {
        syncSelection();
        showPane();
    });
    // Another pane drops the one shown: its unsaved values ask first, and the list goes back to
    // it while the user stays.
    const auto choose = [this](QListWidgetItem *item) {
        const std::optional<SettingsPane> pane = SettingsCatalog::pane(item->data(paneRole).toString());
        // The edit guard keeps select as a callback, so select checks that this view still exists
        // before it uses the view model.
        QPointer self(this);
        const auto select = [self, pane] {
            if (self)
                self->m_viewModel->select(pane);
        };
        // Nothing can be lost in these cases, so the guard isn't asked: the row names no pane, its
        // pane is already shown, or no pane is built yet.
        if (!pane || *pane == m_shown || !m_paneView)
            return select();
        // By now the list has moved its highlight to the new row while the view model still holds
        // the old pane. syncSelection reads the view model, so it moves the highlight back.
        if (!m_model.edits().leave(EditGuard::Scope::within(m_paneView), select))
            syncSelection();
    };
    // A click on the row that is already current changes no current item, so clicks are heard as
    // well as current-row changes.
    connect(m_list, &QListWidget::itemClicked, this, choose);
    connect(m_list, &QListWidget::currentItemChanged, this, [choose](QListWidgetItem *item) {
        if (item) // keyboard moves select too; none is ignored
            choose(item);
    });
    rebuildList();
    // m_paneView is still null here, so showPane builds the first view even though m_shown already
    // equals the current pane.
    m_shown = m_viewModel->current();
    showPane();
}

void SettingsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 640 pixels the sidebar keeps 210; at 639 it takes 160. setFixedWidth also sets the
    // minimum width, which therefore tells whether the width has to change at all.
    const int wanted = width() < narrowWidth ? narrowSidebarWidth : sidebarWidth;
    if (m_sidebar->minimumWidth() != wanted)
        m_sidebar->setFixedWidth(wanted);
}

void SettingsView::rebuildList()
{
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const auto &section : m_viewModel->sections()) {
        auto *header = new QListWidgetItem(SettingsCatalog::title(section.group), m_list);
        // With no flags a header can be neither selected nor reached with the arrow keys.
        header->setFlags(Qt::NoItemFlags);
        QFont font = m_list->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
        header->setFont(font);
        header->setForeground(Theme::secondaryLabel());
        header->setSizeHint(QSize(0, 26));
        for (SettingsPane pane : section.panes) {
            auto *row = new QListWidgetItem(
                Icons::get(SettingsCatalog::symbol(pane)), SettingsCatalog::title(pane), m_list);
            row->setData(paneRole, SettingsCatalog::rawValue(pane));
            row->setSizeHint(QSize(0, 28));
        }
    }
    m_noMatches->setVisible(m_viewModel->noMatches());
    syncSelection();
}

void SettingsView::syncSelection()
{
    // A blocker restores the state it found, so when rebuildList calls this, the list stays
    // blocked until rebuildList ends.
    const QSignalBlocker block(m_list);
    const QString raw = SettingsCatalog::rawValue(m_viewModel->current());
    QListWidgetItem *selected = nullptr;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->data(paneRole).toString() == raw)
            selected = m_list->item(i);
    }
    // A filtered-out selection leaves the list unselected; the pane stays on screen.
    m_list->setCurrentItem(selected);
    if (!selected)
        m_list->clearSelection();
}

// Does nothing while the current pane is already on screen; a caller that wants it rebuilt has to
// clear m_paneView first.
void SettingsView::showPane()
{
    const SettingsPane pane = m_viewModel->current();
    if (m_paneView && pane == m_shown)
        return;
    m_shown = pane;
    // A pane may open another itself (a link to the pane that holds a setting).
    retireView(m_paneView);
    m_paneView = createSettingsPane(pane, m_model, m_exportDiagnostics, this);
    m_detail->addWidget(m_paneView, 1);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_paneView->show();
}

} // namespace Pelorin

#include "moc_SettingsView.cpp"
