#include "BetaTesting/BetaGeoRegionEditor.h"

#include "BetaTesting/BetaFlowsGeoViews.h"
#include "BetaTesting/BetaGeoRegionEditorModel.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

Outside storedText(const QString &text)
{
    return Outside(text);
}
const Outside &storedText(const Outside &text)
{
    return text;
}

// One line bound to a text of the edited region; it edits the text as stored, and one too long to
// edit shows its start read-only while the region keeps the whole.
template<typename Text>
QLineEdit *regionField(BetaGeoRegionEditorModel &model, Text BetaGeoRegion::*text, const QString &name,
    const QString &placeholder = {})
{
    auto *edit = new QLineEdit;
    setStoredText(edit, storedText(model.region().*text));
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    QObject::connect(edit, &QLineEdit::textEdited, &model, [&model, text](const QString &typed) {
        model.edit([&](BetaGeoRegion &r) { r.*text = Text(typed); });
    });
    return edit;
}

} // namespace

BetaGeoRegionEditor::BetaGeoRegionEditor(BetaGeoRegionEditorModel &model, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A long region name ends the heading in an ellipsis, whole in its tooltip, where it asked the
    // sheet for its whole width.
    m_title = new ElidedLabel;
    QFont heading = m_title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    heading.setWeight(QFont::DemiBold);
    m_title->setFont(heading);
    m_title->setObjectName(u"sheetTitle"_s);
    m_title->setContentsMargins(20, 20, 20, 0);
    layout->addWidget(m_title);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 12, 20, 12);
    auto *place = new QGroupBox;
    auto *placeForm = new QFormLayout(place);
    placeForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    placeForm->addRow(tr("Name"), regionField(model, &BetaGeoRegion::name, u"name"_s, tr("EU West")));
    placeForm->addRow(
        tr("Country code"), regionField(model, &BetaGeoRegion::countryCode, u"countryCode"_s, tr("DE")));
    placeForm->addRow(tr("Locale"), regionField(model, &BetaGeoRegion::locale, u"locale"_s, tr("de-DE")));
    placeForm->addRow(
        tr("Time zone"), regionField(model, &BetaGeoRegion::timezone, u"timezone"_s, tr("Europe/Berlin")));
    auto *coordinates = new QHBoxLayout;
    coordinates->addWidget(regionField(model, &BetaGeoRegion::latitude, u"latitude"_s));
    coordinates->addWidget(new QLabel(tr("Longitude")));
    coordinates->addWidget(regionField(model, &BetaGeoRegion::longitude, u"longitude"_s));
    placeForm->addRow(tr("Latitude"), coordinates);
    body->addWidget(place);

    auto *proxy = new QGroupBox(tr("Proxy"));
    auto *proxyForm = new QFormLayout(proxy);
    proxyForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    proxyForm->addRow(tr("Proxy URL"),
        regionField(model, &BetaGeoRegion::proxyUrl, u"proxyUrl"_s, u"http://proxy.example.com:8080"_s));
    proxyForm->addRow(tr("Username"), regionField(model, &BetaGeoRegion::proxyUsername, u"proxyUsername"_s));
    m_password = new QLineEdit;
    m_password->setObjectName(u"password"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(model.passwordPlaceholder());
    connect(m_password, &QLineEdit::textEdited, &m_model, &BetaGeoRegionEditorModel::setPassword);
    proxyForm->addRow(tr("Password"), m_password);
    body->addWidget(proxy);
    layout->addLayout(body);

    m_bannerBox
        = BetaFlowsGeoViews::bannerBox(m_banner, { 20, 0, 20, 0 }, [model = &m_model] { model->retry(); });
    layout->addWidget(m_bannerBox);
    m_issue = textLabel(ShownText(), 0.85);
    BetaFlowsGeoViews::tintLabel(m_issue, &Theme::secondaryLabel);
    m_issue->setObjectName(u"issue"_s);
    m_issue->setTextFormat(Qt::PlainText);
    layout->addLayout(BetaFlowsGeoViews::sheetButtons(
        this, m_model, [model = &m_model] { detach(model->save()); }, m_save, m_issue));

    connect(&m_model, &BetaSheetModel::changed, this, &BetaGeoRegionEditor::sync);
    sync();
}

void BetaGeoRegionEditor::sync()
{
    m_title->setText(m_model.title());
    setWindowTitle(m_model.title());
    BetaFlowsGeoViews::showError(m_bannerBox, m_banner, m_model.error());
    m_issue->setText(m_model.issue().value_or(QString()));
    m_save->setEnabled(m_model.canSave());
}

} // namespace Pelorin

#include "moc_BetaGeoRegionEditor.cpp"
