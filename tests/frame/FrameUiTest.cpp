/*
 * Drives the real Qt dialogs behind CFrameUi and answers them from timers. A zero-delay timer
 * queued before a blocking call fires inside the dialog's modal loop. It finds the dialog as the
 * active modal widget and reads or clicks it by button text. The tests check the title, German
 * button texts, icons and the answer each button returns. They also cover a message shown after
 * its poster is gone, the delayed progress dialog and its cancel, and the file dialogs' titles,
 * filters and overwrite question.
 */
#include "doc/CCopyProgress.h"
#include "frame/CFrameUi.h"
#include "platform/CFileError.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Runs `poke` on the modal window as soon as it is up.
void WhenModal(std::function<void(QWidget*)> poke) {
    // singleShot(0) runs only once the caller's blocking call has entered its modal loop; the
    // ASSERT_NE inside the lambda just returns from the lambda, so `poke` is skipped when no modal
    // window is up.
    QTimer::singleShot(0, [poke] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        poke(modal);
    });
}

// Matches the exact text, the & mnemonic included, so "&Ja" and "Ja" differ; null when no button
// carries that text.
QAbstractButton* Button(QWidget* box, const QString& text) {
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

TEST(FrameUi, QuestionHasTheProgramsTitleAndGermanButtons) {
    struct Case {
        const char* click;
        IDocUi::Answer answer;
    };
    // Each button in turn, on a fresh CFrameUi; every case also checks that all three buttons
    // exist before clicking its own.
    for (const Case& c : {Case{"&Ja", IDocUi::Answer::Yes}, Case{"&Nein", IDocUi::Answer::No},
                          Case{"Abbrechen", IDocUi::Answer::Cancel}}) {
        CFrameUi ui;
        QString title;
        WhenModal([&](QWidget* box) {
            title = box->windowTitle();
            for (const char* text : {"&Ja", "&Nein", "Abbrechen"})
                ASSERT_NE(Button(box, QString::fromUtf8(text)), nullptr) << text;
            Button(box, QString::fromUtf8(c.click))->click();
        });
        EXPECT_EQ(ui.AskYesNoCancel("Die Daten wurden geändert."), c.answer);
        EXPECT_EQ(title, QStringLiteral("Pyxwell"));
    }
}

// Errors and refusals come with the warning icon, results the user asked for with the
// information icon.
TEST(FrameUi, MessagesAndFileErrorsShowTheirTextAndIcon) {
    struct Case {
        std::function<void(CFrameUi&)> show;
        std::string text;
        QMessageBox::Icon icon;
    };
    // The expected text is whatever CFileError makes of the same cause and path, so the check does
    // not depend on the wording.
    const std::string error = CFileError(FileCause::badSeek, "/daten/x.bin").Text();
    const Case cases[] = {
        {[](CFrameUi& ui) { ui.ReportFileError(CFileError(FileCause::badSeek, "/daten/x.bin")); },
         error, QMessageBox::Warning},
        {[](CFrameUi& ui) { ui.ShowMessage("Eingefügt wurde nichts."); }, "Eingefügt wurde nichts.",
         QMessageBox::Warning},
        {[](CFrameUi& ui) { ui.ShowInfo("Die Dateien sind gleich."); }, "Die Dateien sind gleich.",
         QMessageBox::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CFrameUi ui;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenModal([&](QWidget* box) {
            text = static_cast<QMessageBox*>(box)->text();
            icon = static_cast<QMessageBox*>(box)->icon();
            // OK closes the box, which lets the call below return.
            Button(box, QStringLiteral("OK"))->click();
        });
        c.show(ui);
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_EQ(icon, c.icon);
    }
}

// A message noticed during a page load waits until the event is over, and it needs nothing of
// the object that posted it.
TEST(FrameUi, LaterMessageShowsOnceTheEventIsOver) {
    QString text;
    QTimer poll;
    // A polling timer rather than a single shot, because the message appears at some later turn of
    // the loop; it reads and clicks OK on any message box that is the active modal widget.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            Button(box, QStringLiteral("OK"))->click();
        }
    });
    {
        CFrameUi ui;
        ui.ShowMessageLater("Die Datei /daten/x.bin wurde verändert.");
        // Nothing modal is up yet, and leaving the block destroys ui before the message appears.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    poll.start(10);
    // At most 300 waits of 10 ms; the loop stops as soon as the box's text was read.
    for (int i = 0; i < 300 && text.isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(text, QStringLiteral("Die Datei /daten/x.bin wurde verändert."));
}

// A copy runs while the event loop goes on; a short one shows no dialog, a long one shows its
// progress, and "Abbrechen" asks it to stop.
TEST(FrameUi, CopyShowsItsProgressAfterAMomentAndCanBeCancelled) {
    struct Case {
        const char* name;
        int workMs; // how long the work runs unless cancelled
        bool dialog;
    };
    // 20 ms stays under the dialog's delay; 20 s would outlast the 10 s bound checked below unless
    // the cancel stops it.
    for (const Case& c : {Case{"short", 20, false}, Case{"long", 20000, true}}) {
        SCOPED_TRACE(c.name);
        CFrameUi ui;
        CCopyProgress progress;
        int ticks = 0;
        QString label;
        QString title;
        QTimer poll;
        // Each tick proves the event loop kept running during the work; on the first progress
        // dialog it reads label and title and clicks Abbrechen, and the non-empty label keeps it
        // from doing so twice.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ++ticks;
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && label.isEmpty()) {
                label = dialog->labelText();
                title = dialog->windowTitle();
                Button(dialog, QStringLiteral("Abbrechen"))->click();
            }
        });
        poll.start(10);
        QElapsedTimer clock;
        clock.start();
        bool ran = false;
        ui.RunWithProgress("Die Kopie wird nach /daten/kopie geschrieben ...", progress, [&] {
            ran = true;
            progress.SetTotal(100);
            // The work checks the cancel flag every 5 ms; SetDone is a share of the total 100,
            // e.g. 10 ms of 20 gives 10 * 100 / 20 = 50.
            for (int ms = 0; ms < c.workMs && !progress.IsCancelled(); ms += 5) {
                progress.SetDone(ms * 100 / c.workMs);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        EXPECT_TRUE(ran);
        EXPECT_GT(ticks, 0);
        EXPECT_EQ(progress.IsCancelled(), c.dialog);
        EXPECT_LT(clock.elapsed(), 10000);
        if (c.dialog) {
            EXPECT_EQ(label, QStringLiteral("Die Kopie wird nach /daten/kopie geschrieben ..."));
            EXPECT_EQ(title, QStringLiteral("Pyxwell"));
            // A dialog that showed at all means the work ran at least the delay before it appears.
            EXPECT_GE(clock.elapsed(), CFrameUi::PROGRESS_DELAY_MS);
        } else {
            EXPECT_TRUE(label.isEmpty());
        }
    }
}

TEST(FrameUi, FileDialogsOfferEveryFileAndProposeTheName) {
    TempDir dir;
    const std::string data = dir.Write("probe.bin", "abc");
    CFrameUi ui;
    QStringList filters;
    QString title;
    WhenModal([&](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        // Selecting the file and accepting makes it the chosen path.
        dialog->selectFile(QString::fromStdString(data));
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string chosen;
    ASSERT_TRUE(ui.AskOpenPath(chosen));
    EXPECT_EQ(chosen, data);
    EXPECT_EQ(title, QStringLiteral("Öffnen"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Alle Dateien (*)")});

    // Marks: the proposed name is selected, and a name without extension gets ".mrk".
    WhenModal([&](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        // A relative name lands in the proposed name's directory and, lacking an extension, gets
        // ".mrk".
        dialog->selectFile(QStringLiteral("neu"));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(ui.AskMarksPath(true, dir.File("probe.mrk"), chosen));
    EXPECT_EQ(chosen, dir.File("neu.mrk"));
    EXPECT_EQ(title, QStringLiteral("Speichern unter"));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Markierungsdatei (*.mrk)"),
                                    QStringLiteral("Alle Dateien (*)")}));

    // Cancelled.
    WhenModal([](QWidget* modal) { static_cast<QFileDialog*>(modal)->reject(); });
    // The rejected dialog makes the call give false.
    EXPECT_FALSE(ui.AskSaveAsPath(data, chosen));
}

TEST(FrameUi, SavingOverAnExistingFileIsAskedFirst) {
    TempDir dir;
    const std::string existing = dir.Write("kopie.bin", "abc");
    CFrameUi ui;
    bool asked = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = static_cast<QFileDialog*>(modal);
        dialog->selectFile(QString::fromStdString(existing));
        // The question comes up inside accept(); it is answered from there.
        QTimer::singleShot(0, [&asked, dialog] {
            QWidget* question = QApplication::activeModalWidget();
            // Holds only if the active modal widget is a message box other than the file dialog,
            // i.e. the overwrite question.
            asked = question != dialog && qobject_cast<QMessageBox*>(question) != nullptr;
            if (auto* box = qobject_cast<QMessageBox*>(question))
                box->button(QMessageBox::No)->click();
            // Answering No returns to the file dialog, which is then rejected, so AskSaveAsPath
            // gives false.
            dialog->reject();
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string chosen;
    EXPECT_FALSE(ui.AskSaveAsPath(existing, chosen));
    EXPECT_TRUE(asked);
}

} // namespace
