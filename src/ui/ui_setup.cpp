/*
 * Sets the application-wide Japanese locale, font and Qt translations, and converts twips to
 * pixels.
 */
#include "ui/ui_setup.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

namespace lintor {

namespace {

// 96 when there is no primary screen.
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
    // On failure the translator is deleted, but the locale, font substitutions and application
    // font stay set.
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
    // 1440 twips make one inch; at 96 dpi, 1440 twips give 96 pixels and 15 twips give 1.
    return qRound(twips * logicalDpi() / 1440.0);
}

}  // namespace lintor
