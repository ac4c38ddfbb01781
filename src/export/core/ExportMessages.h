#pragma once

#include <QString>

// The texts of the export: its dialogs, the progress window and the lines it writes.
namespace norvix::exporting {

struct TmxDocumentFilter {
    QString HTML = QStringLiteral("HTML Documents");
    QString Excel = QStringLiteral("Excel Files");
    QString Word = QStringLiteral("Word Documents");
    QString Text = QStringLiteral("Text Files");
    QString Comma = QStringLiteral("CSV (Comma delimited)");
    QString Tab = QStringLiteral("Text (Tab delimited)");
    QString RTF = QStringLiteral("Rich Text Format");
    QString DIF = QStringLiteral("Data Interchange Format");
    QString SYLK = QStringLiteral("SYLK Files");

    // The filter name by the format table's key; empty for an unknown key.
    QString byKey(const QString& key) const;
};

struct TmxMessagesOptions {
    QString Caption = QStringLiteral("Export");
    QString SelectFormat = QStringLiteral("Formatul e&xportat:");
    QString ExportCaption = QStringLiteral("&Export");
    QString CancelCaption = QStringLiteral("&Renunt");
    QString ViewOnly = QStringLiteral("&Numai vizualizare");
    QString ExportToFile = QStringLiteral("Export &in fisier");
    QString SaveTitle = QStringLiteral("Save document");
    QString Text = QStringLiteral("Prelucrez...");
    int Width = 300;
    int Height = 80;
    QString CopiedToClipboard = QStringLiteral("Tabelul a fost copiat in Clipboard!");
    QString CreatedText = QStringLiteral("Creat la");
    QString TrueText = QStringLiteral("True");
    QString FalseText = QStringLiteral("False");
    TmxDocumentFilter DocumentFilter;
};

} // namespace norvix::exporting
