#pragma once

#include "platform/Table.h"

#include <QWidget>

class QPushButton;

namespace corvane {

class Dialogs;
class GradientPanel;
class LabelButton;

// The repair tool's window: "Repairs" repairs the four tables of the
// repository folder (the current directory), "Cancel" leaves them alone.
// Closing the window ends the tool.
class TForm1 : public QWidget {
public:
    explicit TForm1(Dialogs& dialogs);

    GradientPanel* pnlTop;
    LabelButton* lblTitle;
    GradientPanel* pnlMiddle;
    LabelButton* lblText;
    GradientPanel* pnlBottom;
    LabelButton* RzLabel3;      // "Repairs"
    LabelButton* RzLabel4;      // "Cancel"
    QPushButton* btnRepair;  // hidden

    // Never opened: the repair needs each table closed and to itself.
    Table tClips;
    Table tFollowClips;
    Table tSnapshots;
    Table tURL;

    // Repairs the four tables in order, then the program's own tables, then
    // says so and ends the tool. A failing repair of one of the four ends the
    // handler: the tables after it stay as they are and the window stays open.
    void btnRepairClick(QObject* Sender);
    // "Cancel": ends the tool with no table touched.
    void RzLabel4Click(QObject* Sender);

private:
    void setupControls();
    // The tables of the program's own beside the four (the page catalog).
    void repairOwnTables();

    Dialogs& dialogs_;
};

} // namespace corvane
