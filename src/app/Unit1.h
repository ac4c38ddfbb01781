#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTextEdit;
class QTimer;

namespace norvix {
namespace store {
class Query;
}
} // namespace norvix

namespace norvix::platform {
class BalloonHint;
class GradientPanel;
} // namespace norvix::platform

// The start window. It runs the loading sequence once and then stays hidden for the whole run
// as the holder of the data folder, the admission flag and the routines the windows share.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* VersionText = "Norvix v.1.01";

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QString ProgramFolder; // without a trailing separator
    QString DataFolder;    // ProgramFolder followed by "/Data"
    bool AccessGranted = false;

    norvix::platform::GradientPanel* GradientPanel1 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QProgressBar* Bar1 = nullptr;
    QTimer* Timer1 = nullptr;
    norvix::store::Query* Sx = nullptr; // parameter parsing off
    norvix::platform::BalloonHint* Hint1 = nullptr;

    // The loading sequence, run by the first tick of Timer1.
    void Timer1Timer();

    // The person table and the identifier counter.
    void CreatePersonTable();
    void PackPersonTable(const QString& TableFile);
    // The counter's value to use now; the stored one is advanced before this returns.
    QString NextCounterValue(const QString& Key);

    // The shared routines.
    static QString MemoText(const QPlainTextEdit* Memo);
    static QString MemoText(const QTextEdit* Memo);
    void ShowProblem(const QString& Message, QWidget* Control);
    static QString JoinFilterTerms(const QString& Terms);
    static void SelectComboItem(QComboBox* Box, const QString& Text);
    void FillDistinctValues(QComboBox* Box, const QString& TablePath, const QString& FieldName,
                            const QString& Condition = QString());
    static QString CollapseSpaces(const QString& Text);
    static void ResetQuery(norvix::store::Query* Query);
    static void DropProductionIndex(const QString& TableFile);
    QString ReadSetting(const QString& Section, const QString& Key) const;
    void WriteSetting(const QString& Section, const QString& Key, const QString& Value) const;
    // Empty when the value was never written; throws when the record cannot be read, which is
    // not the same as an empty value.
    static QString ReadRegistryValue(const QString& Name);
    static void WriteRegistryValue(const QString& Name, const QString& Value);

    // The settings file's path in the data folder.
    QString SettingsFilePath() const;

signals:
    // Each time the loading sequence lets the window repaint: what the clerk sees then.
    void loadingShown(int barValue, const QString& status);
    // The version text, for the captions of the windows that show it.
    void versionShown(const QString& version);
    // The loading sequence is over and this window hidden: the main window takes its place,
    // also when a step failed (the failure is reported after this).
    void loadingFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void letMessagesRun();

    bool loadingStarted_ = false;
};
