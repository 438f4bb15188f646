#pragma once
// The API Reference tab: the runner's OpenAPI document as a filterable list of operations grouped
// by tag, "Copy URL" on a row, and the whole document copied or saved as JSON. Main thread.
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace Pelorin {

class AppModel;
class ConnOpenAPIModel;
class RunnerPane;

class ConnOpenAPIView : public QWidget
{
    Q_OBJECT
public:
    explicit ConnOpenAPIView(AppModel &app, QWidget *parent = nullptr);

    ConnOpenAPIModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLineEdit *filterField() const { return m_filter; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }
    QListView *list() const { return m_list; }
    QWidget *noResults() const { return m_noResults; }
    QLabel *noResultsTitle() const { return m_noResultsTitle; }

    void copyURL(int row) const;
    void copyJSON() const;
    void save();

private:
    void refreshHeader();
    void refreshList();
    void showMenu(const QPoint &at);

    ConnOpenAPIModel *m_model;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLineEdit *m_filter;
    QPushButton *m_copy;
    QPushButton *m_save;
    QListView *m_list;
    QWidget *m_noResults;
    QLabel *m_noResultsTitle;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
