/*
 * Installs in an exporter the function that puts its text on the system clipboard and, if the
 * option is on, shows a message.
 */
#include "SystemClipboard.h"

#include "export/core/mxExport.h"
#include "platform/widgets/Application.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

namespace norvix::exporting {

void useSystemClipboard(TmxCustomExport& exporter) {
    // The exporter is captured by reference: its options and messages are read at each copy, and
    // it must stay at the same address while the function is in use.
    exporter.CopyToClipboard = [&exporter](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        if (!exporter.Options.testFlag(xoClipboardMessage))
            return;
        QMessageBox box(QMessageBox::Information, QLatin1String(platform::Application::title),
                        exporter.Messages.CopiedToClipboard, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setObjectName(QStringLiteral("CopiedToClipboard"));
        box.exec();
    };
}

} // namespace norvix::exporting
