#pragma once

#include "PersonTables.h"
#include "store/DbfFile.h"
#include "store/FieldCodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <vector>

namespace startup_test {

struct Row {
    int idom;
    QString name;
    QString locality;
    bool deleted = false;
};

// A person table as another program may leave it: rows marked deleted, and, when asked, the
// production-index flag set although there is no index file.
inline void writeTable(const QString& path, const std::vector<Row>& rows,
                       unsigned char flag28 = 0) {
    QList<norvix::testing::RawPerson> persons;
    for (const Row& row : rows) {
        norvix::testing::RawPerson person(norvix::testing::person(
            row.idom, row.name, row.locality, norvix::testing::Sex::Male, QDate(1970, 1, 1)));
        person.deleted = row.deleted;
        persons.append(person);
    }
    norvix::testing::PersonTable::createdAt(path).addRaw(persons);
    if (flag28 != 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(28));
        file.putChar(char(flag28));
    }
}

struct TableContent {
    std::uint32_t records = 0;
    QStringList identifiers; // of every record, deleted ones included
    int deleted = 0;
};

inline TableContent readTable(const QString& path) {
    using namespace norvix::store;
    TableContent content;
    DbfFile table = DbfFile::open(path, DbfFile::Access::Shared);
    content.records = table.recordCount();
    table.forEachRecord([&](std::uint32_t, const char* bytes) {
        if (bytes[0] == '*')
            ++content.deleted;
        content.identifiers << fieldcodec::displayText(table.fields()[0], bytes);
    });
    return content;
}

// Answers every message box of the general error report as the clerk would, by its OK button,
// and keeps what it said.
class ErrorReports : public QObject {
public:
    ErrorReports() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            titles << box->windowTitle();
            texts << box->text();
            critical << (box->icon() == QMessageBox::Critical);
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                box->reject();
        });
        timer_.start();
    }

    QStringList titles;
    QStringList texts;
    QList<bool> critical;

private:
    QTimer timer_;
};

} // namespace startup_test
