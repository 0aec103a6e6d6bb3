#include "doc/Hints.h"
#include "edit/CDlgChecksums.h"
#include "frame/CommandIds.h"
#include "tests/edit/EditCommandsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using ChecksumsCommandTest = EditCommandsFixture;

// The values of the choice with its unsaved change, or of the whole file; "Kopieren" puts them
// on the clipboard in lines.
TEST_F(ChecksumsCommandTest, ValuesCopyAndCloseWhileRunning) {
    Open({'x', 'a', 'X', 'c', 'x'});
    m_doc.SetByte(2, 'b');
    m_doc.UpdateAllViews(HINT_PAGE_LOADED);
    View().SetSelection({1, 4});
    ASSERT_TRUE(Run(ID_PRUEFSUMMEN));
    CDlgChecksums* dialog = Commands().ChecksumsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->ChangesNote()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->RangeLabel()->text(), QStringLiteral("Die Auswahl ab Position 1, 3 Byte"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->CopyButton()->isEnabled(); }));
    EXPECT_EQ(dialog->ValueField(3)->text(),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QTest::mouseClick(dialog->CopyButton(), Qt::LeftButton);
    EXPECT_EQ(Clipboard(),
              QStringLiteral("CRC-32  352441c2\n"
                             "MD5  900150983cd24fb0d6963f7d28e17f72\n"
                             "SHA-1  a9993e364706816aba3e25717850c26c9cd0d89d\n"
                             "SHA-256  ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb"
                             "410ff61f20015ad\n"));
    QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Commands().ChecksumsDialog(), nullptr);

    Click({K::Hex, 0});
    ASSERT_TRUE(Run(ID_PRUEFSUMMEN));
    dialog = Commands().ChecksumsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->RangeLabel()->text(), QStringLiteral("Die ganze Datei, 5 Byte"));
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Closing a running pass stops it, without values: 64 GiB of holes take the pass a minute.
    ASSERT_TRUE(m_pFrame->OpenDocumentFile(m_dir.Sparse("holes", int64_t{64} << 30)));
    ASSERT_TRUE(Run(ID_PRUEFSUMMEN));
    dialog = Commands().ChecksumsDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->ProgressBar()->value() > 0; }));
    dialog->reject();
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_TRUE(dialog->CopyText().isEmpty());
}

// Another program writes a byte into the file while the pass reads it, keeping its length:
// values of bytes from before and after the write would match neither state, so there are none,
// the message says why and "Kopieren" stays off. 4 GiB of holes keep the pass busy for seconds.
TEST(ChecksumsDialogTest, AFileWrittenDuringThePassGivesNoValues) {
    TempDir dir;
    constexpr int64_t LENGTH = int64_t{4} << 30;
    const std::string path = dir.Sparse("holes", LENGTH);
    CDlgChecksums dialog(path, 0, LENGTH, true, {}, nullptr);
    dialog.show();
    dialog.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ProgressBar()->value() > 0; }));
    WaitForALaterChangeTime(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "x", 1, 0), 1);
    ::close(fd);
    ASSERT_TRUE(dialog.IsRunning()) << "the pass ended before the write: the test shows nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsRunning(); }, 120000));
    EXPECT_FALSE(dialog.CopyButton()->isEnabled());
    EXPECT_TRUE(dialog.CopyText().isEmpty());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(dialog.ValueField(i)->text().isEmpty()) << i;
    EXPECT_EQ(dialog.Message()->text(),
              QStringLiteral("Die Datei wurde während der Berechnung verändert. Es gibt keine "
                             "Werte: sie gäben weder den Stand vorher noch den Stand nachher "
                             "wieder."));
}

} // namespace
