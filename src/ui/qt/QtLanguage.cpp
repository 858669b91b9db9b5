#include "ui/qt/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace marlo::ui {

QtLanguage::~QtLanguage() {
    if (installed_) {
        QCoreApplication::removeTranslator(&translator_);
    }
}

bool QtLanguage::Set(const std::string& locale) {
    const QLocale language(QString::fromStdString(locale));
    QLocale::setDefault(language);
    if (installed_) {
        QCoreApplication::removeTranslator(&translator_);
        installed_ = false;
    }
    // English needs no file; any other language tries qtbase_de_DE, qtbase_de, … in turn.
    if (language.language() == QLocale::English) {
        return true;
    }
    if (!translator_.load(language, "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    installed_ = QCoreApplication::installTranslator(&translator_);
    return installed_;
}

}  // namespace marlo::ui
