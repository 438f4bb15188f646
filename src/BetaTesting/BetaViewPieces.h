#pragma once
// Small pieces the Beta Testing views share: a toolbar button with a symbol, and the centred
// symbol, title, text and optional button of an empty table or a pane not built yet.
#include "Shared/ShownText.h"

#include <QDialog>
#include <QString>

class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace Pelorin {

class ErrorBanner;
class SegmentedControl;

QToolButton *betaToolButton(const QString &text, const QString &symbol, const QString &name);

// A titled group of form rows, and a scrolling tab page of such groups.
QGroupBox *betaSection(const QString &title, QFormLayout *&form);
QWidget *betaTabPage(std::initializer_list<QWidget *> sections);
// "Up to <n> <unit>" over a range in steps.
QSpinBox *betaStepper(int minimum, int maximum, int step, const QString &unit);

// The frame of an editor sheet: a header row with the title, a tab picker over a stack of pages,
// the error banner, and the footer with the first broken rule, Cancel (which rejects the sheet)
// and the save button, which the caller connects.
struct BetaEditorFrame
{
    QHBoxLayout *header = nullptr;
    SegmentedControl *tabs = nullptr;
    QStackedWidget *pages = nullptr;
    ErrorBanner *banner = nullptr;
    QLabel *issue = nullptr;
    QPushButton *save = nullptr;
};
BetaEditorFrame betaEditorFrame(QDialog *sheet, const ShownText &title, const QStringList &tabs,
    const QString &source, const QString &saveLabel, int pageHeight);

// A sheet's model, which the page model owns, goes once the sheet has closed and its request has
// ended, so a reply arriving after the sheet lands in the model, never in a deleted widget.
template<class Model> void releaseWithSheet(QDialog *sheet, Model *model, bool (Model::*busy)() const)
{
    QObject::connect(sheet, &QDialog::finished, model, [model, busy] {
        if (!(model->*busy)())
            return model->deleteLater();
        QObject::connect(model, &Model::changed, model, [model, busy] {
            if (!(model->*busy)())
                model->deleteLater();
        });
    });
}

} // namespace Pelorin
