#include "preferences/AboutCredits.h"

#include <QFile>
#include <QSysInfo>
#include <QtGlobal>

namespace brevastol {

namespace {

// The licence that comes with the SQLCipher release the program is built with.
const char *const sqlcipherLicence = R"(Copyright (c) 2008, ZETETIC LLC
All rights reserved.

Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met:
    * Redistributions of source code must retain the above copyright
      notice, this list of conditions and the following disclaimer.
    * Redistributions in binary form must reproduce the above copyright
      notice, this list of conditions and the following disclaimer in the
      documentation and/or other materials provided with the distribution.
    * Neither the name of the ZETETIC LLC nor the
      names of its contributors may be used to endorse or promote products
      derived from this software without specific prior written permission.

THIS SOFTWARE IS PROVIDED BY ZETETIC LLC ''AS IS'' AND ANY
EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED
WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE
DISCLAIMED. IN NO EVENT SHALL ZETETIC LLC BE LIABLE FOR ANY
DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES
(INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES;
LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND
ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT
(INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS
SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.)";

// The icon set's own licence file, which the symbol catalogue carries with its pictures.
QString tablerLicence()
{
    QFile file(QStringLiteral(":/Symbols/tabler/LICENSE"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("MIT License");
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

QList<AboutCredits::Row> AboutCredits::rows()
{
    return {
        {QStringLiteral("SQLCipher"), QStringLiteral("AES-256 encrypted SQLite · Zetetic LLC · BSD license"),
         QString::fromUtf8(sqlcipherLicence)},
        {QStringLiteral("SQLite"), QStringLiteral("The database engine itself · public domain"), std::nullopt},
        {QStringLiteral("Qt, JavaScriptCore and OpenSSL"),
         QStringLiteral("Qt %1 · JavaScriptCore of WebKitGTK · OpenSSL · part of %2")
             .arg(QString::fromLatin1(qVersion()), QSysInfo::prettyProductName()),
         std::nullopt},
        {QStringLiteral("Tabler Icons"), QStringLiteral("The symbols · Paweł Kuna · MIT license"), tablerLicence()},
    };
}

QString AboutCredits::versionLine(const QString &version, const QString &build)
{
    const QString dash = QStringLiteral("—");
    return QStringLiteral("Version %1 (%2)").arg(version.isEmpty() ? dash : version, build.isEmpty() ? dash : build);
}

QString AboutCredits::versionLine()
{
    return versionLine(QStringLiteral(BREVASTOL_VERSION), QStringLiteral(BREVASTOL_BUILD_NUMBER));
}

// The maker's own details; change them here and nowhere else.
QString AboutCredits::copyright()
{
    return QStringLiteral("Copyright © 2026 The Brevastol developers. All rights reserved.");
}

QString AboutCredits::makerLine()
{
    return QStringLiteral("The Brevastol developers · brevastol.org");
}

QString AboutCredits::website()
{
    return QStringLiteral("https://brevastol.org");
}

QString AboutCredits::websiteLabel()
{
    return QStringLiteral("brevastol.org");
}

QString AboutCredits::email()
{
    return QStringLiteral("hello@brevastol.org");
}

QString AboutCredits::author()
{
    return QStringLiteral("The Brevastol developers");
}

} // namespace brevastol
