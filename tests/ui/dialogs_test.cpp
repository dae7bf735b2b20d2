// The file-open dialog of the screens, shown for real (no queued answer): the toolkit's own
// dialog in Japanese, in the detail view with every column readable.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "support/ui_helpers.h"
#include "support/workspace.h"

namespace kyotei::app {
namespace {

// Filled in while the dialog is open and checked after chooseOpenFile has returned; any field the
// callback does not reach keeps its default, and the checks below then fail.
struct Seen {
    QString cancel;
    QString accept;
    QString lookIn;
    QString fileName;
    QStringList columns;
    // Set to true only when the header has exactly four columns, then kept true only while each
    // column is at least as wide as it needs to be.
    bool columnsReadable = false;
    bool columnsFit = false;
    QSize size;
    bool insideTheScreen = false;
};

TEST(FileDialog, SpeaksJapaneseAndShowsItsColumnsWhole) {
    test::TempWorkspace ws;
    // A single file lets the test wait until the listing holds exactly one row.
    ws.write("桐生１２R.kty", "x\r\n");
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    Seen seen;
    // Set up before chooseOpenFile, because that call blocks in the dialog's modal loop; the
    // polling timer runs this callback inside that loop.
    test::onNextModalDialog([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        auto* view = files->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // The folder is listed in the background: wait for its file.
        const auto* model = qobject_cast<const QFileSystemModel*>(view->model());
        ASSERT_NE(model, nullptr);
        // Retries for up to five seconds until the background listing shows the one file.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(view->rootIndex()), 1, 5000);
        QApplication::processEvents();
        auto* buttons = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        seen.cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        seen.accept = buttons->button(QDialogButtonBox::Open)->text();
        seen.lookIn = files->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
        seen.fileName = files->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        const QHeaderView* header = view->header();
        seen.columnsReadable = header->count() == 4;
        int total = 0;
        for (int c = 0; c < header->count(); ++c) {
            seen.columns << model->headerData(c, Qt::Horizontal).toString();
            // Each column is as wide as its heading and its widest entry.
            const int needed =
                std::max(header->sectionSizeHint(c),
                         static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c));
            seen.columnsReadable = seen.columnsReadable && header->sectionSize(c) >= needed;
            total += header->sectionSize(c);
        }
        // All columns together must fit in the visible area, so none needs horizontal scrolling to
        // be read.
        seen.columnsFit = total <= view->viewport()->width();
        seen.size = files->size();
        seen.insideTheScreen =
            files->screen()->availableGeometry().contains(files->frameGeometry());
        test::saveScreenshot(files, QStringLiteral("file_dialog"));
        // Cancelling closes the dialog, which ends chooseOpenFile's modal loop with no choice
        // made.
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    const auto chosen = chooseOpenFile(&parent, QString::fromStdString(ws.path().string()),
                                       QStringLiteral("*.kty"));
    EXPECT_FALSE(chosen.has_value());  // cancelled
    EXPECT_EQ(seen.cancel, QStringLiteral("キャンセル"));
    // Apart from Cancel, the buttons and labels are only checked for not showing the toolkit's
    // English texts.
    EXPECT_FALSE(seen.accept.contains(QStringLiteral("Open"))) << seen.accept.toStdString();
    EXPECT_NE(seen.lookIn, QStringLiteral("Look in:"));
    EXPECT_NE(seen.fileName, QStringLiteral("File name:"));
    EXPECT_FALSE(seen.columns.contains(QStringLiteral("Size")))
        << seen.columns.join(u',').toStdString();
    EXPECT_TRUE(seen.columnsReadable);
    EXPECT_TRUE(seen.columnsFit);
    EXPECT_TRUE(seen.insideTheScreen);
    EXPECT_GE(seen.size.width(), 600);
}

}  // namespace
}  // namespace kyotei::app
