/*
 * Builds the sheet's fixed frame once and swaps one tab at a time in and out of its body. The
 * constructor lays out header, picker, body and footer, then chooses the opening tab from the
 * GitHub object and builds it. selectTab() records the choice and buildTab() replaces the old
 * widget and model with new ones. setGitHub() passes a fresh object to the pill, the footer and
 * the tab's model, and the model's stored() comes back to mark the sheet clean.
 */
#include "Settings/Connect/ConnGitHubSheet.h"

#include "Panes/PaneStyle.h"
#include "Settings/Connect/ConnGitHubAppModel.h"
#include "Settings/Connect/ConnGitHubOAuthModel.h"
#include "Settings/Connect/ConnGitHubReposModel.h"
#include "Settings/Connect/ConnGitHubTabs.h"
#include "Settings/Connect/ConnGitHubTokenModel.h"
#include "Settings/Connect/ConnStatusPill.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;
namespace Sheet = ConnGitHubSheetModel;

// The pill reads m_github because `github` has been moved from by then. This relies on m_github
// being declared before m_pill, since members are initialized in declaration order.
ConnGitHubSheet::ConnGitHubSheet(
    AppModel &app, JSONValue github, ConnGitHubTabModel::Reload reload, QWidget *parent)
    : EditSheet(parent)
    , m_app(app)
    , m_github(std::move(github))
    , m_reload(std::move(reload))
    , m_pill(new ConnStatusPill(Sheet::connected(m_github)))
    , m_picker(new SegmentedControl)
    , m_body(new QVBoxLayout)
    , m_method(PaneStyle::captionLabel(ShownText()))
    , m_done(new QPushButton(tr("Done")))
{
    setWindowTitle(tr("GitHub"));
    setFixedSize(640, 600);
    markNotAnEdit(m_picker);
    auto *title = new QLabel(tr("GitHub"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    QStringList titles;
    // The segments follow the order of allTabs, so a segment's index is also the tab's index
    // there; the activated() handler and buildTab() both depend on it.
    for (Tab tab : Sheet::allTabs)
        titles.append(Sheet::rawValue(tab));
    m_picker->setOptions(titles);
    m_picker->setAccessibleName(tr("Method"));
    setPointer(m_picker);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_done->setDefault(true);
    m_method->setWordWrap(false);

    auto *header = new QWidget;
    Row { PaneStyle::symbolLabel(
              QStringLiteral("chevron.left.forwardslash.chevron.right"), NamedColor::Accent, 18),
        title, Stretch(), m_pill, spacing(8), margins(20, 20, 20, 0) }
        .attachTo(header);
    auto *pickerRow = new QWidget;
    Row { m_picker, Stretch(), margins(20, 12, 20, 0) }.attachTo(pickerRow);
    auto *footer = new QWidget;
    Row { m_method, Stretch(), m_done, margins(20) }.attachTo(footer);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(pickerRow);
    layout->addLayout(m_body, 1);
    layout->addWidget(footer);

    connect(m_picker, &SegmentedControl::activated, this, [this](int index) {
        if (index >= 0 && index < Sheet::allTabs.size())
            selectTab(Sheet::allTabs.at(index));
    });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // m_tab is set before buildTab() reads it. setGitHub() fills the footer label, created empty
    // above; no tab model exists yet, so it updates only the frame.
    m_tab = Sheet::openingTab(m_github);
    setGitHub(m_github);
    buildTab();
}

void ConnGitHubSheet::setGitHub(const JSONValue &github)
{
    m_github = github;
    m_pill->setOn(Sheet::connected(github));
    m_method->setText(tr("Active method: ") + Sheet::methodLabel(github));
    // Null while the Repositories tab is selected: its model isn't a ConnGitHubTabModel and takes
    // no GitHub object.
    if (m_tabModel)
        m_tabModel->setGitHub(github);
}

void ConnGitHubSheet::selectTab(Tab tab)
{
    // Choosing the selected tab again must not rebuild it, or its typed text would be lost.
    if (tab == m_tab && m_current)
        return;
    m_tab = tab;
    buildTab();
}

void ConnGitHubSheet::buildTab()
{
    // Set here as well as by a click, so the picker also follows a selectTab() call from code.
    m_picker->setCurrentIndex(int(Sheet::allTabs.indexOf(m_tab)));
    if (m_current) {
        m_body->removeWidget(m_current);
        // Deletion waits for the event loop, so a handler of the old tab still on the call stack
        // can return first.
        m_current->deleteLater();
    }
    // Drops only the sheet's share of the model. Without it, the Repositories case, which sets
    // none, would leave the previous tab's model here for setGitHub() to update.
    m_tabModel.reset();
    markClean(); // the tab left behind took its typed text with it
    // A running action of the tab left behind keeps its own model and ends on its own.
    switch (m_tab) {
    case Tab::Token: {
        auto model = std::make_shared<ConnGitHubTokenModel>(m_app, m_github, m_reload);
        m_tabModel = model;
        m_current = new ConnGitHubTokenTab(model);
        break;
    }
    case Tab::OAuth: {
        auto model = std::make_shared<ConnGitHubOAuthModel>(m_app, m_github, m_reload);
        m_tabModel = model;
        m_current = new ConnGitHubOAuthTab(model);
        break;
    }
    case Tab::App: {
        auto model = std::make_shared<ConnGitHubAppModel>(m_app, m_github, m_reload);
        m_tabModel = model;
        m_current = new ConnGitHubAppTab(model);
        break;
    }
    case Tab::Repos:
        m_current = new ConnGitHubReposTab(std::make_shared<ConnGitHubReposModel>(m_app));
        break;
    }
    m_body->addWidget(m_current, 1);
    // stored() is emitted before the reload begins, so the sheet is clean without waiting for it.
    if (m_tabModel)
        connect(m_tabModel.get(), &ConnGitHubTabModel::stored, this, [this] { markClean(); });
}

} // namespace Pelorin

#include "moc_ConnGitHubSheet.cpp"
