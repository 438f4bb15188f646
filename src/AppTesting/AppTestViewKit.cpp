#include "AppTesting/AppTestViewKit.h"

#include "TestingKit/TestingFiles.h"
#include "Widgets/Icons.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QToolButton>

namespace Pelorin {

QToolButton *appTestToolButton(const QString &text, const QString &symbol, const QString &help)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

AppTestFiles appTestDesktopFiles(std::shared_ptr<QPointer<QWidget>> host)
{
    AppTestFiles files;
    files.save = [host](const QByteArray &data, const QString &name) {
        return TestingDownload::save(host->data(), data, name);
    };
    files.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    files.openFile = [](const QUrl &file) { QDesktopServices::openUrl(file); };
    return files;
}

} // namespace Pelorin
