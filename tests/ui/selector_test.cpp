// The kit's editable CP932 lists and its guarded handlers, through real widgets.
#include "ui/selector.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "common/error.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"

namespace kyotei::app {
namespace {

// A screen with one list and one button whose handlers count their runs; the button's throws.
class Counting : public QWidget {
  public:
    Counting() {
        list = makeSelector(this, QStringLiteral("List"), 0, 0, 200, {});
        button = new QPushButton(this);
        onSelectorChange(list, this, &Counting::ListChange);
        onClick(button, this, &Counting::ButtonClick);
    }
    void ListChange() {
        ++changes;
        last = selectorBytes(list);
    }
    void ButtonClick() {
        ++clicks;
        throw errors::fileNotFound();
    }
    QComboBox* list;
    QPushButton* button;
    int changes = 0;
    int clicks = 0;
    std::string last;
};

TEST(Selector, ItemsKeepTheirBytesAndCodeSetsTextWithoutTheHandler) {
    Counting w;
    addBytesItem(w.list, test::sj("桐生"));
    // An item whose shown text is not the round trip of its bytes still gives its bytes.
    addBytesItem(w.list, QStringLiteral("〜"), "\x81\x60");
    setSelectorText(w.list, QStringLiteral("〜"));
    EXPECT_EQ(w.list->currentIndex(), 1);
    EXPECT_EQ(selectorBytes(w.list), "\x81\x60");
    setSelectorText(w.list, QStringLiteral("戸田"));  // no such item
    EXPECT_EQ(w.list->currentIndex(), -1);
    EXPECT_EQ(w.list->currentText(), QStringLiteral("戸田"));
    EXPECT_EQ(selectorBytes(w.list), test::sj("戸田"));
    EXPECT_EQ(w.changes, 0);

    // Typing runs the handler keystroke by keystroke.
    setSelectorText(w.list, QString());
    test::typeText(w.list->lineEdit(), QStringLiteral("桐生"));
    EXPECT_EQ(w.changes, 2);
    EXPECT_EQ(w.last, test::sj("桐生"));
}

TEST(Selector, AButtonsHandlerRunsInsideTheGuard) {
    test::ErrorRecorder recorder;
    Counting w;
    test::click(w.button);
    test::click(w.button);
    EXPECT_EQ(w.clicks, 2);
    EXPECT_EQ(recorder.messages, QStringList({QStringLiteral("ファイルが見つかりません."),
                                              QStringLiteral("ファイルが見つかりません.")}));
}

}  // namespace
}  // namespace kyotei::app
