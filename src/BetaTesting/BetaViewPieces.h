#pragma once
// Small pieces the Beta Testing views share: a toolbar button with a symbol, and the centred
// symbol, title, text and optional button of an empty table or a pane not built yet.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace Pelorin {

QToolButton *betaToolButton(const QString &text, const QString &symbol, const QString &name);
// `title` and `text` receive the labels, which the caller fills; texts stay plain.
QWidget *betaMessage(const QString &symbol, QLabel *&title, QLabel *&text, QPushButton *button = nullptr);
QWidget *betaMessage(
    const QString &symbol, const QString &title, const QString &text, QPushButton *button = nullptr);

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
