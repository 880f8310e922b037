/*
 * Tests the window set's life cycle through the fixture's createWindows and destroyWindows. The
 * fixture starts each test with the windows already created. Ending the program saves each
 * window's settings to its IniFile store, and the next start restores them. Restoring also runs
 * the handlers a user's change would run. Tests that write a store by hand call destroyWindows
 * first, because ending the program writes the stores and would overwrite those values. Other
 * tests cover unwritable settings, a damaged URL table, errors raised inside the event loop, and
 * closing the side windows.
 */
#include "browser/BrowserU.h"
#include "capture/ScrapmillU.h"
#include "frame/Controls.h"
#include "frame/Program.h"
#include "monitor/SMControlU.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/IniFile.h"
#include "support/WindowSetFixture.h"
#include "utilities/ArchivingU.h"
#include "utilities/URLutilitiesU.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace corvane;

namespace {

class WindowSetTest : public test::WindowSetFixture {
protected:
    // Each call returns a new IniFile, so a test reads whatever the last destroyWindows put in the
    // file.
    IniFile store(const QString& name) const { return IniFile(name, repo->settings()); }
    IniFile monitorStore() const { return store(repo->settings() + QStringLiteral("/smtimeint.ini")); }
    IniFile captureStore() const { return store(repo->settings() + QStringLiteral("/xxclipid.ini")); }
    // This store is named by the literal text rather than by a path under the settings folder, and
    // its write error names it the same way.
    IniFile utilitiesStore() const { return store(QStringLiteral("%systemroot%xx123p.ini")); }
};

// These are the values before any stored settings exist, so later tests can tell a restored value
// from a designed one.
TEST_F(WindowSetTest, FirstStartCreatesEveryWindowWithItsDesignedState)
{
    ASSERT_TRUE(fmBrowser && fmArchiving && fmControl && fmScrapmill && fmURLUtilities);
    EXPECT_EQ(fmBrowser->windowTitle(), QStringLiteral("Corvane"));
    EXPECT_FALSE(fmBrowser->isVisible()) << "the main window shows when the event loop starts";
    EXPECT_FALSE(fmControl->isVisible());
    EXPECT_FALSE(fmScrapmill->isVisible());
    EXPECT_FALSE(fmURLUtilities->isVisible());

    EXPECT_EQ(fmBrowser->fldURL->text(), QString());
    EXPECT_FALSE(fmBrowser->cbPageGrab->isChecked());
    EXPECT_EQ(fmBrowser->lbPickList->count(), 0);
    EXPECT_TRUE(fmBrowser->btnHistory->isEnabled());
    EXPECT_TRUE(fmBrowser->tURL.isOpen()) << "the URL table opens with the main window";
    EXPECT_FALSE(fmBrowser->tSnapShots.isOpen());

    EXPECT_TRUE(fmControl->cbGrabChanges->isChecked());
    EXPECT_FALSE(fmControl->cbShowWeb->isChecked());
    EXPECT_FALSE(fmControl->cbShowImportantOnly->isChecked());
    // The changes memo starts with one empty line, not with no lines, unlike either
    // important-words memo.
    EXPECT_EQ(fmControl->memWebChanges->lines(), QStringList{QString()}) << "one empty line";
    EXPECT_EQ(fmControl->fldSoFar->text(), QStringLiteral("fldSoFar"));
    EXPECT_EQ(fmControl->fldMilliseconds->text(), QStringLiteral("fldMilliseconds"));
    EXPECT_EQ(fmControl->cbTimeIntervals->currentText(), QStringLiteral("60 min"));
    EXPECT_TRUE(fmControl->memImportant->lines().isEmpty());

    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("0"));
    EXPECT_TRUE(fmScrapmill->memImportant->lines().isEmpty());
    EXPECT_FALSE(fmScrapmill->fldURL->text().isEmpty());
    EXPECT_FALSE(fmScrapmill->tClips.isOpen());
    EXPECT_FALSE(fmScrapmill->tFollow.isOpen());

    EXPECT_EQ(fmURLUtilities->fldCorvaneLoc->text(), QString());
    EXPECT_FALSE(fmURLUtilities->cbSendToSablenote->isChecked());
    EXPECT_EQ(fmArchiving->fldExtractTargetFile, QString());

    // The marker file exists only while the box is checked, so a first start must not create it.
    EXPECT_FALSE(QFile::exists(fmURLUtilities->markerPath())) << "an unchecked box writes no marker";
    EXPECT_EQ(StartDir, repo->repository());
}

