#pragma once

#include <QLocale>

namespace brevastol::test {

// Makes English (US) the default locale while it lives, so that number texts are
// predictable, and puts the previous one back.
class UsEnglishLocale {
public:
    UsEnglishLocale() : m_previous(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~UsEnglishLocale() { QLocale::setDefault(m_previous); }
    UsEnglishLocale(const UsEnglishLocale &) = delete;
    UsEnglishLocale &operator=(const UsEnglishLocale &) = delete;

private:
    QLocale m_previous;
};

} // namespace brevastol::test
