#pragma once
// The collapsible card of a desktop agent tool result, with its Open row.
#include "Runner/RunnerAgentRecords.h"
#include "RunnerAgent/RunnerRowPieces.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace Pelorin {

// The tool card's header: its whole rectangle is one button over the row it holds.
class RunnerCardHeader : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RunnerCardHeader(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // As little as its row needs: the name and caption shrink to an ellipsis.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class RunnerToolCard : public QWidget
{
    Q_OBJECT
public:
    RunnerToolCard(const RunnerAgentMessage &message, bool expanded, RunnerRowActions actions,
        QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QAbstractButton *header() const { return m_header; }
    // The Open row's button; null when the result names no page. Copy Result: null until first opened.
    QPushButton *openButton() const { return m_open; }
    QPushButton *copyButton() const { return m_copy; }
    QString subtitle() const;
    bool isError() const { return m_error; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildBody();
    // Writes the header and the Open row of m_message.
    void fill();

    RunnerAgentMessage m_message;
    RunnerRowActions m_actions;
    bool m_expanded = false;
    bool m_error = false;
    QAbstractButton *m_header = nullptr;
    QLabel *m_symbol = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_open = nullptr;
    std::optional<SidebarItem> m_openItem;
};

} // namespace Pelorin
