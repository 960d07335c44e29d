#include "ui/ui_setup.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <algorithm>

namespace lintor {

namespace {

double logicalDpi() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->logicalDotsPerInchY();
    return 96.0;
}

}  // namespace

bool SetUpJapaneseUi(QApplication& app) {
    // The windows are Japanese whatever the session's language is.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));

    MapJapaneseFonts();
    QFont font(kUiFontFamily);
    font.setPointSize(9);
    app.setFont(font);

    auto* translator = new QTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_", dir)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

void MapJapaneseFonts() {
    QFont::insertSubstitution("ＭＳ 明朝", "IPAMincho");
    QFont::insertSubstitution("MS Mincho", "IPAMincho");
    QFont::insertSubstitution("ＭＳ Ｐゴシック", "IPAPGothic");
    QFont::insertSubstitution("ＭＳ ゴシック", "IPAGothic");
}

int TwipsToPixels(int twips) {
    return qRound(twips * logicalDpi() / 1440.0);
}

int PixelsToTwips(int pixels) {
    return qRound(pixels * 1440.0 / logicalDpi());
}

void moveOnScreen(QWidget* w, QPoint topLeft) {
    QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize frame = w->frameGeometry().size();
        topLeft.setX(
            std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - frame.width())));
        topLeft.setY(
            std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - frame.height())));
    }
    w->move(topLeft);
}

}  // namespace lintor
