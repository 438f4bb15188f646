#pragma once
// The sheet that adds or edits a geo region: name, country, locale, time zone and coordinates,
// then the proxy with its user name and a password that is only ever typed, never shown; the
// first broken rule in the footer, Cancel and Save. A thin view over BetaGeoRegionEditorModel,
// which its opener owns; the sheet closes when the model asks.
#include "Widgets/EditSheet.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class BetaGeoRegionEditorModel;
class ErrorBanner;

class BetaGeoRegionEditor : public EditSheet
{
    Q_OBJECT
public:
    BetaGeoRegionEditor(BetaGeoRegionEditorModel &model, QWidget *parent = nullptr);

    BetaGeoRegionEditorModel &model() const { return m_model; }
    QLabel *titleLabel() const { return m_title; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *issueLabel() const { return m_issue; }
    ErrorBanner *banner() const { return m_banner; }
    QLineEdit *passwordField() const { return m_password; }

private:
    void sync();

    BetaGeoRegionEditorModel &m_model;
    QLabel *m_title = nullptr;
    QLineEdit *m_password = nullptr;
    ErrorBanner *m_banner = nullptr;
    QWidget *m_bannerBox = nullptr;
    QLabel *m_issue = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace Pelorin
