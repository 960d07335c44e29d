// The return-operation dialog: the return types, reading and writing the
// editor's parameter box, placement, and the 22 pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <set>

#include "events/frm_origin.h"
#include "events/return_pictures.h"
#include "support/fake_operator.h"
#include "support/fake_transport.h"
#include "support/window_stubs.h"
#include "ui/ui_setup.h"
#include "ui/window_registry.h"

namespace lintor::test {
namespace {

// Each test gets a registry over a fake transport and operator. The frmEvents factory builds an
// EditorStub with a fixed geometry and keeps it in editor. The frmOrigin factory builds the dialog
// under test from the shared context.
struct OriginFixture : ::testing::Test {
    FakeTransport port;
    FakeOperator op;
    AppState state;
    Link link{port};
    // Stays null until something asks the registry for the editor, so tests that read
    // editor->parameterTexts or its frame call registry.editor() first.
    EditorStub* editor = nullptr;
    WindowRegistry registry{WindowContext{state, link, op, nullptr}};

    void SetUp() override {
        registry.frmEvents.setFactory([this](WindowContext&) {
            editor = new EditorStub;
            editor->setGeometry(100, 80, 500, 400);
            return editor;
        });
        registry.frmOrigin.setFactory([](WindowContext& c) { return new frmOrigin(c); });
    }
    // The dialog is unloaded before the editor it writes into.
    void TearDown() override {
        registry.frmOrigin.unload();
        registry.frmEvents.unload();
    }
    // The static_cast relies on the frmOrigin factory installed in SetUp having built the return
    // dialog.
    frmOrigin* dialog() { return static_cast<frmOrigin*>(registry.returnDialog()); }
    // findChild returns null when no child has that object name, so renaming a widget in the
    // dialog makes these helpers dereference null.
    QComboBox* list() { return dialog()->findChild<QComboBox*>("cboGraphType"); }
    int shownPicture() { return dialog()->findChild<ReturnPictureBox*>("imgGraph")->picture(); }
    void clickOk() { dialog()->findChild<QPushButton*>("cmdOK")->click(); }
};

TEST_F(OriginFixture, LoadsAsAFixedToolDialogWithTheTypes) {
    registry.editor();
    frmOrigin* d = dialog();
    EXPECT_EQ(d->windowTitle(), "復帰動作設定");
    EXPECT_EQ(d->size(), QSize(TwipsToPixels(6270), TwipsToPixels(3495)));
    // Equal minimum and maximum sizes are how a fixed-size window shows up.
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    const Qt::WindowFlags f = d->windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool);  // not in the task bar
    EXPECT_TRUE(d->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(f & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowMaximizeButtonHint));
    // One entry per return type, each carrying its own index as item data.
    ASSERT_EQ(list()->count(), kReturnTypeCount);
    for (int t = 0; t < kReturnTypeCount; ++t) {
        EXPECT_EQ(list()->itemText(t), QString::fromUtf8(kReturnTypeTexts[t]));
        EXPECT_EQ(list()->itemData(t).toInt(), t);
    }
    EXPECT_FALSE(list()->isEditable());
    EXPECT_EQ(d->item(), 0);
    EXPECT_EQ(shownPicture(), kNeutralPicture);
    EXPECT_EQ(
        d->findChild<QWidget*>("imgGraph")->geometry(),
        QRect(TwipsToPixels(120), TwipsToPixels(480), TwipsToPixels(6015), TwipsToPixels(2415)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(d->findChild<QWidget*>(QString("linBorder_%1").arg(i))) << i;
    }
    // It has no way of closing itself; a window manager's close box hides it
    // as the editor would, and it is not discarded.
    d->show();
    // close() returns false because the close is not accepted, yet the dialog still ends up
    // hidden.
    EXPECT_FALSE(d->close());
    EXPECT_FALSE(d->isVisible());
}

TEST_F(OriginFixture, ReadSettingAndOkWriteTheEditorsParameterBox) {
    registry.editor();
    frmOrigin* d = dialog();
    d->show();
    // Each case feeds text to ReadSetting and expects a list index, a picture and the two-digit
    // text that OK writes. For example "5" selects item 5, shows picture 7 (item plus 2) and
    // writes "05", while "21" and "99" fall back to item 0, picture 2 and "00".
    struct Case {
        const char* text;
        int item, picture;
        const char* written;
    } cases[] = {{"5", 5, 7, "05"}, {"21", 0, 2, "00"}, {"99", 0, 2, "00"}, {"20", 20, 22, "20"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // Starting each case from item 13 shows that the result comes from ReadSetting and not
        // from the previous case.
        list()->setCurrentIndex(13);
        d->ReadSetting(k.text);
        EXPECT_EQ(list()->currentIndex(), k.item);
        EXPECT_EQ(shownPicture(), k.picture);
        clickOk();
        // Asserted so that back() is never called on an empty log.
        ASSERT_FALSE(editor->parameterTexts.empty());
        EXPECT_EQ(editor->parameterTexts.back(), k.written);
        EXPECT_TRUE(d->isVisible());  // OK leaves it open
    }
    EXPECT_EQ(list()->itemText(5), "05:CW方向に高速移動開始、ORG検出をCW方向で行い停止");
    d->ReadSetting("5");
    // The grab is only saved for looking at; nothing checks its pixels.
    QDir().mkpath(LINTOR_TEST_OUTPUT_DIR);
    d->grab().save(QStringLiteral(LINTOR_TEST_OUTPUT_DIR "/frmOrigin.png"));
    // Neither the accepted settings nor the out-of-range ones produced an operator message.
    EXPECT_TRUE(op.messages.empty());

    // An empty box keeps the previous choice and picture.
    list()->setCurrentIndex(9);
    d->ReadSetting("");
    EXPECT_EQ(list()->currentIndex(), 9);
    // Picture 11 is the one item 9 selected, by the same plus-2 rule.
    EXPECT_EQ(shownPicture(), 11);
}

TEST_F(OriginFixture, PictureFollowsTheListOnlyWhileShown) {
    // No registry.editor() call is made here, so no editor exists in this test.
    frmOrigin* d = dialog();
    list()->setCurrentIndex(4);
    EXPECT_EQ(shownPicture(), kNeutralPicture);  // hidden: the picture stays
    d->show();
    list()->setCurrentIndex(6);
    EXPECT_EQ(shownPicture(), 8);
    list()->setCurrentIndex(-1);
    EXPECT_EQ(shownPicture(), kNeutralPicture);
    // Without an editor in the build OK writes nowhere and does not fail.
    registry.frmEvents.setFactory(nullptr);
    // With no factory no editor can be built, so OK has to return without writing anywhere.
    clickOk();
}

TEST_F(OriginFixture, SetPositionPutsItBesideTheEditor) {
    registry.editor();
    frmOrigin* d = dialog();
    d->SetPosition();
    const QRect e = editor->frameGeometry();
    // The dialog's left frame edge equals the editor frame's right edge (x plus width), and the
    // bottoms line up. Both sides use frame geometry, so window decorations are included.
    EXPECT_EQ(d->frameGeometry().left(), e.x() + e.width());
    EXPECT_EQ(d->frameGeometry().bottom(), e.bottom());
    // Once it has been shown it places its known frame.
    d->show();
    editor->move(200, 100);
    d->SetPosition();
    const QRect moved = editor->frameGeometry();
    EXPECT_EQ(d->frameGeometry().left(), moved.x() + moved.width());
    EXPECT_EQ(d->frameGeometry().bottom(), moved.bottom());
}

// All 22 pictures in one image in the build tree, to look at; every one of
// them differs from every other.
TEST(ReturnPictureSheet, AllPicturesDifferAndAreSaved) {
    // The sheet has two columns of 480 by 192 cells, each under a 22-pixel caption strip. For 22
    // pictures, rows is (22 + 1) / 2 = 11, and the sheet is 960 by 11 * 214 = 2354 pixels.
    constexpr int kCellW = 480, kCellH = 192, kCaption = 22, kCols = 2;
    const int rows = (kPictureCount + kCols - 1) / kCols;
    QImage sheet(kCols * kCellW, rows * (kCellH + kCaption), QImage::Format_RGB32);
    sheet.fill(QColor(0xF0, 0xF0, 0xF0));
    std::set<QByteArray> seen;
    QPainter p(&sheet);
    for (int picture = 1; picture <= kPictureCount; ++picture) {
        // Pictures are numbered from 1. Picture 4 lands in column 1, row 1, whose cell starts at x
        // 480 and y 1 * 214 + 22 = 236.
        const int col = (picture - 1) % kCols, row = (picture - 1) / kCols;
        const QRect cell(col * kCellW, row * (kCellH + kCaption) + kCaption, kCellW, kCellH);
        QImage one(kCellW, kCellH, QImage::Format_RGB32);
        {
            // The inner block ends this painter before the image's bytes are compared and drawn
            // onto the sheet.
            QPainter q(&one);
            PaintReturnPicture(q, QRectF(0, 0, kCellW, kCellH), picture);
        }
        // The raw bytes of each rendering go into a set. insert() reports false when an identical
        // rendering was already seen, and the failure names the picture.
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(one.constBits()),
                                           one.sizeInBytes()))
                        .second)
            << picture;
        p.drawImage(cell.topLeft(), one);
        p.setPen(Qt::black);
        QFont f = QApplication::font();
        f.setPixelSize(13);
        p.setFont(f);
        // Every picture other than the neutral one is captioned with return type picture - 2, the
        // same offset that has item 5 showing picture 7.
        const QString caption = picture == kNeutralPicture
                                    ? QString("1: (neutral)")
                                    : QString("%1: %2").arg(picture).arg(
                                          QString::fromUtf8(kReturnTypeTexts[picture - 2]));
        // The caption rectangle is the strip above the cell, inset 4 pixels on each side.
        p.drawText(QRect(cell.x() + 4, cell.y() - kCaption, kCellW - 8, kCaption),
                   Qt::AlignVCenter | Qt::AlignLeft, caption);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    p.end();
    const QString dir = QStringLiteral(LINTOR_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    const QString path = dir + "/return_pictures.png";
    ASSERT_TRUE(sheet.save(path));
    std::printf("return pictures: %s\n", qPrintable(path));
}

}  // namespace
}  // namespace lintor::test
