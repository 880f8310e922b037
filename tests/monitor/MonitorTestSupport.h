#pragma once

#include "frame/Controls.h"
#include "monitor/MonitorControls.h"
#include "monitor/SMControlU.h"
#include "platform/Table.h"
#include "support/WindowSetFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

namespace corvane::test {

// Processes events until done() or the deadline passes.
template <typename F>
bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The monitor in a fresh repository, driven as a user would.
class MonitorFixture : public WindowSetFixture {
protected:
    TfmControl& monitor() { return *fmControl; }

    // Types an address and presses "Add New URL".
    void addAddress(const QString& address)
    {
        monitor().fldNewURL->setTextByCode(address);
        monitor().btnEnterNewURLClick(monitor().RzLabel2);
    }

    QStringList listed() { return monitor().clURLs->entries(); }

    QList<bool> checkMarks()
    {
        QList<bool> marks;
        for (int row = 0; row < monitor().clURLs->count(); ++row)
            marks << monitor().clURLs->isChecked(row);
        return marks;
    }

    // Every value of one field of a table, in the table's order.
    static QStringList rows(const TableDef& def, const QString& field)
    {
        Table table(def);
        table.open();
        QStringList values;
        for (table.first(); !table.eof(); table.next())
            values << QString::fromUtf8(table.fieldValue(field).toByteArray());
        return values;
    }

    static QStringList pageFiles()
    {
        return QDir(QDir::currentPath() + QStringLiteral("/ClipDocs")).entryList(QDir::Files);
    }

    int cycles() { return monitor().memCheckTimes->lines().size(); }

    QListWidgetItem* entry(const QString& address)
    {
        const QList<QListWidgetItem*> items = monitor().clURLs->findItems(address, Qt::MatchExactly);
        return items.size() == 1 ? items.front() : nullptr;
    }
    // The tooltip of an address's entry in the watch list.
    QString entryTip(const QString& address)
    {
        QListWidgetItem* item = entry(address);
        return item ? item->toolTip() : QStringLiteral("<not listed>");
    }
    // Whether the entry is marked as failing: its colour and its icon.
    bool entryMarked(const QString& address)
    {
        QListWidgetItem* item = entry(address);
        if (!item)
            return false;
        const bool coloured = item->data(Qt::ForegroundRole).isValid();
        const bool icon = !item->icon().isNull();
        EXPECT_EQ(coloured, icon) << "colour and icon go together";
        return coloured && icon;
    }
};

} // namespace corvane::test
