// Application-wide look of the windows: Japanese standard buttons, the
// Japanese fonts, and the twips used by the window layouts.
#pragma once

#include <QRect>
#include <QString>
#include <string>

class QApplication;
class QWidget;

namespace lintor {

// Loads Qt's own Japanese texts (standard buttons, file dialog) and maps the
// Windows font names the windows ask for to the installed Japanese faces.
// Returns false when the Japanese Qt texts could not be loaded.
bool SetUpJapaneseUi(QApplication& app);

// Maps the Windows font names the windows and the printout ask for ("ＭＳ 明朝",
// ...) to the installed Japanese faces; part of SetUpJapaneseUi, and enough
// for printing without the windows.
void MapJapaneseFonts();

// 1/1440 inch at the screen's logical resolution.
int TwipsToPixels(int twips);

// A UTF-8 text of the core as a Qt text, and back.
inline QString toQt(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string fromQt(const QString& s) {
    return s.toStdString();
}

// The objectName of control `index` of an indexed group ("optKind", 2 -> "optKind_2").
inline QString indexedName(const char* name, int index) {
    return QString("%1_%2").arg(name).arg(index);
}

// A control of kind W (a button, label, check box ...) with its objectName,
// caption and place on `parent`.
template <class W>
W* makeControl(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* w = new W(text, parent);
    w->setObjectName(name);
    w->setGeometry(place);
    return w;
}

// The default face of every window.
inline constexpr const char* kUiFontFamily = "ＭＳ 明朝";

}  // namespace lintor