TEST_F(WindowSetTest, EndingTheProgramSavesEveryWindowsSettingsAndEmptiesTagWords)
{
    fmControl->fldMilliseconds->setTextByCode(QStringLiteral("300000"));
    fmControl->cbTimeIntervals->setTextByCode(QStringLiteral("5 min"));
    fmControl->cbGrabChanges->setCheckedByCode(false);
    fmControl->memImportant->setLinesByCode({QStringLiteral("price"), QStringLiteral("big sale")});
    fmScrapmill->fldClipID->setTextByCode(QStringLiteral("41"));
    // TagWords is made non-empty so the test can see that ending the program empties it.
    TagWords = " holiday";
    destroyWindows();

    EXPECT_EQ(fmBrowser, nullptr);
    EXPECT_EQ(fmControl, nullptr);
    EXPECT_TRUE(TagWords.empty());
    EXPECT_EQ(monitorStore().readString(QStringLiteral("TfmControl"), QStringLiteral("fldMilliseconds.Text"), {}),
              QStringLiteral("300000"));
    EXPECT_EQ(monitorStore().readString(QStringLiteral("TfmControl"), QStringLiteral("cbTimeIntervals.Text"), {}),
              QStringLiteral("5 min"));
    EXPECT_EQ(monitorStore().readString(QStringLiteral("TfmControl"), QStringLiteral("cbGrabChanges.Checked"), {}),
              QStringLiteral("False"));
    // A memo's lines get a section of their own, one key per line; the second line, 'big sale',
    // sits under Item1.
    EXPECT_EQ(monitorStore().readString(QStringLiteral("TfmControl.memImportant.Lines"), QStringLiteral("Item1"), {}),
              QStringLiteral("big sale"));
    EXPECT_EQ(captureStore().readString(QStringLiteral("TfmScrapmill"), QStringLiteral("fldClipID.Text"), {}),
              QStringLiteral("41"));
    EXPECT_EQ(utilitiesStore().readString(QStringLiteral("TfmURLUtilities"), QStringLiteral("cbSendToSablenote.Checked"), {}),
              QStringLiteral("False"));

    // The next start restores all of it.
    createWindows();
    EXPECT_EQ(fmControl->fldMilliseconds->text(), QStringLiteral("300000"));
    EXPECT_EQ(fmControl->cbTimeIntervals->currentText(), QStringLiteral("5 min"));
    EXPECT_FALSE(fmControl->cbGrabChanges->isChecked());
    EXPECT_EQ(fmControl->memImportant->lines(), (QStringList{QStringLiteral("price"), QStringLiteral("big sale")}));
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("41"));
}

// Both values must survive a save and a restore unchanged, leading blank and line break included.
TEST_F(WindowSetTest, AFolderWithALineBreakAndASearchLineWithABlankSurviveARestart)
{
    // A Linux folder name may hold a line break; a search line typed with a
    // blank in front keeps 'party' from matching 'art'.
    const QString folder = QStringLiteral("/home/u/new\nfolder");
    const QStringList words{QStringLiteral(" art"), QStringLiteral("sale")};
    fmURLUtilities->fldCorvaneLoc->setTextByCode(folder);
    fmControl->memImportant->setLinesByCode(words);
    destroyWindows();
    // The key written after the folder's is read back intact, so the line break inside the folder
    // name did not spill into the lines that follow.
    EXPECT_EQ(utilitiesStore().readString(QStringLiteral("TfmURLUtilities"), QStringLiteral("cbSendToSablenote.Checked"), {}),
              QStringLiteral("False")) << "the key after the folder's is still read";

    createWindows();
    EXPECT_EQ(fmURLUtilities->fldCorvaneLoc->text(), folder);
    EXPECT_EQ(fmControl->memImportant->lines(), words);
}

