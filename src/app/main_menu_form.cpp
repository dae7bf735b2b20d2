/*
 * Builds the main menu window and starts the desktop program's screens. The constructor shows the
 * picture from menuPicture in a label and fills the one menu from a table of captions and member
 * handlers, each of which passes the shared AppData to openScreen with one screen type. startUp
 * creates the window, then runs pending-import recovery through guarded, and only then creates
 * three screens without showing them. As a result, the screens it creates read the workspace only
 * after recovery has run. Closing the window, through 終了 or any other way, quits the application.
 */
#include "app/main_menu_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>

#include "download/screens/download_form.h"
#include "prediction/screens/prediction_sheet_form.h"
#include "racers/screens/racer_browser_form.h"
#include "racers/screens/racer_update_form.h"
#include "races/race_import.h"
#include "races/screens/backtest_form.h"
#include "stadiums/screens/tendency_menu_form.h"
#include "ui/error_report.h"
#include "ui/handlers.h"
#include "ui/screens.h"
#include "ui/widgets.h"

namespace kyotei::app {

// Everything is drawn at fixed pixel coordinates: sky in the top 200 rows, water from row 200 down
// to 600, and the grey stands in rows 160 to 199, painted over the sky.
QImage menuPicture() {
    QImage image(800, 600, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0x9C, 0xD3, 0xF5));
    sky.setColorAt(1, QColor(0xE8, 0xF4, 0xFB));
    p.fillRect(0, 0, 800, 200, sky);
    QLinearGradient water(0, 200, 0, 600);
    water.setColorAt(0, QColor(0x2B, 0x7B, 0xB9));
    water.setColorAt(1, QColor(0x0B, 0x3C, 0x6E));
    p.fillRect(0, 200, 800, 400, water);
    // Stands and the turn mark on the far side.
    p.fillRect(0, 160, 800, 40, QColor(0x6E, 0x7B, 0x86));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0x8C, 0x00));
    p.drawEllipse(QPointF(700, 250), 12, 12);
    // Wave lines.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 70), 2));
    // Wave rows start at y 230 and repeat every 28 pixels while y stays below 600, so the last row
    // is at 594 and there are 14 rows; each row is a chain of 40-pixel periods made of one curve
    // peaking 6 pixels above the row and one dipping 6 below.
    for (int y = 230; y < 600; y += 28) {
        QPainterPath wave;
        wave.moveTo(0, y);
        for (int x = 0; x < 800; x += 40) {
            wave.quadTo(x + 10, y - 6, x + 20, y);
            wave.quadTo(x + 30, y + 6, x + 40, y);
        }
        p.drawPath(wave);
    }
    // Six boats in the boat colours: white, black, red, blue, yellow, green.
    const QColor boatColours[6] = {Qt::white,
                                   Qt::black,
                                   QColor(0xE0, 0x20, 0x20),
                                   QColor(0x20, 0x40, 0xE0),
                                   QColor(0xF5, 0xD0, 0x10),
                                   QColor(0x20, 0xA0, 0x40)};
    for (int k = 0; k < 6; ++k) {
        // Odd-numbered k are pushed 20 pixels further right to stagger the boats: k 1 gives x 215
        // and k 5 gives x 635, and the bow point at x + 95 then reaches 730, inside the 800-pixel
        // width.
        const qreal x = 90 + k * 105 + (k % 2) * 20;
        // For k 5, y is 460, and the hull's lower edge at y + 24 is row 484.
        const qreal y = 270 + k * 38;  // all six inside the 521 pixels the menu shows
        p.setPen(QPen(QColor(255, 255, 255, 160), 3));
        p.drawLine(QPointF(x - 70, y + 10), QPointF(x - 10, y + 10));  // wake
        QPainterPath hull;
        hull.moveTo(x, y);
        hull.lineTo(x + 70, y);
        hull.lineTo(x + 95, y + 12);
        hull.lineTo(x + 70, y + 24);
        hull.lineTo(x, y + 24);
        hull.closeSubpath();
        p.setPen(QPen(Qt::darkGray, 1.5));
        p.setBrush(boatColours[k]);
        p.drawPath(hull);
        p.setBrush(QColor(0xF0, 0xE0, 0xC0));
        p.drawEllipse(QPointF(x + 40, y + 2), 9, 9);  // racer's helmet
        // The number is white only on the black boat (k 1), so it stays readable; every other hull
        // gets black text.
        p.setPen(k == 1 ? Qt::white : Qt::black);
        QFont f(QString::fromUtf16(kGothic));
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        // The boat number is centred in a 24 x 18 box near the stern end of the hull, left of the
        // helmet at x + 40.
        p.drawText(QRectF(x + 5, y + 4, 24, 18), Qt::AlignCenter, QString::number(k + 1));
    }
    return image;
}

