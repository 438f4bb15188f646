#pragma once
// The template gallery pushed on the Workflows page: the runner's templates as cards in a wrapping
// grid under a category picker, a search field, and the preview sheet of a clicked card. It loads
// the catalogue each time it is shown; "Use Template" in the preview closes the sheet and hands the
// template's document to `onUse`. Main thread.
#include "WorkflowTemplatesModel.h"

#include "Widgets/Cards.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

class LoadingOverlay;
class SegmentedControl;
class SheetPresenter;
class WFTemplatePreviewModel;

// One template on the card background; a click anywhere on it opens the preview.
class WFTemplateCard : public CardFrame
{
    Q_OBJECT
public:
    explicit WFTemplateCard(const WFTemplate &templ, QWidget *parent = nullptr);
    const WFTemplate &templ() const { return m_template; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    WFTemplate m_template;
};

class WorkflowTemplatesView : public QWidget
{
    Q_OBJECT
public:
    WorkflowTemplatesView(WorkflowsHost &host, SheetPresenter &sheets,
        std::function<void(const JSONValue &)> onUse, QWidget *parent = nullptr);
    ~WorkflowTemplatesView() override;

    WorkflowTemplatesModel &model() { return *m_model; }
    QList<WFTemplateCard *> cards() const;
    SegmentedControl *categoryPicker() const { return m_categories; }
    QLineEdit *searchField() const { return m_search; }
    LoadingOverlay *overlay() const { return m_overlay; }
    QLabel *subtitle() const { return m_subtitle; }
    QString emptyTitle() const;

    // The card's content, as the grid shows it.
    static QWidget *card(const WFTemplate &templ);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();
    void syncPreview();

    WorkflowsHost &m_host;
    QPointer<SheetPresenter> m_sheets; // the window's; it may go before this page
    std::function<void(const JSONValue &)> m_onUse;
    WorkflowTemplatesModel *m_model;
    QLabel *m_subtitle;
    QLineEdit *m_search;
    SegmentedControl *m_categories;
    QWidget *m_grid;
    LoadingOverlay *m_overlay;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    QList<Outside> m_shownCategories;
    QList<WFTemplate> m_shownCards;
    QString m_previewSheet;
};

// The sheet of one template: its heading, the inputs its workflow declares and its step outline,
// fetched when it opens; "Use Template" hands the document on.
class WFTemplatePreview : public QDialog
{
    Q_OBJECT
public:
    WFTemplatePreview(WorkflowsHost &host, const WFTemplate &templ,
        std::function<void(const JSONValue &)> onUse, QWidget *parent = nullptr);

    WFTemplatePreviewModel &model() { return *m_model; }
    QPushButton *useButton() const { return m_use; }
    QWidget *content() const { return m_list; }
    QString showing() const; // "spinner", "error", "list"

private:
    void sync();

    WFTemplatePreviewModel *m_model;
    QStackedWidget *m_stack;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    class EmptyState *m_error;
    QPushButton *m_use;
};

// A step outline row: location, symbol, title, summary and the review or danger mark.
QWidget *wfStepRowWidget(const WFStepRow &row, int locationWidth, bool markReview);

} // namespace Pelorin