// The capture store is deleted so that it holds only the value written here, which has blanks
// around it, and the box is stored as lowercase 'true'.
TEST_F(WindowSetTest, RestoringRunsTheSideEffectsOfAUsersChange)
{
    destroyWindows();
    QFile::remove(repo->settings() + QStringLiteral("/xxclipid.ini"));
    captureStore().writeString(QStringLiteral("TfmScrapmill"), QStringLiteral("fldClipID.Text"), QStringLiteral(" 17 "));
    utilitiesStore().writeString(QStringLiteral("TfmURLUtilities"), QStringLiteral("cbSendToSablenote.Checked"),
                                 QStringLiteral("true"));
    createWindows();

    // The restored counter comes back trimmed, ' 17 ' to '17', and fldSoFar takes the same value
    // through the counter's change handler.
    EXPECT_EQ(fmScrapmill->fldClipID->text(), QStringLiteral("17"));
    EXPECT_EQ(fmControl->fldSoFar->text(), QStringLiteral("17")) << "the counter's change handler ran";

    EXPECT_TRUE(fmURLUtilities->cbSendToSablenote->isChecked());
    EXPECT_EQ(fmURLUtilities->fldCorvaneLoc->text(), repo->repository()) << "the box's click handler ran";
    EXPECT_EQ(test::readFile(fmURLUtilities->markerPath()), QFile::encodeName(repo->repository()))
        << "the marker names the repository, with no line break";
}

// A stored 0 equals the counter's first-start value, so fldSoFar keeps its designed text, which
// shows that no change handler ran.
TEST_F(WindowSetTest, ACounterOfZeroRunsNoChangeHandler)
{
    destroyWindows();
    captureStore().writeString(QStringLiteral("TfmScrapmill"), QStringLiteral("fldClipID.Text"), QStringLiteral("0"));
    createWindows();
    EXPECT_EQ(fmControl->fldSoFar->text(), QStringLiteral("fldSoFar"));
}

// A plain file named blocker stands where the settings path needs a folder, so no store under that
// path can be written.
TEST_F(WindowSetTest, ASettingsFolderThatCannotBeWrittenIsReportedAndTheProgramStillEnds)
{
    destroyWindows();
    test::writeFile(repo->home() + QStringLiteral("/blocker"), "x");
    context->paths.settings = repo->home() + QStringLiteral("/blocker/corvane");
    createWindows();
    destroyWindows();
    EXPECT_EQ(fmBrowser, nullptr);
    const QStringList errors = dialogs.takeErrors();
    // Exactly three writes fail; each is reported, and ending the program still goes on to remove
    // every window.
    ASSERT_EQ(errors.size(), 3) << errors.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Unable to write to %systemroot%xx123p.ini")));
    EXPECT_TRUE(errors.contains(QStringLiteral("Unable to write to ") + context->paths.settings + QStringLiteral("/xxclipid.ini")));
}

// Filling URL.DAT with 8192 bytes of 0x7f gives a file that cannot be read as a table.
TEST_F(WindowSetTest, ADamagedUrlTableStopsTheStartNamingTheFile)
{
    destroyWindows();
    test::writeFile(repo->file(QStringLiteral("URL.DAT")), QByteArray(8192, '\x7f'));
    monitorStore().writeString(QStringLiteral("TfmControl"), QStringLiteral("fldMilliseconds.Text"), QStringLiteral("1"));
    try {
        createWindows();
        FAIL() << "the program started on a damaged URL table";
    } catch (const CorvaneError& e) {
        // The error must name both the damaged file's full path and CorvaneRepairs.
        EXPECT_TRUE(e.message().contains(repo->file(QStringLiteral("URL.DAT")))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("CorvaneRepairs"))) << e.what();
    }
    // A failed start leaves no window behind.
    EXPECT_EQ(fmBrowser, nullptr);
    EXPECT_EQ(fmControl, nullptr);
}

// The lambda throws inside the event loop; guarded hands the error to the error report instead of
// letting it escape. The second timer firing at 5 ms proves the loop kept running afterwards.
TEST_F(WindowSetTest, TheGeneralErrorReportShowsAnErrorAndTheLoopGoesOn)
{
    bool later = false;
    QTimer::singleShot(0, guarded([] { throw CorvaneError(QStringLiteral("Cannot open table X")); }));
    QTimer::singleShot(5, [&] { later = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    EXPECT_EQ(dialogs.takeErrors(), QStringList{QStringLiteral("Cannot open table X")});
}

// The main window is hidden first, so its visibility afterwards shows that the refused close
// brought it back.
TEST_F(WindowSetTest, ClosingTheMonitorOrUtilitiesHidesItAndBringsBackTheMainWindow)
{
    for (Form* window : {static_cast<Form*>(fmControl), static_cast<Form*>(fmURLUtilities)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        fmBrowser->hide();
        window->show();
        EXPECT_FALSE(window->close()) << "the close is refused";
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(fmBrowser->isVisible());
    }
}

} // namespace