// Only a reference to the AppData is kept, so the AppData must outlive the form; main keeps it
// alive across exec and resets the form first.
TForm1::TForm1(AppData& data) : data_(data) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("競艇予想"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    setBackground(client, colors::skyBlue);
    client->setFont(screenFont({.pixels = 12}));

    makeLabel(client, QStringLiteral("Label1"), QStringLiteral("競艇予想プログラム"), 64, 24,
              {.pixels = 24, .bold = true});
    auto* image = new QLabel(client);
    image->setObjectName(QStringLiteral("Image1"));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(QPixmap::fromImage(menuPicture()));
    // The label is 521 rows high and aligned top-left, so the bottom 79 rows of the 600-row
    // picture are not shown.
    image->setGeometry(8, 72, 801, 521);

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setFont(screenFont({.pixels = 12}));
    QMenu* menu = bar->addMenu(QStringLiteral("メニュー"));
    menu->setObjectName(QStringLiteral("N1"));
    menu->setFont(screenFont({.pixels = 12}));
    struct Item {
        const char* name;
        QString caption;
        void (TForm1::*handler)();
    };
    // The array order is the menu order, so 終了 comes last even though its handler is N6Click; each
    // name becomes the action's object name.
    const Item items[] = {
        {"N2", QStringLiteral("選手データ更新"), &TForm1::N2Click},
        {"N3", QStringLiteral("選手データ閲覧"), &TForm1::N3Click},
        {"N4", QStringLiteral("予想"), &TForm1::N4Click},
        {"N5", QStringLiteral("競艇場別傾向"), &TForm1::N5Click},
        {"N7", QStringLiteral("データ取得"), &TForm1::N7Click},
        {"N8", QStringLiteral("予想の検証"), &TForm1::N8Click},
        {"N6", QStringLiteral("終了"), &TForm1::N6Click},
    };
    for (const auto& item : items) {
        QAction* action = menu->addAction(item.caption);
        action->setObjectName(QString::fromLatin1(item.name));
        // Each action's triggered signal runs the item's member function on this form.
        connectHandler(action, &QAction::triggered, this, item.handler);
    }
    // The client area gets a fixed size, and adjustSize then sizes the main window to hold it
    // together with the menu bar.
    client->setFixedSize(823, 603);
    adjustSize();
    move(6, 28);
}

// Each menu handler hands the shared AppData to openScreen with one screen type; N5 opens TForm8.
void TForm1::N2Click() {
    openScreen<TForm2>(this, data_);
}

void TForm1::N3Click() {
    openScreen<TForm3>(this, data_);
}

void TForm1::N4Click() {
    openScreen<TForm4>(this, data_);
}

void TForm1::N5Click() {
    openScreen<TForm8>(this, data_);
}

void TForm1::N7Click() {
    openScreen<TDownloadForm>(this, data_);
}

void TForm1::N8Click() {
    openScreen<TBacktestForm>(this, data_);
}

// Closing goes through closeEvent, so 終了 and the window's own close button end the program the
// same way.
void TForm1::N6Click() {
    close();
}

// Quitting here ends QApplication::exec in main even while other screens are still open.
void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    QApplication::quit();
}

std::unique_ptr<TForm1> startUp(AppData& data) {
    // The main window is created first so that it can be passed to each createScreen call below.
    auto form1 = std::make_unique<TForm1>(data);
    // The stadium files of an import interrupted while committing are made to agree with
    // kyotei.db first (completed or undone), so that no screen reads a half-written batch.
    guarded([&] { recoverPendingImport(data.workspace, *data.files); });
    // The racer browser and the prediction sheet, created without being shown, each load
    // kdata.txt when they are created.
    createScreen<TForm3>(form1.get(), data);
    createScreen<TForm4>(form1.get(), data);
    createScreen<TForm8>(form1.get(), data);
    // The window is returned not yet shown; main positions it and shows it.
    return form1;
}

}  // namespace kyotei::app
