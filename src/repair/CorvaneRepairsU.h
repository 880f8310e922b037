#pragma once

#include "frame/ExtraTables.h"
#include "platform/Table.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;

namespace corvane {

class Dialogs;
class GradientPanel;
class LabelButton;

// The repair tool's window: "Repairs" repairs the four tables of the
// repository folder (the current directory), then Corvane's own tables
// beside them; "Cancel" leaves them alone. Closing the window ends the tool.
class TForm1 : public QWidget {
public:
    explicit TForm1(Dialogs& dialogs, std::vector<tables::ExtraTable> extraTables = tables::extraTables());

    GradientPanel* pnlTop;
    LabelButton* lblTitle;
    GradientPanel* pnlMiddle;
    LabelButton* lblText;
    QLabel* lblFolder;       // the folder whose tables are repaired
    GradientPanel* pnlBottom;
    LabelButton* RzLabel3;      // "Repairs"
    LabelButton* RzLabel4;      // "Cancel"
    QPushButton* btnRepair;  // hidden

    // Never opened: the repair needs each table closed and to itself.
    Table tClips;
    Table tFollowClips;
    Table tSnapshots;
    Table tURL;

    // Repairs the four tables in order, then Corvane's own, then says so and
    // ends the tool. A damaged table is named before that, with the rows that
    // came back and where its damaged file is kept. A failing repair of one of
    // the four ends the handler: the tables after it stay as they are and the
    // window stays open.
    void btnRepairClick(QObject* Sender);
    // "Cancel": ends the tool with no table touched.
    void RzLabel4Click(QObject* Sender);

private:
    void setupControls();
    void repairTable(Table& table);
    void repairExtraTables();

    Dialogs& dialogs_;
    std::vector<tables::ExtraTable> extraTables_;
};

} // namespace corvane
